// What a call may carry: arguments beyond what DNS-SD can hold are refused
// before any work, with a bus error, and no call keeps another client
// waiting.
#include "tests/service/dbus/bus_service_fixture.h"

#include <cstdio>

using namespace qrntest;

namespace {

const QString kInvalidArgs = QStringLiteral("org.quarn.Discovery2.Error.InvalidArgs");
const QString kNotSupported = QStringLiteral("org.quarn.Discovery2.Error.NotSupported");
const QString kOkay = QStringLiteral("ok");

QString Repeated(const QString& text, int times)
{
    return text.repeated(times);
}

// The call's answer: "ok", or its error's name.
QString Outcome(const QStringList& reply)
{
    if (reply.value(0) == QLatin1String("error"))
        return reply.value(2);
    return reply.value(0) == QLatin1String("reply") ? kOkay : QStringLiteral("no answer");
}

TEST_F(BusServiceTest, ArgumentsBeyondDnsSdAreRefusedBeforeAnyWork)
{
    struct Case {
        const char* what;
        QString member;
        QString signature;
        QStringList arguments;
        QString outcome;
    };
    const QString ok = kOkay;
    const QString notFound = QStringLiteral("org.quarn.Discovery2.Error.NotFound");
    const QString label63 = "_" + Repeated("a", 62);
    const QString name63 = Repeated("é", 31) + "a";
    const std::vector<Case> cases = {
        {"a UDP type", "AddServiceType", "s", {"_quarn-0E._udp"}, ok},
        {"a TCP type", "AddServiceType", "s", {"_x._tcp"}, ok},
        {"a label of 63 bytes", "AddServiceType", "s", {label63 + "._udp"}, ok},
        {"a label of 64 bytes", "AddServiceType", "s", {label63 + "a._udp"}, kInvalidArgs},
        {"no underscore", "AddServiceType", "s", {"quarn._udp"}, kInvalidArgs},
        {"an underscore alone", "AddServiceType", "s", {"_._udp"}, kInvalidArgs},
        {"another protocol", "AddServiceType", "s", {"_x._sctp"}, kInvalidArgs},
        {"two labels", "AddServiceType", "s", {"_a._b._udp"}, kInvalidArgs},
        {"a domain after it", "AddServiceType", "s", {"_x._udp.local."}, kInvalidArgs},
        {"an empty type", "AddServiceType", "s", {""}, kInvalidArgs},
        {"a device's type", "GetDevice", "ss", {"x._udp", "dev"}, kInvalidArgs},
        {"a name of 63 bytes", "GetDevice", "ss", {"_x._udp", name63}, notFound},
        {"a name of 64 bytes", "GetDevice", "ss", {"_x._udp", name63 + "a"}, kInvalidArgs},
        {"a resolve's name", "Resolve", "ss", {"_x._udp", Repeated("n", 64)}, kInvalidArgs},
        {"a ping of 10 s", "Ping", "ssu", {"_x._udp", "dev", "10000"}, "org.quarn.Discovery2.Error.Timeout"},
        {"a longer ping", "Ping", "ssu", {"_x._udp", "dev", "10001"}, kInvalidArgs},
        {"a location of 64 bytes", "ResolveLocation", "sss", {"_x._udp", "dev", Repeated("1", 64)}, ok},
        {"a longer location", "ResolveLocation", "sss", {"_x._udp", "dev", Repeated("1", 65)}, kInvalidArgs},
        {"an announced name", "Announce", "ssqi", {"_qt._udp", Repeated("n", 64), "4242", "-1"}, kInvalidArgs},
        {"an announced type", "Announce", "ssqi", {"_qt", "inst", "4242", "-1"}, kInvalidArgs},
    };
    const auto client = NewClient();
    for (const Case& c : cases)
        EXPECT_EQ(Outcome(client->Call(c.member, c.signature, c.arguments)), c.outcome) << c.what;
    // Nothing refused reached the engine.
    EXPECT_FALSE(HasBrowser(label63 + "a._udp"));
    EXPECT_TRUE(HasBrowser(label63 + "._udp"));
}

TEST_F(BusServiceTest, AnnouncePropertiesAreBoundedAsATxtRecord)
{
    struct Case {
        const char* what;
        int count;
        int valueBytes;
        QString outcome;
    };
    // "k0=" and its value: 255 bytes at most; 8,900 bytes in all, with each
    // item's length byte; 256 items. Within them the service answers that
    // announcements carry no TXT data.
    const QString notImplemented = kNotSupported;
    const std::vector<Case> cases = {
        {"one item of 255 bytes", 1, 252, notImplemented},
        {"one item of 256 bytes", 1, 253, kInvalidArgs},
        {"256 items", 256, 1, notImplemented},
        {"257 items", 257, 1, kInvalidArgs},
        {"100,000 items", 100000, 1, kInvalidArgs},
        {"a record of 8,790 bytes", 40, 215, notImplemented},
        {"a record of 9,010 bytes", 41, 215, kInvalidArgs},
    };
    const auto client = NewClient();
    for (const Case& c : cases) {
        EXPECT_EQ(Outcome(client->Command(QStringLiteral("call-pairs %1 %2").arg(c.count).arg(c.valueBytes))),
                  c.outcome)
            << c.what;
    }
}

// The bound holds for a call as a whole: many arrays each within it, or a
// variant that carries them, are refused as one call, and a signature that
// does not fit its member is refused before anything is read.
TEST_F(BusServiceTest, NestedItemsAreBoundedOverTheWholeCall)
{
    const auto client = NewClient();
    struct Case {
        const char* what;
        QString path;
        QString interface;
        QString command;
    };
    const std::vector<Case> cases = {
        {"arrays to a member that takes none", kObjectPath, kServiceInterface, "call-nested ListDevices 4096 100"},
        {"arrays to a member that takes a string", kObjectPath, kServiceInterface, "call-nested AddServiceType 64 100"},
        {"a variant of 8 arrays of 1,000", kObjectPath, "org.freedesktop.DBus.Properties", "call-nested Set 8 1000"},
        {"a variant of 1,000 arrays of 8", kObjectPath, "org.freedesktop.DBus.Properties", "call-nested Set 1000 8"},
    };
    for (const Case& c : cases) {
        client->Command(QStringLiteral("target %1 %2").arg(c.path, c.interface));
        EXPECT_EQ(Outcome(client->Command(c.command)), kInvalidArgs) << c.what;
    }
    // Within the bound the value is read, and refused for its type.
    EXPECT_EQ(Outcome(client->Command("call-nested Set 2 2")), kInvalidArgs);
    client->Command(QStringLiteral("target %1 %2").arg(kObjectPath, kServiceInterface));
    EXPECT_EQ(Outcome(client->Call("ListDevices")), kOkay);
}

TEST_F(BusServiceTest, AHugeCallKeepsNoOtherClientWaiting)
{
    const auto hostile = NewClient();
    const auto reader = NewClient();
    ASSERT_EQ(reader->Outcome("ListDevices"), kOkay);
    // ListDevices every 100 ms for 3 s, while the other client's huge calls come.
    reader->Send("poll-devices 100 30");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Outcome(hostile->Command("call-pairs 100000 1")), kInvalidArgs);
        EXPECT_EQ(Outcome(hostile->Command("call-long AddServiceType 3000000")), kInvalidArgs);
    }
    const QStringList polled = reader->Await();
    ASSERT_EQ(polled.value(0), "slowest") << polled.join(' ').toStdString();
    std::printf("slowest ListDevices answer beside huge calls: %s ms (goal: 100 ms)\n", qPrintable(polled.value(1)));
    EXPECT_EQ(polled.value(2), "30");
    // Kept waiting means seconds: the bound tells that from a loaded machine.
    EXPECT_LT(polled.value(1).toInt(), 1000);
}

} // namespace
