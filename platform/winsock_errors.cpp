#include "platform/winsock_errors.h"

#include <cerrno>

namespace {

struct Mapping {
    int error;
    int code;
    const char* text;
};

const Mapping kMappings[] = {
    {EINTR, 10004, "Socket call cancelled (WSAEINTR)"},
    {EBADF, 10009, "Bad file handle (WSAEBADF)"},
    {EACCES, 10013, "Permission denied (WSAEACCES)"},
    {EFAULT, 10014, "Bad address (WSAEFAULT)"},
    {EINVAL, 10022, "Invalid argument (WSAEINVAL)"},
    {EMFILE, 10024, "Too many open files (WSAEMFILE)"},
    {EWOULDBLOCK, 10035, "Operation would block (WSAEWOULDBLOCK)"},
    {EINPROGRESS, 10036, "Operation now in progress (WSAEINPROGRESS)"},
    {EALREADY, 10037, "Operation already in progress (WSAEALREADY)"},
    {ENOTSOCK, 10038, "Socket operation on non-socket (WSAENOTSOCK)"},
    {EDESTADDRREQ, 10039, "Destination address required (WSAEDESTADDRREQ)"},
    {EMSGSIZE, 10040, "Message too long (WSAEMSGSIZE)"},
    {EPROTOTYPE, 10041, "Protocol wrong type for socket (WSAEPROTOTYPE)"},
    {ENOPROTOOPT, 10042, "Bad protocol option (WSAENOPROTOOPT)"},
    {EPROTONOSUPPORT, 10043, "Protocol not supported (WSAEPROTONOSUPPORT)"},
    {EOPNOTSUPP, 10045, "Operation not supported (WSAEOPNOTSUPP)"},
    {EAFNOSUPPORT, 10047, "Address family not supported (WSAEAFNOSUPPORT)"},
    {EADDRINUSE, 10048, "Address already in use (WSAEADDRINUSE)"},
    {EADDRNOTAVAIL, 10049, "Cannot assign requested address (WSAEADDRNOTAVAIL)"},
    {ENETDOWN, 10050, "Network is down (WSAENETDOWN)"},
    {ENETUNREACH, 10051, "The remote network is unreachable (WSAENETUNREACH)"},
    {ENETRESET, 10052, "Network dropped connection on reset (WSAENETRESET)"},
    {ECONNABORTED, 10053, "Software caused connection abort (WSAECONNABORTED)"},
    {ECONNRESET, 10054, "Connection reset by peer (WSAECONNRESET)"},
    {ENOBUFS, 10055, "No Buffer space available (WSAENOBUFS)"},
    {EISCONN, 10056, "Socket is already connected (WSAEISCONN)"},
    {ENOTCONN, 10057, "Socket is not connected (WSAENOTCONN)"},
    {ESHUTDOWN, 10058, "Cannot send after socket shutdown (WSAESHUTDOWN)"},
    {ETIMEDOUT, 10060, "Connection timed out (WSAETIMEDOUT)"},
    {ECONNREFUSED, 10061, "Connection refused (WSAECONNREFUSED)"},
    {EHOSTDOWN, 10064, "Host is down (WSAEHOSTDOWN)"},
    {EHOSTUNREACH, 10065, "No route to host (WSAEHOSTUNREACH)"},
    {0, 11001, "Unknown host name (WSAHOST_NOT_FOUND)"},
};

} // namespace

int WinsockErrorFromErrno(int error)
{
    for (const auto& m : kMappings) {
        if (m.error == error && m.error != 0)
            return m.code;
    }
    if (error == EAGAIN)
        return kWsaEwouldblock;
    return error; // no WinSock counterpart: its text names the number
}

std::string GetWinsockErrorText(int code)
{
    for (const auto& m : kMappings) {
        if (m.code == code)
            return m.text;
    }
    return "Unknown winsock error " + std::to_string(code);
}

bool IsTransientWinsockError(int code)
{
    return code == kWsaEintr || code == kWsaEinprogress || code == kWsaEnobufs;
}
