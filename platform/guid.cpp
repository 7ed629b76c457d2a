#include "platform/guid.h"

#include "platform/exception.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <utility>

namespace {

GuidSource& Source()
{
    static GuidSource source;
    return source;
}

bool FillFromGetrandom(std::uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::getrandom(data + done, size - done, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool FillFromUrandom(std::uint8_t* data, std::size_t size)
{
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done == size;
}

} // namespace

Guid GuidFromRandomBytes(const std::array<std::uint8_t, 16>& b)
{
    Guid guid;
    guid.Data1 = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
    guid.Data2 = static_cast<std::uint16_t>((b[4] << 8) | b[5]);
    guid.Data3 = static_cast<std::uint16_t>((((b[6] & 0x0F) | 0x40) << 8) | b[7]);
    for (std::size_t i = 0; i < guid.Data4.size(); ++i)
        guid.Data4[i] = b[8 + i];
    guid.Data4[0] = static_cast<std::uint8_t>((guid.Data4[0] & 0x3F) | 0x80);
    return guid;
}

GuidSource SetGuidSource(GuidSource source)
{
    return std::exchange(Source(), std::move(source));
}

Guid CreateGuid()
{
    if (const GuidSource& source = Source())
        return source();
    std::array<std::uint8_t, 16> bytes {};
    // An identifier from a failed source would not be unique: refuse instead.
    if (!FillFromGetrandom(bytes.data(), bytes.size()) && !FillFromUrandom(bytes.data(), bytes.size()))
        throw Exception("Cannot create a new identifier: the system's random source cannot be read");
    return GuidFromRandomBytes(bytes);
}
