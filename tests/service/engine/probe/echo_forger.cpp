// qrn_echo_forger: a peer that answers every ICMP echo request its host
// receives, IPv4 and IPv6, as a forger on the link would: from the address
// pinged, with the request's identifier and sequence, and with data that
// the mode chooses. Its host's own answers are meant to be off
// (icmp_echo_ignore_all). Prints "ready", then "forged FAMILY IDENTIFIER
// SEQUENCE DATA-HEX" for each reply sent, with the data of the request; takes one command a line on its
// standard input and ends when it closes:
//   mode echo      the request's own data (a true answer)
//   mode altered   the request's data with its last byte changed
//   mode fixed     "Quarn-PING" and its zero alone, what a forger who has
//                  seen no echo knows
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum class Mode { Echo, Altered, Fixed };

Mode g_mode = Mode::Altered;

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

std::vector<std::uint8_t> ReplyData(const std::uint8_t* data, std::size_t length)
{
    std::vector<std::uint8_t> reply(data, data + length);
    switch (g_mode) {
    case Mode::Echo:
        break;
    case Mode::Altered:
        if (!reply.empty())
            reply.back() ^= 0x5A;
        break;
    case Mode::Fixed: {
        static const char fixed[] = "Quarn-PING";
        reply.assign(fixed, fixed + sizeof fixed);
        break;
    }
    }
    return reply;
}

void Report(const char* family, const std::uint8_t* icmp, std::size_t length)
{
    std::string hex;
    char byte[3];
    for (const std::uint8_t b : std::vector<std::uint8_t>(icmp + 8, icmp + length)) {
        std::snprintf(byte, sizeof byte, "%02x", b);
        hex += byte;
    }
    std::printf("forged %s %u %u %s\n", family, unsigned(icmp[4] << 8 | icmp[5]), unsigned(icmp[6] << 8 | icmp[7]),
                hex.c_str());
    std::fflush(stdout);
}

void AnswerIpv4(int fd)
{
    std::uint8_t packet[1500];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t got = ::recvfrom(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got < 20)
        return;
    const std::size_t header = std::size_t(packet[0] & 0x0F) * 4;
    if (std::size_t(got) < header + 8 || packet[header] != ICMP_ECHO)
        return;
    const std::uint8_t* icmp = packet + header;
    const std::vector<std::uint8_t> data = ReplyData(icmp + 8, std::size_t(got) - header - 8);
    std::vector<std::uint8_t> reply(icmp, icmp + 8);
    reply[0] = ICMP_ECHOREPLY;
    reply[2] = reply[3] = 0;
    reply.insert(reply.end(), data.begin(), data.end());
    const std::uint16_t sum = Checksum(reply.data(), reply.size());
    reply[2] = std::uint8_t(sum >> 8);
    reply[3] = std::uint8_t(sum);
    if (::sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from), fromLength) >= 0)
        Report("4", icmp, std::size_t(got) - header);
}

// From the address the request went to, which the system tells with each one.
void AnswerIpv6(int fd)
{
    std::uint8_t icmp[1500];
    sockaddr_in6 from{};
    alignas(cmsghdr) std::uint8_t control[256];
    iovec part{icmp, sizeof icmp};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(fd, &message, 0);
    if (got < 8 || icmp[0] != ICMP6_ECHO_REQUEST)
        return;
    in6_pktinfo to{};
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_PKTINFO)
            std::memcpy(&to, CMSG_DATA(c), sizeof to);
    }
    const std::vector<std::uint8_t> data = ReplyData(icmp + 8, std::size_t(got) - 8);
    std::vector<std::uint8_t> reply(icmp, icmp + 8);
    reply[0] = ICMP6_ECHO_REPLY;
    reply.insert(reply.end(), data.begin(), data.end());
    // The system fills an ICMPv6 socket's sums.
    reply[2] = reply[3] = 0;
    iovec out{reply.data(), reply.size()};
    alignas(cmsghdr) std::uint8_t sending[CMSG_SPACE(sizeof(in6_pktinfo))] = {};
    msghdr answer{};
    answer.msg_name = &from;
    answer.msg_namelen = sizeof from;
    answer.msg_iov = &out;
    answer.msg_iovlen = 1;
    answer.msg_control = sending;
    answer.msg_controllen = sizeof sending;
    cmsghdr* source = CMSG_FIRSTHDR(&answer);
    source->cmsg_level = IPPROTO_IPV6;
    source->cmsg_type = IPV6_PKTINFO;
    source->cmsg_len = CMSG_LEN(sizeof to);
    std::memcpy(CMSG_DATA(source), &to, sizeof to);
    if (::sendmsg(fd, &answer, 0) >= 0)
        Report("6", icmp, std::size_t(got));
}

bool TakeCommand()
{
    static std::string pending;
    char buffer[256];
    const ssize_t got = ::read(0, buffer, sizeof buffer);
    if (got <= 0)
        return false;
    pending.append(buffer, std::size_t(got));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        const std::string line = pending.substr(0, end);
        if (line == "mode echo")
            g_mode = Mode::Echo;
        else if (line == "mode altered")
            g_mode = Mode::Altered;
        else if (line == "mode fixed")
            g_mode = Mode::Fixed;
        else
            continue;
        std::printf("ok %s\n", line.c_str());
        std::fflush(stdout);
    }
    return true;
}

} // namespace

int main()
{
    const int v4 = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    const int v6 = ::socket(AF_INET6, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMPV6);
    if (v4 < 0 || v6 < 0) {
        std::perror("qrn_echo_forger: raw socket");
        return 1;
    }
    icmp6_filter filter;
    ICMP6_FILTER_SETBLOCKALL(&filter);
    ICMP6_FILTER_SETPASS(ICMP6_ECHO_REQUEST, &filter);
    const int on = 1;
    if (::setsockopt(v6, IPPROTO_ICMPV6, ICMP6_FILTER, &filter, sizeof filter) != 0 ||
        ::setsockopt(v6, IPPROTO_IPV6, IPV6_RECVPKTINFO, &on, sizeof on) != 0) {
        std::perror("qrn_echo_forger: setsockopt");
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        pollfd waits[3] = {{0, POLLIN, 0}, {v4, POLLIN, 0}, {v6, POLLIN, 0}};
        if (::poll(waits, 3, -1) < 0)
            continue;
        if (waits[0].revents != 0 && !TakeCommand())
            return 0;
        if (waits[1].revents != 0)
            AnswerIpv4(v4);
        if (waits[2].revents != 0)
            AnswerIpv6(v6);
    }
}
