#include "service/crash/mini_dump.h"

#include "service/common/text_conversion.h"
#include "service/common/write_fully.h"
#include "service/context/context_settings.h"
#include "service/context/machine_settings.h"
#include "service/files/module_paths.h"

#include <cwchar>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace qrn {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kAlternateStackSize = 64 * 1024;
constexpr int kMaxFrames = 64;

// The handler reaches the object only while it exists.
std::atomic<CQrnMiniDump*> g_instance{nullptr};

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void WriteText(int fd, const char* text)
{
    std::size_t length = 0;
    while (text[length])
        ++length;
    WriteFully(fd, text, length);
}

void WriteNumber(int fd, unsigned long long value, unsigned base)
{
    char digits[32];
    std::size_t at = sizeof digits;
    do {
        digits[--at] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value);
    WriteFully(fd, digits + at, sizeof digits - at);
}

} // namespace

CQrnMiniDump& CQrnMiniDump::Instance()
{
    static CQrnMiniDump instance;
    return instance;
}

CQrnMiniDump::~CQrnMiniDump()
{
    g_instance = nullptr;
    if (!m_installed)
        return;
    for (int signal : kFatalSignals)
        std::signal(signal, SIG_DFL);
}

void CQrnMiniDump::Install(const wchar_t* keyPath)
{
    m_keyPath = keyPath;
    const std::optional<std::uint32_t> enable =
        ReadMachineDword(MachineSettingsFile(), keyPath ? keyPath : L"", L"EnableDump");
    m_enabled = !enable || *enable != 0;

    const CFilePath& path = GetDumpPath();
    m_nativeDumpPath = ToUtf8(path.Text());
    wchar_t notice[4096];
    std::swprintf(notice, 4096,
                  L"Application Error\nAn unexpected error has occurred. An error report has been created at: "
                  L"\n\n%ls\n\nPlease restart the application and use the 'Help|Send Error Report...' menu item "
                  L"to send the error report to Quarn.\n",
                  path.Text().c_str());
    notice[4095] = L'\0';
    m_notice = ToUtf8(notice);

    // The first backtrace loads its unwinder, which must not happen in the handler.
    void* frame = nullptr;
    backtrace(&frame, 1);

    if (!m_alternateStack) {
        m_alternateStack = std::make_unique<char[]>(kAlternateStackSize);
        stack_t stack{};
        stack.ss_sp = m_alternateStack.get();
        stack.ss_size = kAlternateStackSize;
        sigaltstack(&stack, nullptr);
    }
    g_instance = this;
    struct sigaction action {};
    action.sa_sigaction = &CQrnMiniDump::OnSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
    m_installed = true;
}

const CFilePath& CQrnMiniDump::GetDumpPath()
{
    if (!m_dumpPath.GetFileName(true).empty())
        return m_dumpPath;
    CFilePath folder(ReadTextSetting("Quarn.Directories.MiniDumpFolder", L""));
    // Settled now: the folder the process started in.
    if (folder.IsRelative())
        folder = CFilePath(GetCurrentDirectoryPath(), folder.Text());
    m_dumpPath = CFilePath(folder, GetModulePath().GetFileName(true));
    m_dumpPath.ChangeExtension(L".dmp");
    return m_dumpPath;
}

bool CQrnMiniDump::WriteDump(int signal, const void* address)
{
    if (m_requested.exchange(true))
        return false;
    const int fd = ::open(m_nativeDumpPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    WriteText(fd, "Signal ");
    WriteNumber(fd, unsigned(signal), 10);
    WriteText(fd, " (");
    WriteText(fd, SignalName(signal));
    WriteText(fd, ") at address 0x");
    WriteNumber(fd, reinterpret_cast<std::uintptr_t>(address), 16);
    WriteText(fd, "\nBacktrace:\n");
    void* frames[kMaxFrames];
    backtrace_symbols_fd(frames, backtrace(frames, kMaxFrames), fd);
    ::close(fd);
    WriteFully(STDERR_FILENO, m_notice.data(), m_notice.size());
    return true;
}

void CQrnMiniDump::OnSignal(int signal, siginfo_t* info, void*)
{
    CQrnMiniDump* self = g_instance;
    if (self && self->m_enabled)
        self->WriteDump(signal, info ? info->si_addr : nullptr);
    // The handler was one-shot: the signal now takes its default course.
    ::raise(signal);
}

} // namespace qrn
