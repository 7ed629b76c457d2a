#pragma once

// Sanitizer settings of every test program. They live here rather than in the
// test environment, so a test run by hand fails on a report exactly as under
// ctest. The definitions are the program's own: only a test program's main
// file includes this header. KVR_SOURCE_DIR names the source tree.

extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=1:strict_string_checks=1";
}
extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
// Allocations the system's font, bus and GUI libraries keep for the process's life.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libdbus\nleak:libglib\n";
}
// The system libraries are not built with ThreadSanitizer; tsan-suppressions.txt
// beside this file names what it cannot see through in them. Threaded tests
// start helper programs through QProcess; the check that ends a forked child
// starting a thread before its exec would end those tests instead.
extern "C" const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=" KVR_SOURCE_DIR
           "/tests/support/tsan-suppressions.txt";
}
