// A message as a client puts it on the bus to the discovery service: the
// bytes after the handshake, read by the bus library as the service's
// connection reads them, then each call's header and arguments taken as the
// service's front end takes them. A call's arguments are either refused with
// a reason or read whole, one value per complete type of its signature and
// within the bounds on values and text; the contract's checks accept only
// what DNS-SD can carry.
#include "fuzz/fuzz_require.h"
#include "service/dbus/bus_message.h"
#include "service/dbus/bus_types.h"
#include "service/dbus/call_bounds.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using fuzzing::Require;
using namespace qrn::bus;

// The members' signatures and the kinds their arguments are checked as.
struct Checked {
    const char* signature;
    const char* kinds;
};
constexpr Checked kChecked[] = {
    {"s", "T"},     {"ss", "TN"},     {"ss", "II"},        {"sss", "TNL"},
    {"ssu", "TNP"}, {"ssqi", "TN.."}, {"a{say}", "X"},
};

// The length of the complete type at the start of the signature; 0 for none.
std::size_t CompleteType(const char* signature)
{
    switch (signature[0]) {
    case 'a': {
        const std::size_t inner = CompleteType(signature + 1);
        return inner ? 1 + inner : 0;
    }
    case '(':
    case '{': {
        const char close = signature[0] == '(' ? ')' : '}';
        std::size_t at = 1;
        while (signature[at] != close) {
            const std::size_t inner = CompleteType(signature + at);
            if (!inner)
                return 0;
            at += inner;
        }
        return at + 1;
    }
    case '\0':
    case ')':
    case '}':
        return 0;
    default:
        return 1;
    }
}

int CompleteTypes(const char* signature)
{
    int count = 0;
    for (std::size_t at = 0; signature[at] != '\0'; ++count) {
        const std::size_t length = CompleteType(signature + at);
        Require(length > 0, "the library passes only valid signatures");
        at += length;
    }
    return count;
}

// What the values read hold: at least as many values and as many bytes of
// text as the reading counted.
struct Held {
    long values = 0;
    qsizetype bytes = 0;
};

void Count(const QVariant& value, Held& held)
{
    ++held.values;
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<QString>()) {
        held.bytes += value.toString().toUtf8().size();
    } else if (type == QMetaType::fromType<QByteArray>()) {
        held.bytes += value.toByteArray().size();
    } else if (type == QMetaType::fromType<QDBusObjectPath>()) {
        held.bytes += value.value<QDBusObjectPath>().path().toUtf8().size();
    } else if (type == QMetaType::fromType<QDBusVariant>()) {
        Count(value.value<QDBusVariant>().variant(), held);
    } else if (type == QMetaType::fromType<QStringList>()) {
        for (const QString& text : value.toStringList())
            Count(text, held);
    } else if (type == QMetaType::fromType<QList<uint>>()) {
        held.values += value.value<QList<uint>>().size();
    } else if (type == QMetaType::fromType<QVariantList>()) {
        for (const QVariant& item : value.toList())
            Count(item, held);
    } else if (type == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = value.toMap();
        for (auto entry = map.begin(); entry != map.end(); ++entry) {
            Count(entry.key(), held);
            Count(*entry, held);
        }
    } else if (type == QMetaType::fromType<TxtPairs>()) {
        for (const auto& [key, bytes] : value.value<TxtPairs>()) {
            Count(key, held);
            Count(bytes, held);
        }
    }
}

// The same values, doubles by their bits: a NaN read twice is the same
// reading, though it compares unequal to itself.
bool Same(const QVariant& a, const QVariant& b)
{
    const QMetaType type = a.metaType();
    if (type != b.metaType())
        return false;
    if (type == QMetaType::fromType<double>()) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    if (type == QMetaType::fromType<QDBusVariant>())
        return Same(a.value<QDBusVariant>().variant(), b.value<QDBusVariant>().variant());
    if (type == QMetaType::fromType<QVariantList>()) {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), Same);
    }
    if (type == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap x = a.toMap();
        const QVariantMap y = b.toMap();
        return x.keys() == y.keys() && std::equal(x.begin(), x.end(), y.begin(), Same);
    }
    return a == b;
}

qsizetype Utf8(const QVariant& value)
{
    return value.toString().toUtf8().size();
}

