#include "service/engine/icmp_pinger.h"

#include "service/engine/discovery_log.h"
#include "service/engine/location_key.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <vector>

namespace qrn {

namespace {

constexpr char kPayloadStart[] = "Quarn-PING"; // sent with its zero: 11 bytes
static_assert(sizeof kPayloadStart + CIcmpPinger::kTokenBytes == CIcmpPinger::kPayloadBytes);

// Bytes a peer cannot guess: the system's random source, else the
// library's (which draws on the same source where it can).
void RandomBytes(std::uint8_t* out, std::size_t length)
{
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n = ::getrandom(out + got, length - got, 0);
        if (n > 0)
            got += std::size_t(n);
        else if (n < 0 && errno != EINTR)
            break;
    }
    if (got == length)
        return;
    std::random_device device;
    for (; got < length; ++got)
        out[got] = std::uint8_t(device());
}

std::uint16_t RandomWord()
{
    std::uint8_t bytes[2];
    RandomBytes(bytes, sizeof bytes);
    return std::uint16_t(bytes[0] << 8 | bytes[1]);
}

// A raw IPv4 socket's filter of ICMP types (<linux/icmp.h>, whose other
// declarations clash with the C library's): a set bit blocks that type.
constexpr int kIcmpFilter = 1;
struct IcmpFilter {
    std::uint32_t blocked;
};

class CSocket {
public:
    explicit CSocket(int fd) : m_fd(fd) {}
    ~CSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

int OpenSocket(bool v4, CIcmpPinger::Means means)
{
    const int type = means == CIcmpPinger::Means::Raw ? int(SOCK_RAW) : int(SOCK_DGRAM);
    const int protocol = v4 ? int(IPPROTO_ICMP) : int(IPPROTO_ICMPV6);
    const int fd = ::socket(v4 ? AF_INET : AF_INET6, type | SOCK_CLOEXEC | SOCK_NONBLOCK, protocol);
    if (fd < 0)
        return -1;
    if (!v4) {
        const int hops = 255;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_UNICAST_HOPS, &hops, sizeof hops);
    }
    // A raw socket sees every ICMP message of the host: echo replies alone
    // are let through.
    if (means == CIcmpPinger::Means::Raw && v4) {
        const IcmpFilter filter{~(1u << ICMP_ECHOREPLY)};
        ::setsockopt(fd, SOL_RAW, kIcmpFilter, &filter, sizeof filter);
    } else if (means == CIcmpPinger::Means::Raw) {
        icmp6_filter filter;
        ICMP6_FILTER_SETBLOCKALL(&filter);
        ICMP6_FILTER_SETPASS(ICMP6_ECHO_REPLY, &filter);
        ::setsockopt(fd, IPPROTO_ICMPV6, ICMP6_FILTER, &filter, sizeof filter);
    }
    return fd;
}

// Datagram first, else raw; `refused` gets the datagram socket's error.
CIcmpPinger::Means Probe(bool v4, int* refused)
{
    for (const CIcmpPinger::Means means : {CIcmpPinger::Means::Datagram, CIcmpPinger::Means::Raw}) {
        const int fd = OpenSocket(v4, means);
        if (fd >= 0) {
            ::close(fd);
            return means;
        }
        if (means == CIcmpPinger::Means::Datagram)
            *refused = errno;
    }
    return CIcmpPinger::Means::None;
}

std::uint16_t Checksum(const std::uint8_t* bytes, std::size_t length)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < length; i += 2)
        sum += std::uint32_t(bytes[i] << 8 | bytes[i + 1]);
    if (length % 2)
        sum += std::uint32_t(bytes[length - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return std::uint16_t(~sum);
}

} // namespace

CIcmpPinger::CIcmpPinger()
{
    int error4 = 0;
    int error6 = 0;
    m_means4 = Probe(true, &error4);
    m_means6 = Probe(false, &error6);
    m_sequence = RandomWord();
    const bool none4 = m_means4 == Means::None;
    const bool none6 = m_means6 == Means::None;
    if (none4 || none6) {
        DiscoveryWarning("Pings are not available for%s%s (%s): this process's group must be within "
                         "net.ipv4.ping_group_range, or the process needs CAP_NET_RAW",
                         none4 ? " IPv4" : "", none6 ? " IPv6" : "", std::strerror(none4 ? error4 : error6));
    }
}

CIcmpPinger::Means CIcmpPinger::MeansOf(std::int16_t family) const
{
    return family == kFamilyIPv4 ? m_means4 : family == kFamilyIPv6 ? m_means6 : Means::None;
}

namespace {

// One echo sent, and what its reply must match.
struct CSent {
    CSocket socket;
    bool v4;
    bool raw;
    std::uint16_t identifier;
    std::uint16_t sequence;
    std::uint8_t address[16];
    std::uint8_t payload[CIcmpPinger::kPayloadBytes];

