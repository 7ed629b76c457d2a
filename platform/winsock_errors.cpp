/*
 * Translates errno values to WinSock codes, and those codes to texts, by searching two constant
 * tables. The tables are independent: a code may have an errno source, a text or both. Numbers
 * found in neither pass through, so that the final message still names them.
 */
#include "platform/winsock_errors.h"

#include <cerrno>

namespace {

// One errno value and the WinSock code it becomes; the first match wins.
struct Mapping {
    int error;
    int code;
};

// errno values onto the codes; a code here need not have a text of its own.
const Mapping kMappings[] = {
    {EINTR, 10004},        {EBADF, 10009},          {EACCES, 10013},       {EFAULT, 10014},
    {EINVAL, 10022},       {EMFILE, 10024},         {EWOULDBLOCK, 10035},  {EINPROGRESS, 10036},
    {EALREADY, 10037},     {ENOTSOCK, 10038},       {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},   {ENOPROTOOPT, 10042},    {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},   {EAFNOSUPPORT, 10047},   {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},     {ENETUNREACH, 10051},    {ENETRESET, 10052},    {ECONNABORTED, 10053},
    {ECONNRESET, 10054},   {ENOBUFS, 10055},        {EISCONN, 10056},      {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},    {ETIMEDOUT, 10060},      {ECONNREFUSED, 10061}, {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},
};

// Keyed by WinSock code, not errno. Codes from 10093 up have no errno in the table above, so they
// can only come from callers that supply them directly.
struct Text {
    int code;
    const char* text;
};

// The texts users and support know, exactly as the Windows program gives them.
const Text kTexts[] = {
    {10004, "Socket call cancelled (WSAEINTR)"},
    {10013, "Broadcast not allowed on this socket (WSAEACCES)"},
    {10014, "Unable to allocate a buffer for the operation (WSAEFAULT)"},
    {10022, "Unknown socket flag (WSAEINVAL)"},
    {10024, "No more socket descriptors are available (WSAEMFILE)"},
    {10035, "Blocking operation attempted on non-blocking Socket (WSAEWOULDBLOCK)"},
    {10036, "Multiple simultaneous socket calls attempted (WSAEINPROGRESS)"},
    {10037, "A connect attempt is already in progress (WSAEALREADY)"},
    {10038, "The descriptor is not a Socket (WSAENOTSOCK)"},
    {10039, "Destination address required (WSAEDESTADDRREQ)"},
    {10040, "Message size too large (WSAEMSGSIZE)"},
    {10041, "The specified protocol is the wrong type for this socket."},
    {10043, "The specified protocol is not supported."},
    {10044, "The specified socket type is not supported in this address family."},
    {10045, "OOB Data sent on non-stream or readonly Socket (WSAEOPNOTSUPP)"},
    {10047, "Address family not supported (WSAEAFNOSUPPORT)"},
    {10048, "Local address already in use (WSAEADDRINUSE)"},
    {10049, "The remote address is invalid (WSAEADDRNOTAVAIL)"},
    {10050, "Network subsystem failure (WSAENETDOWN)"},
    {10051, "The remote network is unreachable (WSAENETUNREACH)"},
    {10052, "Connection Broken (WSAENETRESET)"},
    {10053, "Virtual circuit timeout or failure (WSAECONNABORTED)"},
    {10054, "Virtual circuit reset by remote host (WSAECONNRESET)"},
    {10055, "No Buffer space available (WSAENOBUFS)"},
    {10056, "The socket is already connected (WSAEISCONN)"},
    {10057, "The Socket is not connected (WSAENOTCONN)"},
    {10058, "The socket has been shut down (WSAESHUTDOWN)"},
    {10060, "Connection dropped (WSAETIMEDOUT)"},
    {10061, "Connection refused (WSAECONNREFUSED)"},
    {10065, "The remote host is unreachable (WSAEHOSTUNREACH)"},
    {10093, "WSA Not Initialised (WSANOTINITIALISED)"},
    {11001, "Unknown host name (WSAHOST_NOT_FOUND)"},
    {11002, "Name resolution error, try again (WSATRY_AGAIN)"},
    {11003, "Unrecoverable error (WSANO_RECOVERY)"},
    {11004, "DNS error (WSANO_DATA)"},
};

} // namespace

int WinsockErrorFromErrno(int error)
{
    for (const auto& m : kMappings) {
        // Zero is kept from matching, so that "no error" comes back as 0.
        if (m.error == error && m.error != 0)
            return m.code;
    }
    // POSIX lets EAGAIN differ from EWOULDBLOCK; where they are equal, as on Linux, the table has
    // already answered.
    if (error == EAGAIN)
        return kWsaEwouldblock;
    // EPIPE, for one, is not in the table: on Linux it stays 32 and reads "Unknown winsock error
    // 32".
    return error; // no WinSock counterpart: its text names the number
}

std::string GetWinsockErrorText(int code)
{
    for (const auto& t : kTexts) {
        if (t.code == code)
            return t.text;
    }
    // Mapped codes can end here too: EHOSTDOWN becomes 10064, which has no text, and gives
    // "Unknown winsock error 10064".
    return "Unknown winsock error " + std::to_string(code);
}

// Expects a translated code: EINTR must arrive as 10004, since a raw errno of 4 gives false. A
// call that would block (10035) and a time-out (10060) do not count as transient, so callers have
// to handle those separately.
bool IsTransientWinsockError(int code)
{
    return code == kWsaEintr || code == kWsaEinprogress || code == kWsaEnobufs;
}
