// Installs the service's crash handler as the program does, then faults:
//   segv          a write through a null pointer
//   abort         abort()
//   second-fault  a report asked for by hand first, then the fault
//   report-path   prints where a report would go and whether it would be written
#include "service/common/text_conversion.h"
#include "service/crash/mini_dump.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>

// A real fault: the sanitizers would otherwise report the null store and
// end the program before the system raises SIGSEGV.
__attribute__((noinline, no_sanitize("address", "undefined"))) void WriteThroughNull()
{
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

int main(int argc, char** argv)
{
    qrn::CQrnMiniDump& dump = qrn::CQrnMiniDump::Instance();
    dump.Install(L"Software\\Quarn\\Discovery");
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "report-path") == 0) {
        std::printf("%s\n%d\n", qrn::ToUtf8(dump.GetDumpPath().Text()).c_str(), dump.IsDumpEnabled() ? 1 : 0);
        return 0;
    }
    if (std::strcmp(mode, "second-fault") == 0 && !dump.WriteDump(SIGILL, reinterpret_cast<void*>(0x1234)))
        return 3;
    if (std::strcmp(mode, "abort") == 0)
        std::abort();
    WriteThroughNull();
    return 2;
}