    // Reads what came; true when it is the reply: from the target, with the
    // echo's identifier, sequence and data, so that a reply forged without
    // seeing the echo is never taken.
    bool TakeReply() const
    {
        std::uint8_t reply[512];
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got =
            ::recvfrom(socket.Get(), reply, sizeof reply, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
        // A raw IPv4 socket hands over the IP header too.
        const std::size_t header = raw && v4 && got > 0 ? std::size_t(reply[0] & 0x0F) * 4 : 0;
        if (got < 0 || std::size_t(got) < header + 8)
            return false;
        const std::uint8_t* icmp = reply + header;
        const bool fromThere =
            v4 ? from.ss_family == AF_INET &&
                     std::memcmp(&reinterpret_cast<const sockaddr_in*>(&from)->sin_addr, address, 4) == 0
               : from.ss_family == AF_INET6 &&
                     std::memcmp(&reinterpret_cast<const sockaddr_in6*>(&from)->sin6_addr, address, 16) == 0;
        const std::uint8_t expectedType = v4 ? ICMP_ECHOREPLY : ICMP6_ECHO_REPLY;
        const std::uint16_t replyIdentifier = std::uint16_t((icmp[4] << 8) | icmp[5]);
        const std::uint16_t replySequence = std::uint16_t((icmp[6] << 8) | icmp[7]);
        const std::size_t data = std::size_t(got) - header - 8;
        return fromThere && icmp[0] == expectedType && replyIdentifier == identifier && replySequence == sequence &&
               data == sizeof payload && std::memcmp(icmp + 8, payload, sizeof payload) == 0;
    }
};

// The identifier the system gave a datagram socket's echoes: its port,
// known once the first echo has bound it.
bool BoundIdentifier(int socket, std::uint16_t* identifier)
{
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        return false;
    if (bound.ss_family == AF_INET)
        *identifier = ntohs(reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
    else if (bound.ss_family == AF_INET6)
        *identifier = ntohs(reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port);
    else
        return false;
    return true;
}

// The echo request to the target, sent from the echo's socket. A datagram
// socket's identifier is the system's, which also checks the sum, and is
// read back into the echo; a raw socket's is ours, and so is an IPv4 sum
// (the system makes every ICMPv6 one).
bool SendEcho(CSent& echo, const CIcmpPinger::Target& target)
{
    std::uint8_t request[8 + CIcmpPinger::kPayloadBytes] = {};
    request[0] = echo.v4 ? ICMP_ECHO : ICMP6_ECHO_REQUEST;
    request[4] = std::uint8_t(echo.identifier >> 8);
    request[5] = std::uint8_t(echo.identifier);
    request[6] = std::uint8_t(echo.sequence >> 8);
    request[7] = std::uint8_t(echo.sequence);
    std::memcpy(request + 8, echo.payload, sizeof echo.payload);
    if (echo.raw && echo.v4) {
        const std::uint16_t sum = Checksum(request, sizeof request);
        request[2] = std::uint8_t(sum >> 8);
        request[3] = std::uint8_t(sum);
    }
    sockaddr_storage destination{};
    socklen_t length = 0;
    if (echo.v4) {
        auto* to = reinterpret_cast<sockaddr_in*>(&destination);
        to->sin_family = AF_INET;
        std::memcpy(&to->sin_addr, target.address, 4);
        length = sizeof *to;
    } else {
        auto* to = reinterpret_cast<sockaddr_in6*>(&destination);
        to->sin6_family = AF_INET6;
        std::memcpy(&to->sin6_addr, target.address, 16);
        to->sin6_scope_id = std::uint32_t(target.interface);
        length = sizeof *to;
    }
    if (::sendto(echo.socket.Get(), request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&destination),
                 length) < 0)
        return false;
    return echo.raw || BoundIdentifier(echo.socket.Get(), &echo.identifier);
}

} // namespace

bool CIcmpPinger::EchoAny(const std::vector<Target>& targets, int timeoutMs, const CWaitableEvent* cancel)
{
    // Every echo leaves first, so each has the whole time-out.
    std::vector<std::unique_ptr<CSent>> sent;
    for (const Target& target : targets) {
        const Means means = MeansOf(target.family);
        if (means == Means::None)
            continue;
        const bool v4 = target.family == kFamilyIPv4;
        const bool raw = means == Means::Raw;
        auto echo = std::unique_ptr<CSent>(
            new CSent{CSocket(OpenSocket(v4, means)), v4, raw, raw ? RandomWord() : std::uint16_t(0), ++m_sequence,
                      {}, {}});
        std::memcpy(echo->address, target.address, 16);
        std::memcpy(echo->payload, kPayloadStart, sizeof kPayloadStart);
        RandomBytes(echo->payload + sizeof kPayloadStart, kTokenBytes);
        if (echo->socket.Get() < 0)
            continue;
        if (SendEcho(*echo, target))
            sent.push_back(std::move(echo));
    }
    if (sent.empty())
        return false;

    // A client's time-out would otherwise hold a thread for as long as it likes.
    const int bounded = std::clamp(timeoutMs, 0, kMaxTimeoutMs);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bounded);
    std::vector<pollfd> waits;
    for (const auto& echo : sent)
        waits.push_back({echo->socket.Get(), POLLIN, 0});
    // Last, so that the echoes keep their places.
    if (cancel)
        waits.push_back({cancel->Handle(), POLLIN, 0});
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0)
            return false;
        const int ready = ::poll(waits.data(), nfds_t(waits.size()), int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (cancel && waits.back().revents != 0))
            return false;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            // Reading also clears an error the socket reports (an ICMP
            // unreachable), which would otherwise wake every poll at once.
            if (waits[i].revents != 0 && sent[i]->TakeReply())
                return true;
        }
    }
}

} // namespace qrn
