#include "foundation/system_error_text.h"

#include "platform/ansi_text.h"

#include <QString>

#include <cstring>

namespace {

struct SocketError {
    int code;
    const char* text;
};

constexpr SocketError kSocketErrors[] = {
    {6, "Specified event object handle is invalid."},
    {8, "Insufficient memory available."},
    {87, "One or more parameters are invalid."},
    {995, "Overlapped operation aborted."},
    {996, "Overlapped I/O event object not in signaled state."},
    {997, "Overlapped operations will complete later."},
    {10004, "Interrupted function call."},
    {10013, "Permission denied."},
    {10014, "Bad address."},
    {10022, "Invalid argument."},
    {10024, "Too many open files."},
    {10035, "Resource temporarily unavailable."},
    {10036, "Operation now in progress."},
    {10037, "Operation already in progress."},
    {10038, "Socket operation on non-socket."},
    {10039, "Destination address required."},
    {10040, "Message too long."},
    {10041, "Protocol wrong type for socket."},
    {10042, "Bad protocol option."},
    {10043, "Protocol not supported."},
    {10044, "Socket type not supported."},
    {10045, "Operation not supported."},
    {10046, "Protocol family not supported."},
    {10047, "Address family not supported by protocol family."},
    {10048, "Address already in use."},
    {10049, "Cannot assign requested address."},
    {10050, "Network is down."},
    {10051, "Network is unreachable."},
    {10052, "Network dropped connection on reset."},
    {10053, "Software caused connection abort."},
    {10054, "Connection reset by peer."},
    {10055, "No buffer space available."},
    {10056, "Socket is already connected."},
    {10057, "Socket is not connected."},
    {10058, "Cannot send after socket shutdown."},
    {10060, "Connection timed out."},
    {10061, "Connection refused."},
    {10064, "Host is down."},
    {10065, "No route to host."},
    {10067, "Too many processes."},
    {10091, "Network subsystem is unavailable."},
    {10092, "WINSOCK.DLL version out of range."},
    {10093, "Successful WSAStartup not yet performed."},
    {10101, "Graceful shutdown in progress."},
    {10107, "System call failure."},
    {11001, "Host not found."},
    {11002, "Non-authoritative host not found."},
    {11003, "Non-recoverable error occurred during a database lookup."},
    {11004, "Valid name, no data record of requested type."},
};

// System message texts end with a line break, as callers expect.
constexpr const char* kSystemTextLineBreak = "\r\n";

} // namespace

const char* SocketErrorText(int code)
{
    for (const auto& row : kSocketErrors)
        if (row.code == code)
            return row.text;
    return nullptr;
}

std::string SystemErrorText(int code)
{
    if (const char* text = SocketErrorText(code))
        return text;
    // Only codes the system knows by name have a text of their own; the
    // generic "Unknown error" of strerror is not one.
    if (code > 0 && strerrorname_np(code) != nullptr) {
        char buffer[256];
        const char* text = strerror_r(code, buffer, sizeof buffer);
        if (text != nullptr && *text != '\0')
            return UnicodeToAnsi(QString::fromLocal8Bit(text)) + kSystemTextLineBreak;
    }
    return "Unknown system error " + std::to_string(code);
}
