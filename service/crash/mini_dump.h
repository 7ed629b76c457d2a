#pragma once

#include "service/files/file_path.h"

#include <atomic>
#include <csignal>
#include <memory>
#include <string>

namespace qrn {

// Turns a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) into a crash
// report beside the program's working folder, then lets the signal end the
// process as it would have (a core is still kept). Whether to report and
// where are settled when it is installed, so the handler only writes, with
// calls that are safe inside a signal handler. One report per process.
class CQrnMiniDump {
public:
    static CQrnMiniDump& Instance();

    // Reads "EnableDump" under the machine settings key (a missing file, key
    // or value, or another type, leaves reports on), settles the report's
    // path and installs the handlers on an alternate stack.
    void Install(const wchar_t* keyPath);

    bool IsDumpEnabled() const { return m_enabled; }
    // The executable's name with ".dmp", in the folder the settings name, or
    // else the current folder; computed once.
    const CFilePath& GetDumpPath();

    // Writes the report of a fault and prints the notice on standard error,
    // unless a report was asked for before; true when this call wrote it.
    bool WriteDump(int signal, const void* address);

    ~CQrnMiniDump();
    CQrnMiniDump(const CQrnMiniDump&) = delete;
    CQrnMiniDump& operator=(const CQrnMiniDump&) = delete;

private:
    CQrnMiniDump() = default;
    static void OnSignal(int signal, siginfo_t* info, void* context);

    const wchar_t* m_keyPath = nullptr; // not owned; the caller's constant
    CFilePath m_dumpPath;
    bool m_enabled = true;
    bool m_installed = false;
    std::atomic<bool> m_requested{false};
    // Ready-made for the handler, which must not allocate.
    std::string m_nativeDumpPath;
    std::string m_notice;
    std::unique_ptr<char[]> m_alternateStack;
};

} // namespace qrn
