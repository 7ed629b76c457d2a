#include "service/common/write_fully.h"

#include <cerrno>
#include <unistd.h>

namespace qrn {

bool WriteFully(int fd, const char* data, std::size_t length)
{
    while (length) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        length -= std::size_t(written);
    }
    return true;
}

} // namespace qrn
