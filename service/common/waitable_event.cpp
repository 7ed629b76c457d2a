#include "service/common/waitable_event.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace qrn {

CWaitableEvent::CWaitableEvent() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_fd < 0)
        throw std::system_error(errno, std::system_category(), "eventfd");
}

CWaitableEvent::~CWaitableEvent()
{
    ::close(m_fd);
}

bool CWaitableEvent::Set()
{
    const std::uint64_t one = 1;
    for (;;) {
        if (::write(m_fd, &one, sizeof one) == sizeof one)
            return true;
        // A counter that cannot grow is signalled already.
        if (errno == EAGAIN)
            return true;
        if (errno != EINTR)
            return false;
    }
}

void CWaitableEvent::Reset()
{
    std::uint64_t value = 0;
    while (::read(m_fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

bool CWaitableEvent::IsSet() const
{
    pollfd watch{m_fd, POLLIN, 0};
    return ::poll(&watch, 1, 0) > 0 && (watch.revents & POLLIN);
}

} // namespace qrn
