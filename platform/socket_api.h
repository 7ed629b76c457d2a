#pragma once

// The calls take the system's own socket vocabulary, which callers get from
// here: families, protocols and options, socket addresses and their byte
// order, the events Poll waits for, and timeval.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/types.h>

#include <cstddef>

// The socket calls of the IP drivers, behind one seam so that tests can
// make any of them fail. Each returns what the POSIX call returns; on -1
// LastError gives the WinSock code of the failure.
class SocketApi {
public:
    virtual ~SocketApi() = default;
    virtual int Socket(int family, int type, int protocol);
    // Connects within timeoutMs; a time-out fails with WSAETIMEDOUT.
    virtual int Connect(int fd, const sockaddr* address, socklen_t length, int timeoutMs);
    // Waits for POLLIN or POLLOUT: 1 ready, 0 timed out, -1 failed.
    virtual int Poll(int fd, short events, int timeoutMs);
    virtual ssize_t Recv(int fd, void* buffer, std::size_t count);
    // Recv that never waits, even on a blocking socket.
    virtual ssize_t RecvNow(int fd, void* buffer, std::size_t count);
    virtual ssize_t Send(int fd, const void* data, std::size_t count);
    virtual int SetOption(int fd, int level, int name, const void* value, socklen_t length);
    virtual int SetBlocking(int fd, bool blocking);
    virtual int Shutdown(int fd);
    virtual int Close(int fd);
    // The WinSock code of the calling thread's last failure.
    virtual int LastError();
};

// The process-wide seam; null restores the POSIX calls.
SocketApi& Sockets();
void SetSocketApi(SocketApi* api);
