// A UDP peer driven over its standard input, one command a line, each
// answered with one line:
//   send <source|-> <interface|-> <destination> <port> <hex>
//       from the peer's one socket (bound to [::]:0 at start), with the
//       source address and interface given, when given -> "sent" or "failed"
//   send4 <destination> <port> <hex>    from an IPv4 socket of its own
//   raw <source> <interface> <destination> <port> <hex>
//       UDP from source port 0, built by hand on a raw socket
//   recv <ms>    -> "got <hex>" for a datagram to the one socket, or "none"
//   pending4     -> "pending4 <n>": datagrams waiting on the IPv4 socket
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Pairs of digits become bytes; a last odd character is dropped. The lone "-" that the tests pass
// for an empty payload is such a character: with size 1 the loop never runs, and an empty datagram
// goes out.
std::vector<unsigned char> FromHex(const std::string& text)
{
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string ToHex(const unsigned char* data, std::size_t length)
{
    std::string text;
    // Two digits and the terminating zero that snprintf writes.
    char two[3];
    for (std::size_t i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02x", data[i]);
        text += two;
    }
    return text;
}

// Fills the whole address structure, so the caller may pass it uninitialized. False means the text
// is not a numeric IPv6 address; names are not resolved.
bool Destination(const std::string& address, const std::string& interface, int port, sockaddr_in6& out)
{
    out = {};
    out.sin6_family = AF_INET6;
    out.sin6_port = htons(static_cast<std::uint16_t>(port));
    // A link-local destination such as fe80::b is ambiguous without its interface, which the scope
    // id supplies. An unknown interface name yields 0, the same as giving "-".
    if (interface != "-")
        out.sin6_scope_id = if_nametoindex(interface.c_str());
    return inet_pton(AF_INET6, address.c_str(), &out.sin6_addr) == 1;
}

// Chooses source address and interface per datagram through ancillary data, so one bound socket
// can speak as several sources while its port, and the place where answers arrive, stay the same.
bool SendFrom(int fd, const std::string& source, const std::string& interface, const sockaddr_in6& to,
              const std::vector<unsigned char>& bytes)
{
    iovec vector{const_cast<unsigned char*>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in6*>(&to);
    message.msg_namelen = sizeof to;
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    // CMSG_SPACE includes the padding the buffer needs, while CMSG_LEN below gives the header's
    // own length without trailing padding. The alignment lets the buffer be accessed as a cmsghdr.
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in6_pktinfo))] = {};
    if (source != "-") {
        // Both fields must be set before CMSG_FIRSTHDR, which returns null when the control length
        // cannot hold a header.
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IPV6;
        header->cmsg_type = IPV6_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in6_pktinfo));
        in6_pktinfo info{};
        if (inet_pton(AF_INET6, source.c_str(), &info.ipi6_addr) != 1)
            return false;
        // Index 0 leaves the outgoing interface to routing, as for a global source address sent
        // with "-".
        info.ipi6_ifindex = interface == "-" ? 0 : if_nametoindex(interface.c_str());
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
    }
    // An empty payload counts as sent too: sendmsg then returns 0, which equals the size.
    return sendmsg(fd, &message, 0) == static_cast<ssize_t>(bytes.size());
}

// UDP from port 0: the kernel fills in the checksum at offset 6.
bool SendRaw(const std::string& source, const std::string& interface, const sockaddr_in6& to,
             const std::vector<unsigned char>& payload)
{
    const int fd = socket(AF_INET6, SOCK_RAW, IPPROTO_UDP);
    if (fd < 0)
        return false;
    const int offset = 6;
    setsockopt(fd, IPPROTO_IPV6, IPV6_CHECKSUM, &offset, sizeof offset);
    sockaddr_in6 from{};
    from.sin6_family = AF_INET6;
    from.sin6_scope_id = if_nametoindex(interface.c_str());
    inet_pton(AF_INET6, source.c_str(), &from.sin6_addr);
    // Binding fixes the source address of the packet. If it fails, the send below is skipped but
    // the socket is still closed.
    bool sent = bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0;
    // Eight bytes of UDP header come before the payload. The vector starts zeroed, so bytes 0 and
    // 1 already hold source port 0.
    std::vector<unsigned char> datagram(8 + payload.size());
    // The UDP length covers header and payload: 10 payload bytes give 18, stored high byte first
    // as 00 12.
    const std::uint16_t length = static_cast<std::uint16_t>(datagram.size());
    datagram[2] = static_cast<unsigned char>(ntohs(to.sin6_port) >> 8);
    datagram[3] = static_cast<unsigned char>(ntohs(to.sin6_port));
    datagram[4] = static_cast<unsigned char>(length >> 8);
    datagram[5] = static_cast<unsigned char>(length);
    std::memcpy(datagram.data() + 8, payload.data(), payload.size());
    sockaddr_in6 target = to;
    // The real port is already in the hand-built header. On a raw IPv6 socket Linux reads this
    // field as a protocol number and rejects a nonzero one that differs from the socket's.
    target.sin6_port = 0;
    sent = sent && sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&target),
                          sizeof target) == static_cast<ssize_t>(datagram.size());
    close(fd);
    return sent;
}

} // namespace

int main()
{
    const int fd = socket(AF_INET6, SOCK_DGRAM, 0);
    const int v4 = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    // Port 0 in the zeroed address lets the kernel pick a free port, which then serves every
    // "send" and "recv".
    if (fd < 0 || v4 < 0 || bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0)
        return 2;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        // Stays the answer for an unknown command or an unparsable address, so each input line
        // still gets its one reply.
        std::string answer = "failed";
        if (command == "send" || command == "raw") {
            std::string source, interface, destination, hex;
            int port = 0;
            words >> source >> interface >> destination >> port >> hex;
            sockaddr_in6 to;
            if (Destination(destination, interface, port, to)) {
                const bool sent = command == "send" ? SendFrom(fd, source, interface, to, FromHex(hex))
                                                    : SendRaw(source, interface, to, FromHex(hex));
                answer = sent ? "sent" : "failed";
            }
        } else if (command == "send4") {
            std::string destination, hex;
            int port = 0;
            words >> destination >> port >> hex;
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<std::uint16_t>(port));
            const std::vector<unsigned char> bytes = FromHex(hex);
            if (inet_pton(AF_INET, destination.c_str(), &to.sin_addr) == 1
                && sendto(v4, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to)
                       == static_cast<ssize_t>(bytes.size()))
                answer = "sent";
        } else if (command == "recv") {
            int ms = 0;
            words >> ms;
            pollfd watch{fd, POLLIN, 0};
            unsigned char buffer[4096];
            answer = "none";
            // The wait is bounded by ms; with 0 it only checks what has already arrived.
            if (poll(&watch, 1, ms) == 1) {
                const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                // An empty datagram gives n = 0 and is reported as "got " without digits, distinct
                // from "none".
                if (n >= 0)
                    answer = "got " + ToHex(buffer, static_cast<std::size_t>(n));
            }
        } else if (command == "pending4") {
            int waiting = 0;
            pollfd watch{v4, POLLIN, 0};
            // Each zero-length recv discards a whole datagram, so counting empties the queue and a
            // later "pending4" reports only new arrivals.
            while (poll(&watch, 1, 0) == 1 && recv(v4, nullptr, 0, MSG_DONTWAIT) >= 0)
                ++waiting;
            answer = "pending4 " + std::to_string(waiting);
        }
        std::printf("%s\n", answer.c_str());
        // Standard output to a pipe is block-buffered, so without the flush the driving program
        // would wait for an answer still held here.
        std::fflush(stdout);
    }
    return 0;
}
