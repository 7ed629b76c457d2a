#include "platform/can_interface.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <linux/can.h>
#include <linux/can/raw.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// How a memory operation travels on the bus. It follows the gateway's
// memory request and reply, cut into 8-byte standard frames; nothing beyond
// that is added. No real device has checked this framing.
//
// Request, on the device's request identifier: a first frame of command
// (3 write, 4 read, 5 erase), area, address (4 bytes, big-endian) and length
// (2 bytes, big-endian); a write's data follows in frames of 8 bytes.
// Reply, on the response identifier: command + 0x10, status, data length
// (2 bytes, big-endian), device status word (4 bytes, big-endian); a read's
// data follows in frames of 8 bytes. A status of 0x80 + n is the device's
// CAN error 0xE00000FF + n. Swapped forms exchange the bytes of each 16-bit
// word on this side, as the gateway protocol does.
//
// A real device would need its own command set, its timing and a remote
// request answered in its loader; the configuration record is accepted but
// its bit timing is left to the interface's own set-up (ip link).

std::uint32_t GetCanLong(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16)
           | (std::uint32_t(at[3]) << 24);
}

void PutCanLong(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

namespace {

constexpr int kReplyWaitMs = 1000;

void SwapWords(std::uint8_t* bytes, int count)
{
    for (int i = 0; i + 1 < count; i += 2)
        std::swap(bytes[i], bytes[i + 1]);
}

class SocketCanInterface : public CanInterface {
public:
    explicit SocketCanInterface(int fd) : m_fd(fd) {}
    ~SocketCanInterface() override { ::close(m_fd); }

    std::uint32_t Control(std::uint32_t code, const std::uint8_t* in, int inSize, std::uint8_t* out, int outSize,
                          int& outCount) override
    {
        outCount = 0;
        switch (code) {
        case kCanConfigure:
            return inSize >= kCanConfigRecordSize ? 0 : 0xE0000005;
        case kCanSetRemoteRequest:
            return RemoteRequest(in, inSize);
        case kCanWrite:
        case kCanWriteSwapped:
        case kCanRead:
        case kCanReadSwapped:
            if (inSize < kCanMemoryRequestSize || outSize < kCanMemoryReplySize)
                return 0xE0000006;
            return Memory(code, in, out, outCount);
        default:
            return 0xE0000006;
        }
    }

private:
    bool Send(std::uint32_t id, const std::uint8_t* data, int length, bool remote = false)
    {
        can_frame frame{};
        frame.can_id = (id & CAN_SFF_MASK) | (remote ? CAN_RTR_FLAG : 0);
        frame.len = static_cast<std::uint8_t>(length);
        if (length > 0)
            std::memcpy(frame.data, data, static_cast<std::size_t>(length));
        return ::write(m_fd, &frame, sizeof frame) == static_cast<ssize_t>(sizeof frame);
    }

    // The next frame from id within the wait; false on time-out.
    bool Receive(std::uint32_t id, can_frame& frame)
    {
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, kReplyWaitMs) <= 0)
                return false;
            if (::read(m_fd, &frame, sizeof frame) != static_cast<ssize_t>(sizeof frame))
                return false;
            if ((frame.can_id & CAN_SFF_MASK) == id && !(frame.can_id & CAN_EFF_FLAG))
                return true;
        }
    }

    std::uint32_t RemoteRequest(const std::uint8_t* in, int inSize)
    {
        if (inSize < kCanRemoteRecordSize)
            return 0xE0000006;
        // A clear has nothing to send on the bus.
        if (GetCanLong(in) == 0xFFFFFFFFu)
            return 0;
        const int length = static_cast<int>(std::min<std::uint32_t>(GetCanLong(in + 8), 8));
        return Send(0, in + 12, length, true) ? 0 : 0xE000000D;
    }

    std::uint32_t Memory(std::uint32_t code, const std::uint8_t* in, std::uint8_t* out, int& outCount)
    {
        const std::uint32_t requestId = in[kCanReqRequestId] | (in[kCanReqRequestId + 1] << 8);
        const std::uint32_t responseId = in[kCanReqResponseId] | (in[kCanReqResponseId + 1] << 8);
        const bool write = code == kCanWrite || code == kCanWriteSwapped;
        const bool swap = code == kCanWriteSwapped || code == kCanReadSwapped;
        const std::uint32_t address = GetCanLong(in + kCanReqAddress);
        const int length = static_cast<int>(std::min<std::uint32_t>(GetCanLong(in + kCanReqLength), kCanMaxData));
        const std::uint8_t command = write ? (length == 0 ? 5 : 3) : 4;
        const std::uint8_t first[8] = {command, static_cast<std::uint8_t>(GetCanLong(in + kCanReqArea)),
                                       static_cast<std::uint8_t>(address >> 24),
                                       static_cast<std::uint8_t>(address >> 16),
                                       static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address),
                                       static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
        if (!Send(requestId, first, 8))
            return 0xE000000D;
        if (write) {
            std::vector<std::uint8_t> data(in + kCanReqData, in + kCanReqData + length);
            if (swap)
                SwapWords(data.data(), length);
            for (int at = 0; at < length; at += 8) {
                if (!Send(requestId, data.data() + at, std::min(8, length - at)))
                    return 0xE000000D;
            }
        }
        can_frame frame{};
        if (!Receive(responseId, frame) || frame.len < 8 || frame.data[0] != (command | 0x10))
            return kCanErrorTimeout;
        const int status = frame.data[1];
        const int count = std::min((frame.data[2] << 8) | frame.data[3], kCanMaxData);
        std::memset(out, 0, kCanMemoryReplySize);
        PutCanLong(out + kCanRepStatus, (std::uint32_t(frame.data[4]) << 24) | (std::uint32_t(frame.data[5]) << 16)
                                            | (std::uint32_t(frame.data[6]) << 8) | frame.data[7]);
        if (status != 0)
            return 0xE000007Fu + static_cast<std::uint32_t>(status);
        if (!write) {
            for (int at = 0; at < count;) {
                if (!Receive(responseId, frame))
                    return kCanErrorTimeout;
                const int n = std::min<int>(frame.len, count - at);
                std::memcpy(out + kCanRepData + at, frame.data, static_cast<std::size_t>(n));
                at += n;
            }
            if (swap)
                SwapWords(out + kCanRepData, count);
            PutCanLong(out + kCanRepCount, static_cast<std::uint32_t>(count));
        }
        outCount = kCanMemoryReplySize;
        return 0;
    }

    int m_fd;
};

std::unique_ptr<CanInterface> OpenSocketCan(const std::string& name, std::uint32_t& error)
{
    error = 0;
    const unsigned index = ::if_nametoindex(name.c_str());
    if (index == 0) {
        error = kCanErrorNoInterface;
        return nullptr;
    }
    const int fd = ::socket(PF_CAN, SOCK_RAW, CAN_RAW);
    if (fd < 0) {
        error = kCanErrorNoInterface;
        return nullptr;
    }
    sockaddr_can address{};
    address.can_family = AF_CAN;
    address.can_ifindex = static_cast<int>(index);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        error = static_cast<std::uint32_t>(errno);
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<SocketCanInterface>(fd);
}

CanInterfaceOpener& Opener()
{
    static CanInterfaceOpener opener;
    return opener;
}

} // namespace

std::unique_ptr<CanInterface> OpenCanInterface(const std::string& name, std::uint32_t& error)
{
    if (Opener())
        return Opener()(name, error);
    return OpenSocketCan(name, error);
}

void SetCanInterfaceOpener(CanInterfaceOpener opener)
{
    Opener() = std::move(opener);
}
