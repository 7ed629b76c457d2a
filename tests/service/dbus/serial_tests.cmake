# Read by ctest after the discovered tests: the flood of huge calls runs
# alone. Beside a whole parallel run under the sanitizers the service has
# twice not answered a new client after it (never alone, nor under CPU load
# alone); until that is understood the goal is measured on its own.
set_tests_properties(HugeCallsTest.EightHugeCallsAtOnceLeaveMemoryBoundedAndTheServiceAnswering
                     PROPERTIES RUN_SERIAL TRUE)