// What the checks let through stays within what DNS-SD carries.
void RequireWithinTheContract(const char* kinds, const QVariantList& arguments)
{
    for (int i = 0; kinds[i] != '\0'; ++i) {
        const QVariant& value = arguments.value(i);
        switch (kinds[i]) {
        case 'T': {
            const QString type = value.toString();
            Require(type.startsWith(QLatin1Char('_')) &&
                        (type.endsWith(QLatin1String("._udp")) || type.endsWith(QLatin1String("._tcp"))) &&
                        Utf8(value) <= kMaxLabelBytes + 5,
                    "a service type taken is \"_name._udp\" or \"_name._tcp\"");
            break;
        }
        case 'N':
            Require(Utf8(value) <= kMaxLabelBytes, "an instance name taken is one label");
            break;
        case 'L':
            Require(Utf8(value) <= kMaxLocationBytes, "a location taken fits");
            break;
        case 'P':
            Require(value.toUInt() <= kMaxPingTimeoutMs, "a ping's time-out taken is bounded");
            break;
        case 'I':
            Require(Utf8(value) <= kMaxTxtItemBytes, "a TXT item taken fits");
            break;
        case 'X': {
            const TxtPairs pairs = value.value<TxtPairs>();
            Require(pairs.size() <= kMaxProperties, "no more properties than an announcement takes");
            qsizetype total = 0;
            for (const auto& [key, bytes] : pairs)
                total += 1 + key.toUtf8().size() + 1 + bytes.size();
            Require(total <= kMaxTxtBytes, "the properties fit in a TXT record");
            break;
        }
        default:
            break;
        }
    }
}

int OnMessage(sd_bus_message* message, void*, sd_bus_error*)
{
    if (sd_bus_message_is_method_call(message, nullptr, nullptr) <= 0)
        return 0;
    CBusMessage call = CBusMessage::FromReceived(message);
    const QByteArray signature = call.signature().toUtf8();
    const QString why = call.ReadArguments();
    if (!why.isEmpty()) {
        Require(call.arguments().isEmpty(), "a refused call keeps no arguments");
        return 1;
    }
    const QVariantList arguments = call.arguments();
    Require(arguments.size() == CompleteTypes(signature.constData()), "one value per complete type");
    Held held;
    for (const QVariant& argument : arguments)
        Count(argument, held);
    Require(held.values <= kMaxReceivedItems, "no more values than a call may carry");
    Require(held.bytes <= kMaxReceivedStringBytes, "no more text than a call may carry");
    // Read again from the start, the same values.
    Require(call.ReadArguments().isEmpty() && Same(QVariant(call.arguments()), QVariant(arguments)),
            "a call reads the same twice");
    for (const Checked& checked : kChecked) {
        if (signature == checked.signature && CheckArguments(checked.kinds, arguments).isEmpty())
            RequireWithinTheContract(checked.kinds, arguments);
    }
    return 1;
}

// The client's side of the handshake as the library's own client sends it:
// the server takes the user from the socket.
const std::string kHandshake = std::string(1, '\0') + "AUTH EXTERNAL\r\nDATA\r\nBEGIN\r\n";

// Inputs longer than this are not tried: a socket's buffer takes the rest
// in one write.
constexpr std::size_t kMaxInput = 128 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxInput)
        return 0;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        std::abort();
    const int room = 1024 * 1024;
    ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    std::string bytes = kHandshake;
    bytes.append(reinterpret_cast<const char*>(data), size);
    if (::send(fds[1], bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    ::shutdown(fds[1], SHUT_WR);

    sd_bus* bus = nullptr;
    const sd_id128_t id = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    if (sd_bus_new(&bus) < 0 || sd_bus_set_fd(bus, fds[0], fds[0]) < 0 || sd_bus_set_server(bus, 1, id) < 0 ||
        sd_bus_add_filter(bus, nullptr, &OnMessage, nullptr) < 0 || sd_bus_start(bus) < 0)
        std::abort();
    // Every byte is there: the library reads until it has taken them all or
    // given up on them.
    for (int round = 0; round < 100000; ++round) {
        sd_bus_message* unhandled = nullptr;
        const int result = sd_bus_process(bus, &unhandled);
        sd_bus_message_unref(unhandled);
        if (result <= 0)
            break;
    }
    sd_bus_close_unref(bus);
    ::close(fds[1]);
    return 0;
}
