/*
 * Turns each POSIX socket failure into -1 plus a WinSock code kept per thread. A method that fails
 * goes through Fail, which translates errno at once, and LastError hands the code out later.
 * Callers reach the methods through Sockets, which loads an atomic pointer that SetSocketApi can
 * redirect.
 */
#include "platform/socket_api.h"

#include "platform/winsock_errors.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

// Success does not reset this, so it tells something only straight after a call that returned -1.
thread_local int t_lastError = 0;

// Must run before any other call that could overwrite errno.
int Fail()
{
    t_lastError = WinsockErrorFromErrno(errno);
    return -1;
}

SocketApi g_posix;
// The object is not owned: one installed here must outlive its use.
std::atomic<SocketApi*> g_api{&g_posix};

} // namespace

int SocketApi::Socket(int family, int type, int protocol)
{
    const int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
    return fd < 0 ? Fail() : fd;
}

int SocketApi::Connect(int fd, const sockaddr* address, socklen_t length, int timeoutMs)
{
    // The old flags are kept so that both outcomes can put the socket back into the mode it came
    // in.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return Fail();
    int result = ::connect(fd, address, length);
    if (result < 0 && errno == EINPROGRESS) {
        pollfd entry{fd, POLLOUT, 0};
        int ready;
        do {
            ready = ::poll(&entry, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) {
            errno = ETIMEDOUT;
            result = -1;
        } else if (ready > 0) {
            int error = 0;
            socklen_t size = sizeof error;
            // Writability only says that the attempt has ended; SO_ERROR tells whether it
            // succeeded, with 0 for a connection.
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
            errno = error;
            result = error == 0 ? 0 : -1;
        } else {
            result = -1;
        }
    }
    if (result < 0) {
        // Restoring the flags may itself change errno, so the connect error is held across it.
        const int saved = errno;
        fcntl(fd, F_SETFL, flags);
        errno = saved;
        return Fail();
    }
    fcntl(fd, F_SETFL, flags);
    return 0;
}

int SocketApi::Poll(int fd, short events, int timeoutMs)
{
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, timeoutMs);
    if (ready < 0)
        return Fail();
    // Error and hang-up events also count as ready, so the following read or write reports them.
    return ready > 0 ? 1 : 0;
}

ssize_t SocketApi::Recv(int fd, void* buffer, std::size_t count)
{
    const ssize_t got = ::recv(fd, buffer, count, 0);
    return got < 0 ? Fail() : got;
}

ssize_t SocketApi::RecvNow(int fd, void* buffer, std::size_t count)
{
    const ssize_t got = ::recv(fd, buffer, count, MSG_DONTWAIT);
    return got < 0 ? Fail() : got;
}

ssize_t SocketApi::Send(int fd, const void* data, std::size_t count)
{
    // MSG_NOSIGNAL makes a closed peer an EPIPE failure instead of a SIGPIPE that would end the
    // process. The result may be less than count.
    const ssize_t sent = ::send(fd, data, count, MSG_NOSIGNAL);
    return sent < 0 ? Fail() : sent;
}

int SocketApi::SetOption(int fd, int level, int name, const void* value, socklen_t length)
{
    return ::setsockopt(fd, level, name, value, length) < 0 ? Fail() : 0;
}

int SocketApi::SetBlocking(int fd, bool blocking)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0)
        return Fail();
    const int wanted = blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
    return fcntl(fd, F_SETFL, wanted) < 0 ? Fail() : 0;
}

int SocketApi::Shutdown(int fd)
{
    return ::shutdown(fd, SHUT_RDWR) < 0 ? Fail() : 0;
}

int SocketApi::Close(int fd)
{
    return ::close(fd) < 0 ? Fail() : 0;
}

int SocketApi::LastError()
{
    return t_lastError;
}

SocketApi& Sockets()
{
    return *g_api.load();
}

void SetSocketApi(SocketApi* api)
{
    g_api.store(api ? api : &g_posix);
}
