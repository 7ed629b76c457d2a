# Read by ctest after the discovered tests: the flood of huge calls runs
# alone, its eight 31 MB calls a quarter of a GB at their peak. (Its wedge
# beside a parallel run under the sanitizers was a call's copy that ended on
# the object's thread; the rounds of calls over the read bound watch that.)
set_tests_properties(HugeCallsTest.EightHugeCallsAtOnceLeaveMemoryBoundedAndTheServiceAnswering
                     PROPERTIES RUN_SERIAL TRUE)
