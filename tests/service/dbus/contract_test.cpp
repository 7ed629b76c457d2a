// The bus contract over the fake route: named errors, replies with only
// their results, browses as objects of their own with their signals, and
// devices and settings as properties.
#include "tests/service/dbus/bus_service_fixture.h"

#include "tests/service/support/wait.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <net/if.h>

using namespace qrntest;
using namespace std::chrono_literals;

namespace {

const QString kPath = QStringLiteral("/org/quarn/Discovery2");
const QString kInterface = QStringLiteral("org.quarn.Discovery2");
const QString kBrowser = QStringLiteral("org.quarn.Discovery2.Browser");
const QString kDeviceInterface = QStringLiteral("org.quarn.Discovery2.Device");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Put before the short names in the tests to form the full error name, as in
// "org.quarn.Discovery2.Error.NotFound".
const QString kError = QStringLiteral("org.quarn.Discovery2.Error.");
// The type and the name are path elements in which a byte other than a letter or digit becomes "_"
// and its two hex digits: "_quarn-0E._udp" turns into "_5fquarn_2d0E_2e_5fudp" ("_" is 5f, "-" is
// 2d, "." is 2e).
const QString kDevicePath = QStringLiteral("/org/quarn/Discovery2/device/_5fquarn_2d0E_2e_5fudp/dev");
const QString kUnitsPath = QStringLiteral("/org/quarn/Discovery2/units");
const QString kUnits = QStringLiteral("org.quarn.Discovery2.Units");
// Event codes handed to Browse: this one makes a location of a device appear, the next one makes
// it go.
constexpr int kBrowseNew = 0;
constexpr int kBrowseRemove = 1;

// Drives the service from separate client processes and, where exact types or error texts matter,
// through busctl. A client process holds one target object and interface at a time, so tests aim
// it with Target before calls and aim it back afterwards. The Browse and Answer calls play the
// network's part.
class ContractTest : public BusServiceTest {
protected:
    // The caller owns the client: destroying it closes its input and ends the process, and so also
    // ends its time on the bus. Tests that need its browses to last must keep the pointer.
    std::unique_ptr<CClientProcess> Client(const QString& path = kPath, const QString& interface = kInterface)
    {
        auto client = NewClient();
        Target(*client, path, interface);
        return client;
    }
    static void Target(CClientProcess& client, const QString& path, const QString& interface)
    {
        // A command answered by "done" alone comes back from Await as an empty list, so any reply
        // or error line fails here. The target holds for all later calls until it is set again.
        EXPECT_EQ(client.Command(QStringLiteral("target %1 %2").arg(path, interface)), QStringList{});
    }
    // Hears every browse's signals and the property changes of the service
    // and of the device "dev".
    static void Listen(CClientProcess& client)
    {
        // A browse's path is not known before it is made, so its signals are asked for on any
        // path. Call this before AddServiceType, or the first AllForNow may be missed.
        client.Command(QStringLiteral("listen-at any %1 DeviceAdded DeviceChanged DeviceRemoved AllForNow").arg(kBrowser));
        // Property changes are heard from these two paths alone. Those of another device, such as
        // "later", do not add to the counts given to WaitForSignals.
        for (const QString& path : {kPath, kDevicePath})
            client.Command(QStringLiteral("listen-at %1 %2 PropertiesChanged").arg(path, kProperties));
    }
    // A new browse's path.
    static QString AddServiceType(CClientProcess& client, const QString& type = kType)
    {
        // The client must be aimed at the service's own object. A failed call is reported without
        // stopping the test, and the path returned is then empty, since an error line has only
        // three parts.
        const QStringList reply = client.Call("AddServiceType", "s", {type});
        EXPECT_EQ(reply.mid(0, 3), (QStringList{"reply", "AddServiceType", "o"}));
        return reply.value(3);
    }
    // busctl's own call: {"type", "data"}, or the error text.
    QJsonObject BusctlCall(const QStringList& arguments, QString* error = nullptr)
    {
        return BusctlCallAt(kPath, kInterface, arguments, error);
    }
    // Returns an empty object both when the call fails and when the reply has no values, because
    // busctl prints nothing for the latter. A caller that must tell them apart needs the exit
    // status or the text in error.
    QJsonObject BusctlCallAt(const QString& path, const QString& interface, const QStringList& arguments,
                             QString* error = nullptr)
    {
        QString output;
        // The "--" ends busctl's options, so that arguments such as "-1" or "-7.25" are passed on
        // as values.
        const int status = m_bus.Busctl(QStringList{"--json=short", "--", "call", kServiceName, path, interface} +
                                            arguments,
                                        &output);
        // Set on success too, when it holds the JSON instead of a message.
        if (error)
            *error = output;
        return status == 0 ? QJsonDocument::fromJson(output.toUtf8()).object() : QJsonObject();
    }
};

TEST_F(ContractTest, TheIntrospectionIsTheDescription)
{
    QFile file(QStringLiteral(QRN_SOURCE_DIR "/service/dbus/org.quarn.Discovery2.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString description = QString::fromUtf8(file.readAll());
    // "interface member kind signature" for each member of the description's interface.
    const auto membersOf = [](const QString& xml, const QString& wanted) {
        // An entry is the kind, the name and then the argument types in order: a method GetDevice
        // that takes two strings and returns an object path becomes "method GetDevice s s o".
        // Argument names and directions are left out, and so are the types of properties. The
        // lists are compared in order, so the members must also come in the same sequence.
        QStringList members;
        QXmlStreamReader reader(xml);
        QString interface;
        while (!reader.atEnd()) {
            // Only start tags carry the attributes read below. The interface name is not cleared
            // at its end tag but replaced by the next interface's, which is enough because members
            // stand inside an interface.
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QString element = reader.name().toString();
            if (element == "interface")
                interface = reader.attributes().value("name").toString();
            else if (interface == wanted && (element == "method" || element == "signal" || element == "property"))
                members << element + " " + reader.attributes().value("name").toString();
            else if (interface == wanted && element == "arg")
                members.back() += " " + reader.attributes().value("type").toString();
        }
        EXPECT_FALSE(reader.hasError());
        return members;
    };
    const auto client = Client();
    // A browse and a device have to exist before their objects can be introspected, so both are
    // made first.
    const QString browse = AddServiceType(*client);
    Browse(kBrowseNew, "dev", 12, 0);
    ASSERT_TRUE(WaitUntil([&] { return client->Call("GetDevice", "ss", {kType, "dev"}).value(0) == "reply"; }));
    for (const auto& [path, interface] : {std::pair{kPath, kInterface}, std::pair{browse, kBrowser},
                                          std::pair{kDevicePath, kDeviceInterface}, std::pair{kUnitsPath, kUnits}}) {
        QString introspected;
        ASSERT_EQ(m_bus.Busctl({"introspect", "--xml-interface", kServiceName, path}, &introspected), 0);
        const QStringList expected = membersOf(description, interface);
        // A misspelt interface name would give two empty lists, which compare as equal.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(membersOf(introspected, interface), expected) << path.toStdString();
    }
}

TEST_F(ContractTest, EveryFailureIsANamedErrorWithAMessage)
{
    // One call and the short name of the error it must give; the loop adds the target and the full
    // error name.
    struct Case {
        QString path; // empty: the service
        QString interface;
        QString member;
        QString signature;
        QStringList arguments;
        QString error;
    };
    const auto client = Client();
    // The type is browsed but no device is ever announced, so kDevicePath is well formed and yet
    // names nothing.
    const QString browse = AddServiceType(*client);
    // The rows also fix which check comes first: GetAddresses on the absent device gives NotFound,
    // but with an argument it does not take it gives InvalidArgs. Likewise Ping refuses 10001 as
    // an argument, while 10 is accepted and ends in Timeout because nobody answers.
    const std::vector<Case> cases = {
        {{}, kInterface, "GetDevice", "ss", {kType, "nobody"}, "NotFound"},
        {{}, kInterface, "AddServiceType", "s", {"not-a-type"}, "InvalidArgs"},
        {{}, kInterface, "AddServiceType", "i", {"42"}, "InvalidArgs"},
        {{}, kInterface, "Ping", "ssu", {kType, "dev", "10001"}, "InvalidArgs"},
        {{}, kInterface, "Ping", "ssu", {kType, "nobody", "10"}, "Timeout"},
        {{}, kInterface, "SetAnnounceProperties", "", {}, "InvalidArgs"},
        {{}, kInterface, "FindDevices", "s", {"ser"}, "InvalidArgs"},
        {{}, kInterface, "FindDevices", "ss", {QString(256, 'k'), "1"}, "InvalidArgs"},
        {{}, kInterface, "FindDevices", "ss", {"ser", QString(256, '1')}, "InvalidArgs"},
        {{}, kProperties, "Get", "ss", {kInterface, "Nothing"}, "NotFound"},
        {{}, kProperties, "Set", "ssv", {kInterface, "QCBEnabled", "b:true"}, "AccessDenied"},
        {{}, kProperties, "Set", "ssv", {kInterface, "QCBBitrate", "s:fast"}, "InvalidArgs"},
        {"/org/quarn/Discovery2/browse/999", kBrowser, "Free", "", {}, "NotFound"},
        {kDevicePath, kProperties, "GetAll", "s", {kDeviceInterface}, "NotFound"},
        {kDevicePath, kDeviceInterface, "GetAddresses", "", {}, "NotFound"},
        {kDevicePath, kDeviceInterface, "GetAddresses", "s", {"x"}, "InvalidArgs"},
        {kUnitsPath, kUnits, "GetQuantity", "s", {"Furlongs"}, "NotFound"},
        // Names are exact, letter case too.
        {kUnitsPath, kUnits, "GetQuantity", "s", {"length"}, "NotFound"},
        {kUnitsPath, kUnits, "GetUnit", "ss", {"Length", "furlong"}, "NotFound"},
        {kUnitsPath, kUnits, "ToBase", "ssd", {"Nothing", "m", "1"}, "NotFound"},
        {kUnitsPath, kUnits, "ToBase", "ssi", {"Length", "m", "1"}, "InvalidArgs"},
        {kUnitsPath, kUnits, "ListQuantities", "s", {"x"}, "InvalidArgs"},
        {kUnitsPath, kProperties, "Get", "ss", {kUnits, "Length"}, "NotFound"},
        // A member that takes nothing refuses any argument.
        {{}, kInterface, "ListDevices", "s", {"x"}, "InvalidArgs"},
        {{}, "org.freedesktop.DBus.Introspectable", "Introspect", "s", {"x"}, "InvalidArgs"},
        {{}, "org.freedesktop.DBus.Peer", "Ping", "s", {"x"}, "InvalidArgs"},
        {{}, "org.freedesktop.DBus.Peer", "GetMachineId", "u", {"1"}, "InvalidArgs"},
        {kDevicePath, "org.freedesktop.DBus.Peer", "Ping", "b", {"true"}, "InvalidArgs"},
        {browse, kBrowser, "Free", "s", {"x"}, "InvalidArgs"},
    };
    // All rows use the same connection, so a call that broke it would make the rows after it fail
    // as well.
    for (const Case& c : cases) {
        Target(*client, c.path.isEmpty() ? kPath : c.path, c.interface);
        EXPECT_EQ(client->Call(c.member, c.signature, c.arguments), (QStringList{"error", c.member, kError + c.error}))
            << c.member.toStdString() << " " << c.arguments.join(' ').toStdString();
    }
    // Without arguments they answer.
    Target(*client, kPath, "org.freedesktop.DBus.Peer");
    // The third part is the reply's signature: the line "reply Ping " splits into two words and an
    // empty one.
    EXPECT_EQ(client->Call("Ping"), (QStringList{"reply", "Ping", ""}));
    // The browse and the connection go on; another client cannot end the browse.
    const auto other = Client(browse, kBrowser);
    // The same answer as for browse 999, which was never made: a browse of another client looks
    // like no browse at all.
    EXPECT_EQ(other->Call("Free"), (QStringList{"error", "Free", kError + "NotFound"}));
    Target(*client, browse, kBrowser);
    // Succeeds only if the refused calls above, among them a Free with an argument, left the
    // browse in place.
    EXPECT_EQ(client->Call("Free"), (QStringList{"reply", "Free", ""}));
    // busctl shows the error's message.
    QString text;
    // The call fails, so the object is empty, and the message is in the text that busctl printed.
    EXPECT_TRUE(BusctlCall({"GetDevice", "ss", kType, "nobody"}, &text).isEmpty());
    EXPECT_TRUE(text.contains("No device nobody of type _quarn-0E._udp")) << text.toStdString();
}

TEST_F(ContractTest, RepliesCarryOnlyTheirResults)
{
    struct Case {
        QStringList arguments;
        QString type;
    };
    // Each busctl run is a connection of its own that ends with the call, so no row can count on a
    // browse or announcement made by an earlier one. Resolve and ResolveLocation are expected to
    // succeed for a device nobody has announced, and Revoke for a number this test was never
    // given.
    const std::vector<Case> cases = {
        {{"ListDevices"}, "a(ssso)"},
        {{"FindDevices", "ss", "ser", "1"}, "a(sssoa(sisbsq)a{say})"},
        {{"AddServiceType", "s", "_x._udp"}, "o"},
        {{"Resolve", "ss", "_x._udp", "dev"}, ""},
        {{"ResolveLocation", "sss", "_x._udp", "dev", "1:0"}, ""},
        {{"EnableQCBDiscovery", "b", "false"}, ""},
        {{"Announce", "ssqi", "_qt._udp", "inst", "4242", "-1"}, "u"},
        {{"Revoke", "u", "77"}, ""},
    };
    for (const Case& c : cases) {
        const QJsonObject reply = BusctlCall(c.arguments);
        if (c.type.isEmpty()) {
            // busctl prints nothing for an empty reply.
            QString output;
            // The empty object from BusctlCall could also mean a failure, so the call is made a
            // second time for its exit status and its plain output.
            EXPECT_EQ(m_bus.Busctl(QStringList{"--", "call", kServiceName, kPath, kInterface} + c.arguments, &output), 0)
                << c.arguments.join(' ').toStdString() << output.toStdString();
            EXPECT_EQ(output.trimmed(), "") << c.arguments.join(' ').toStdString();
        } else {
            EXPECT_EQ(reply["type"].toString(), c.type) << c.arguments.join(' ').toStdString();
        }
    }
    // The "data" array holds the reply's values in order. A failed call has no such array and
    // converts to 0, so it does not pass either.
    EXPECT_GT(BusctlCall({"Announce", "ssqi", "_qt._udp", "inst", "4242", "-1"})["data"].toArray()[0].toInt(), 0);
}

TEST_F(ContractTest, ABrowseSignalsItsDevicesToItsClientOnly)
{
    const auto client = Client();
    const auto bystander = Client();
    Listen(*client);
    Listen(*bystander);
    const QString browse = AddServiceType(*client);
    // No device is known yet, so the new browse has nothing to tell before AllForNow.
    ASSERT_TRUE(client->WaitForSignals(1));
    EXPECT_EQ(client->TakeSignals(), QStringList{"AllForNow"});
    // A signal carries the device's fields as they are when it goes: each
    // step is heard before the next one is made.
    Browse(kBrowseNew, "dev", 12, 0);
    // One new location brings three signals: DeviceAdded, DeviceChanged and the device's
    // PropertiesChanged.
    ASSERT_TRUE(client->WaitForSignals(3));
    // A location reads key, interface index, a text that is empty here, whether it is resolved,
    // address and port. The key "12:0" joins the interface index 12 and the family 0.
    const QString addresses = "[(12:0,12,,false,,0)]";
    const QString resolved = "[(12:0,12,,true,192.0.2.12,5000)]";
    QStringList heard = client->TakeSignals();
    // Stops the test on a different count, because the checks below index into the list.
    ASSERT_EQ(heard.size(), 3) << heard.join('\n').toStdString();
    EXPECT_EQ(heard[0].toStdString(), ("DeviceAdded " + kDevicePath + " _quarn-0E._udp dev local").toStdString());
    EXPECT_EQ(heard[1].toStdString(),
              ("DeviceChanged " + kDevicePath + " _quarn-0E._udp dev local " + addresses + " {}").toStdString());
    EXPECT_TRUE(heard[2].startsWith("PropertiesChanged " + kDeviceInterface)) << heard[2].toStdString();
    // Resolves the location: the flag turns true and the address and port are filled in. The TXT
    // items were given as serial, flag but are expected sorted by key, and the item without a
    // value shows as "flag=".
    ASSERT_TRUE(Answer("dev", 12, 0, 5000, {"serial=123", "flag"}));
    ASSERT_TRUE(client->WaitForSignals(2));
    heard = client->TakeSignals();
    ASSERT_EQ(heard.size(), 2) << heard.join('\n').toStdString();
    EXPECT_EQ(heard[0].toStdString(), ("DeviceChanged " + kDevicePath + " _quarn-0E._udp dev local " + resolved +
                                       " {flag=,serial=123}")
                                          .toStdString());
    EXPECT_TRUE(heard[1].contains("Host=192.0.2.12")) << heard[1].toStdString();
    // The device's properties say the same.
    Target(*client, kDevicePath, kProperties);
    EXPECT_EQ(client->Call("Get", "ss", {kDeviceInterface, "Host"}), (QStringList{"reply", "Get", "v", "192.0.2.12"}));
    EXPECT_EQ(client->Call("Get", "ss", {kDeviceInterface, "Port"}), (QStringList{"reply", "Get", "v", "5000"}));
    EXPECT_EQ(client->Call("Get", "ss", {kDeviceInterface, "Txt"}), (QStringList{"reply", "Get", "v", "{flag=,serial=123}"}));
    EXPECT_EQ(client->Call("Get", "ss", {kDeviceInterface, "Addresses"}), (QStringList{"reply", "Get", "v", resolved}));
    Browse(kBrowseRemove, "dev", 12, 0);
    // Looks for one particular signal instead of a count, since other signals may come with the
    // removal. Signals keeps what it has heard, so polling loses nothing. DeviceRemoved carries
    // path, type and name, without the domain "local".
    ASSERT_TRUE(WaitUntil([&] {
        return client->Signals().contains("DeviceRemoved " + kDevicePath + " _quarn-0E._udp dev");
    })) << client->Signals().join('\n').toStdString();
    // The bystander without a browse heard only the property changes, which are everyone's.
    for (const QString& signal : bystander->TakeSignals())
        EXPECT_TRUE(signal.startsWith("PropertiesChanged")) << signal.toStdString();
    // A browse that begins later is told the devices known, then AllForNow.
    Browse(kBrowseNew, "later", 3, 0);
    client->TakeSignals();
    ASSERT_TRUE(WaitUntil([&] { return client->Signals().filter("DeviceAdded").size() == 1; }));
    client->TakeSignals();
    Target(*client, kPath, kInterface);
    const QString second = AddServiceType(*client);
    // The same type browsed again by the same client is still an object of its own.
    EXPECT_NE(second, browse);
    ASSERT_TRUE(client->WaitForSignals(2));
    // Signals are heard from any browse's path, so exactly two also show that the first browse is
    // not told of the device a second time. The removed "dev" is not among the devices known.
    EXPECT_EQ(client->TakeSignals(),
              (QStringList{"DeviceAdded /org/quarn/Discovery2/device/_5fquarn_2d0E_2e_5fudp/later _quarn-0E._udp later local",
                           "AllForNow"}));
}

TEST_F(ContractTest, ABrowseFromNowLeavesOutTheDevicesKnownAndTellsWhatBecomesOfThem)
{
    // Its browse makes "dev" known to the service before the client under test begins its own.
    const auto keeper = Client();
    AddServiceType(*keeper);
    Browse(kBrowseNew, "dev", 12, 0);
    ASSERT_TRUE(WaitUntil([&] { return keeper->Call("GetDevice", "ss", {kType, "dev"}).value(0) == "reply"; }));
    const auto client = Client();
    // Not Listen: property changes are left out so that they cannot disturb the count of one
    // below.
    client->Command(QStringLiteral("listen-at any %1 DeviceAdded DeviceChanged DeviceRemoved AllForNow").arg(kBrowser));
    const QStringList reply = client->Call("AddServiceTypeFromNow", "s", {kType});
    ASSERT_EQ(reply.mid(0, 3), (QStringList{"reply", "AddServiceTypeFromNow", "o"}));
    // An ordinary browse would have told "dev" first; here AllForNow comes alone.
    ASSERT_TRUE(client->WaitForSignals(1));
    EXPECT_EQ(client->TakeSignals(), QStringList{"AllForNow"});
    // The device known is still listed and found.
    EXPECT_EQ(client->Call("GetDevice", "ss", {kType, "dev"}).value(0), "reply");
    // A device found later is told, and so is the going of the one known.
    Browse(kBrowseNew, "later", 3, 0);
    // Filtered by member, because the new device may bring other signals besides DeviceAdded.
    ASSERT_TRUE(WaitUntil([&] { return !client->Signals().filter("DeviceAdded").isEmpty(); }));
    EXPECT_EQ(client->Signals().filter("DeviceAdded"),
              QStringList{"DeviceAdded /org/quarn/Discovery2/device/_5fquarn_2d0E_2e_5fudp/later _quarn-0E._udp later local"});
    Browse(kBrowseRemove, "dev", 12, 0);
    ASSERT_TRUE(WaitUntil([&] { return client->Signals().contains("DeviceRemoved " + kDevicePath + " _quarn-0E._udp dev"); }))
        << client->Signals().join('\n').toStdString();
    // Freed as the other add's browse is.
    Target(*client, reply.value(3), kBrowser);
    EXPECT_EQ(client->Call("Free"), (QStringList{"reply", "Free", ""}));
}

TEST_F(ContractTest, FreeOrLeavingEndsABrowse)
{
    const auto client = Client();
    const auto other = Client();
    // Two clients share "_x._udp", and "_y._udp" belongs to the first client alone. That lets the
    // test tell the end of one browse from the end of browsing a type.
    const QString first = AddServiceType(*client, "_x._udp");
    const QString kept = AddServiceType(*other, "_x._udp");
    AddServiceType(*client, "_y._udp");
    EXPECT_TRUE(HasBrowser("_x._udp"));
    Target(*client, first, kBrowser);
    EXPECT_EQ(client->Call("Free"), (QStringList{"reply", "Free", ""}));
    // Another client's browse of the same type keeps the engine browsing.
    EXPECT_TRUE(HasBrowser("_x._udp"));
    // The target is still the browse just freed, so its path no longer leads to anything.
    EXPECT_EQ(client->Call("Free"), (QStringList{"error", "Free", kError + "NotFound"}));
    client->Kill();
    // Waited for, because the service learns from the bus that the client left. The effects of
    // Free are checked directly, as they must be in place when its reply arrives.
    EXPECT_TRUE(WaitUntil([&] { return !HasBrowser("_y._udp"); }));
    EXPECT_TRUE(HasBrowser("_x._udp"));
    Target(*other, kept, kBrowser);
    EXPECT_EQ(other->Call("Free"), (QStringList{"reply", "Free", ""}));
    // This was the last browse of the type, so now the engine stops browsing it.
    EXPECT_FALSE(HasBrowser("_x._udp"));
}

TEST_F(ContractTest, AClientBrowsesABoundedNumberOfServiceTypes)
{
    const auto client = Client();
    QString last;
    // Fills the bound with 64 different types, "_t0._udp" to "_t63._udp"; a refusal on the way
    // would be reported by AddServiceType.
    for (int i = 0; i < 64; ++i)
        last = AddServiceType(*client, QStringLiteral("_t%1._udp").arg(i));
    // The same type again is one more browse, not another type.
    AddServiceType(*client, "_t0._udp");
    // The 65th type. The name is well formed, so the error is Failed and not InvalidArgs.
    EXPECT_EQ(client->Call("AddServiceType", "s", {"_more._udp"}),
              (QStringList{"error", "AddServiceType", kError + "Failed"}));
    // The refused type must not have reached the engine.
    EXPECT_FALSE(HasBrowser("_more._udp"));
    // Another client has bounds of its own.
    EXPECT_FALSE(AddServiceType(*Client(), "_other._udp").isEmpty());
    // The last browse of a type makes room.
    Target(*client, last, kBrowser);
    EXPECT_EQ(client->Call("Free"), (QStringList{"reply", "Free", ""}));
    Target(*client, kPath, kInterface);
    AddServiceType(*client, "_more._udp");
    EXPECT_TRUE(HasBrowser("_more._udp"));
}

TEST_F(ContractTest, SettingsAreProperties)
{
    const auto client = Client(kPath, kProperties);
    const auto watcher = Client();
    Listen(*watcher);
    EXPECT_EQ(client->Call("Get", "ss", {kInterface, "QCBEnabled"}), (QStringList{"reply", "Get", "v", "false"}));
    // A variant is written as its type and value: "y:3" is a byte holding 3.
    EXPECT_EQ(client->Call("Set", "ssv", {kInterface, "QCBBitrate", "y:3"}), (QStringList{"reply", "Set", ""}));
    EXPECT_EQ(client->Call("Get", "ss", {kInterface, "QCBBitrate"}), (QStringList{"reply", "Get", "v", "3"}));
    ASSERT_TRUE(watcher->WaitForSignals(1));
    // The parts are the interface, the properties changed with their new values, and the names of
    // those invalidated, of which there are none.
    EXPECT_EQ(watcher->TakeSignals(), QStringList{"PropertiesChanged org.quarn.Discovery2 {QCBBitrate=3} []"});
    Target(*client, kPath, kInterface);
    EXPECT_EQ(client->Call("EnableQCBDiscovery", "b", {"true"}), (QStringList{"reply", "EnableQCBDiscovery", ""}));
    EXPECT_EQ(RunningManagers(), 1);
    ASSERT_TRUE(watcher->WaitForSignals(1));
    EXPECT_EQ(watcher->TakeSignals(), QStringList{"PropertiesChanged org.quarn.Discovery2 {QCBEnabled=true} []"});
    // While it runs only the bitrate in use is accepted.
    Target(*client, kPath, kProperties);
    // The value is a valid byte, so the refusal is Failed, unlike the InvalidArgs for a text in
    // this place.
    EXPECT_EQ(client->Call("Set", "ssv", {kInterface, "QCBBitrate", "y:4"}),
              (QStringList{"error", "Set", kError + "Failed"}));
    // A browse's auto-resolve.
    Target(*client, kPath, kInterface);
    const QString browse = AddServiceType(*client);
    Target(*client, browse, kProperties);
    // Two properties in all, printed in key order, and a new browse starts with AutoResolve on.
    EXPECT_EQ(client->Call("GetAll", "s", {kBrowser}),
              (QStringList{"reply", "GetAll", "a{sv}", "{AutoResolve=true,ServiceType=_quarn-0E._udp}"}));
    EXPECT_EQ(client->Call("Set", "ssv", {kBrowser, "AutoResolve", "b:false"}), (QStringList{"reply", "Set", ""}));
    EXPECT_EQ(client->Call("Get", "ss", {kBrowser, "AutoResolve"}), (QStringList{"reply", "Get", "v", "false"}));
    // The client's enable goes when it leaves, and the watchers hear it.
    client->Kill();
    // The killed client never gave its enable back, so the manager can stop only because the
    // service noticed that its owner had gone.
    EXPECT_TRUE(WaitUntil([&] { return RunningManagers() == 0; }));
    ASSERT_TRUE(watcher->WaitForSignals(1));
    // Exactly one signal since the enable: the refused bitrate was not announced as a change.
    EXPECT_EQ(watcher->TakeSignals(), QStringList{"PropertiesChanged org.quarn.Discovery2 {QCBEnabled=false} []"});
}

TEST_F(ContractTest, ADeviceGivesEachLocationWithItsTxtAndItsInterface)
{
    // A real interface is needed here, since its metric and properties are read below. An index of
    // 0 means that there is no interface "lo".
    const int loopback = int(if_nametoindex("lo"));
    ASSERT_GT(loopback, 0);
    const auto client = Client();
    AddServiceType(*client);
    Browse(kBrowseNew, "dev", loopback, 0);
    // Stands for an interface the machine does not have; the checks on the second location depend
    // on that index being unused.
    Browse(kBrowseNew, "dev", 9999, 1);
    ASSERT_TRUE(WaitUntil([&] { return client->Call("GetDevice", "ss", {kType, "dev"}).value(0) == "reply"; }));
    ASSERT_TRUE(Answer("dev", loopback, 0, 5000, {"serial=1"}));
    ASSERT_TRUE(Answer("dev", 9999, 1, 5001, {"serial=2", "flag"}));
    QJsonArray locations;
    // Asks again until the second location is resolved. The size is tested first, so the index is
    // valid, and the last answer stays in locations for the checks below.
    ASSERT_TRUE(WaitUntil([&] {
        locations = BusctlCallAt(kDevicePath, kDeviceInterface, {"GetAddresses"})["data"].toArray()[0].toArray();
        return locations.size() == 2 && locations[1].toArray()[3].toBool();
    })) << QJsonDocument(locations).toJson().toStdString();
    // The indexes used below follow this signature: 0 key, 1 interface index, 3 resolved, 4
    // address, 5 port, 6 TXT, 7 metric and 8 the interface's properties.
    EXPECT_EQ(BusctlCallAt(kDevicePath, kDeviceInterface, {"GetAddresses"})["type"].toString(), "a(sisbsqa{say}ua{ss})");
    // In key order: the loopback's IPv4 location, then the other's IPv6 one,
    // each with its own TXT.
    const QJsonArray first = locations[0].toArray();
    const QJsonArray second = locations[1].toArray();
    EXPECT_EQ(first[0].toString(), QStringLiteral("%1:0").arg(loopback));
    EXPECT_EQ(first[4].toString(), QStringLiteral("192.0.2.%1").arg(loopback));
    EXPECT_EQ(first[5].toInt(), 5000);
    // TXT values are byte arrays, so the text "1" arrives as the number 49 and, further down, "2"
    // as 50.
    EXPECT_EQ(first[6].toObject()["serial"].toArray(), (QJsonArray{49}));
    EXPECT_EQ(second[0].toString(), "9999:1");
    EXPECT_EQ(second[5].toInt(), 5001);
    EXPECT_EQ(second[6].toObject().keys(), (QStringList{"flag", "serial"}));
    EXPECT_EQ(second[6].toObject()["serial"].toArray(), (QJsonArray{50}));
    // The loopback interface is known: its metric and its properties; the
    // unknown interface has only its location and family.
    EXPECT_EQ(first[7].toInt(), 1000);
    const QJsonObject properties = first[8].toObject();
    EXPECT_EQ(properties["loc"].toString(), first[0].toString());
    // The family in the properties is not the one in the key: 0 gives "2" and 1 gives "23". The
    // latter is not Linux's AF_INET6, which is 10, so the constant cannot take its place here.
    EXPECT_EQ(properties["family"].toString(), "2");
    EXPECT_EQ(properties["name"].toString(), "lo");
    EXPECT_EQ(properties["type"].toString(), "loopback");
    EXPECT_EQ(properties["metric"].toString(), "1000");
    // The MTU and MAC depend on the machine, so their values are not compared; for the MAC it is
    // enough that the entry is there.
    EXPECT_FALSE(properties["MTU"].toString().isEmpty());
    EXPECT_TRUE(properties.contains("MAC"));
    EXPECT_EQ(second[7].toInt(), 0);
    EXPECT_EQ(second[8].toObject().keys(), (QStringList{"family", "loc"}));
    EXPECT_EQ(second[8].toObject()["family"].toString(), "23");
    // The address property keeps its items as they were.
    EXPECT_EQ(BusctlCallAt(kDevicePath, kProperties, {"Get", "ss", kDeviceInterface, "Addresses"})["data"]
                  .toArray()[0]
                  .toObject()["type"]
                  .toString(),
              "a(sisbsq)");
}

// A lookup by a TXT item's value: the devices whose item has it or whose
// name ends in it, each as it is now, by name; none that only holds a part.
// Keys are compared without regard to case, and a key's first item counts.
TEST_F(ContractTest, FindDevicesAnswersTheDevicesWithAnItemsValueAsTheyAreNow)
{
    const auto client = Client();
    AddServiceType(*client);
    for (const auto& [name, interface] : std::vector<std::pair<QString, int>>{
             {"dev", 12}, {"0E:123", 13}, {"KVR-77", 14}, {"other", 15}, {"KVR-9123", 16}})
        Browse(kBrowseNew, name, interface, 0);
    ASSERT_TRUE(WaitUntil([&] { return client->Call("GetDevice", "ss", {kType, "other"}).value(0) == "reply"; }));
    // Here the value 123 is in a TXT item, while "0E:123" is never answered and can be found by
    // its name alone.
    ASSERT_TRUE(Answer("dev", 12, 0, 5000, {"ser=123", "hw=0E"}));
    // The two keys differ only in case and so count as one. The first item wins: 456 finds the
    // device, 789 does not, and the reply shows "Ser" as it was first written.
    ASSERT_TRUE(Answer("KVR-9123", 16, 0, 5002, {"Ser=456", "SER=789"}));
    ASSERT_TRUE(Answer("other", 15, 0, 5001, {"ser=1234"}));
    // Cuts off "dev" and keeps the slash, ready for another device's escaped name, such as
    // "0E_3a123" for "0E:123".
    const QString path = kDevicePath.chopped(3);
    const QString dev = "(_quarn-0E._udp,dev,local," + kDevicePath + ",[(12:0,12,,true,192.0.2.12,5000)],{hw=0E,ser=123})";
    const QString named = "(_quarn-0E._udp,0E:123,local," + path + "0E_3a123,[(13:0,13,,false,,0)],{})";
    const QString other = "(_quarn-0E._udp,other,local," + path + "other,[(15:0,15,,true,192.0.2.15,5001)],{ser=%1})";
    const QString cased =
        "[(_quarn-0E._udp,KVR-9123,local," + path + "KVR_2d9123,[(16:0,16,,true,192.0.2.16,5002)],{Ser=456})]";
    // Drops the words "reply", the member and the signature, and joins the value again. An error
    // has just three parts and gives an empty text, which differs from the "[]" of a search
    // without a match.
    const auto found = [&](const QString& key, const QString& value) {
        return client->Call("FindDevices", "ss", {key, value}).mid(3).join(' ');
    };
    // Waits for the answer made last, so that the table starts with the earlier ones taken in as
    // well.
    ASSERT_TRUE(WaitUntil([&] { return found("ser", "1234") == "[" + other.arg(1234) + "]"; })) << found("ser", "1234").toStdString();
    struct Case {
        QString key, value, devices;
    };
    // The name "KVR-9123" ends in the digits 123 too, yet it is missing from the row for 123: the
    // names that do match, "0E:123" and "KVR-77", have a ":" or "-" right before the value.
    // Results are in name order, so "0E:123" comes before "dev". Values are compared with case, as
    // "0e" finds nothing where "0E" does, and an empty value matches no device instead of all of
    // them.
    const std::vector<Case> cases = {
        {"ser", "123", "[" + named + "," + dev + "]"},
        {"hw", "0E", "[" + dev + "]"},
        {"ser", "77", "[(_quarn-0E._udp,KVR-77,local," + path + "KVR_2d77,[(14:0,14,,false,,0)],{})]"},
        {"ser", "12", "[]"},
        {"ser", "", "[]"},
        {"hw", "0e", "[]"},
        {"HW", "0E", "[" + dev + "]"},
        {"ser", "456", cased},
        {"SER", "456", cased},
        {"sEr", "789", "[]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found(c.key, c.value).toStdString(), c.devices.toStdString()) << c.key.toStdString() << "=" << c.value.toStdString();
    // An item that changes, and a device that goes.
    ASSERT_TRUE(Answer("other", 15, 0, 5001, {"ser=999"}));
    // The new value finds the device, and the next check shows that the old one no longer does.
    ASSERT_TRUE(WaitUntil([&] { return found("ser", "999") == "[" + other.arg(999) + "]"; })) << found("ser", "999").toStdString();
    EXPECT_EQ(found("ser", "1234").toStdString(), "[]");
    Browse(kBrowseRemove, "dev", 12, 0);
    // Both had matched 123, "dev" by its item and the other by its name; only the device that went
    // disappears from the result.
    ASSERT_TRUE(WaitUntil([&] { return found("ser", "123") == "[" + named + "]"; })) << found("ser", "123").toStdString();
}

TEST_F(ContractTest, TheUnitsObjectListsDescribesAndConverts)
{
    // Gives the reply's values as an array. A failed call gives an empty array, which does not
    // equal any of the lists expected.
    const auto units = [&](const QStringList& arguments) {
        return BusctlCallAt(kUnitsPath, kUnits, arguments)["data"].toArray();
    };
    // Doubly nested: the reply has one value, which is itself a list. GetQuantity in the next
    // check has three values, of which the last is a list.
    EXPECT_EQ(units({"ListQuantities"}), (QJsonArray{QJsonArray{"Length", "Temperature"}}));
    EXPECT_EQ(units({"GetQuantity", "s", "Length"}), (QJsonArray{"Distance", "m", QJsonArray{"km", "m"}}));
    EXPECT_EQ(units({"GetUnit", "ss", "Temperature", "degC"}), (QJsonArray{"Celsius", QString::fromUtf8("\u00b0C")}));
    // A symbol not given is the unit's name.
    EXPECT_EQ(units({"GetUnit", "ss", "Length", "km"}), (QJsonArray{"Kilometre", "km"}));
    struct Case {
        QString member;
        QString quantity;
        QString unit;
        QString value;
        double expected;
    };
    // The base units are m and, for temperature, one where 20 degC is 293.15, so the conversion
    // adds an offset of 273.15 and not just a factor. Converting m to the base leaves -7.25 as it
    // is. Values are texts because they go on busctl's command line.
    const std::vector<Case> cases = {
        {"ToBase", "Length", "km", "2.5", 2500},
        {"FromBase", "Length", "km", "2500", 2.5},
        {"ToBase", "Temperature", "degC", "20", 293.15},
        {"FromBase", "Temperature", "degC", "273.15", 0},
        {"ToBase", "Length", "m", "-7.25", -7.25},
    };
    for (const Case& c : cases) {
        const QJsonObject reply = BusctlCallAt(kUnitsPath, kUnits, {c.member, "ssd", c.quantity, c.unit, c.value});
        EXPECT_EQ(reply["type"].toString(), "d") << c.member.toStdString() << " " << c.value.toStdString();
        // Compared with a small tolerance, since sums such as 20 + 273.15 need not be exact in
        // floating point.
        EXPECT_NEAR(reply["data"].toArray()[0].toDouble(), c.expected, 1e-9)
            << c.member.toStdString() << " " << c.unit.toStdString() << " " << c.value.toStdString();
    }
    // The error names what is missing.
    QString text;
    EXPECT_TRUE(BusctlCallAt(kUnitsPath, kUnits, {"GetUnit", "ss", "Length", "furlong"}, &text).isEmpty());
    EXPECT_TRUE(text.contains("No unit furlong in Length")) << text.toStdString();
}

TEST_F(ContractTest, IntrospectionAnswersOnlyForObjectsThatExist)
{
    const auto client = Client();
    const auto leaving = Client();
    // Both browse the same type but have a path each, so one can vanish while the other stays.
    const QString browse = AddServiceType(*client);
    const QString left = AddServiceType(*leaving);
    Browse(kBrowseNew, "dev", 12, 0);
    ASSERT_TRUE(WaitUntil([&] { return client->Call("GetDevice", "ss", {kType, "dev"}).value(0) == "reply"; }));
    leaving->Kill();
    // Gone once the service has heard that its owner left; another
    // client's GetAll is refused either way.
    ASSERT_TRUE(WaitUntil([&] {
        // Introspect is asked because its error tells the cases apart: UnknownObject is the bus's
        // standard name for a path without an object, so it is compared without the service's own
        // prefix.
        Target(*client, left, "org.freedesktop.DBus.Introspectable");
        return client->Call("Introspect").value(2) == "org.freedesktop.DBus.Error.UnknownObject";
    }));
    // The device's path without its last element, which is the folder of its type.
    const QString typeFolder = kDevicePath.section('/', 0, -2);
    // busctl walks the tree from the root through every folder's child nodes.
    QString tree;
    ASSERT_EQ(m_bus.Busctl({"tree", "--list", kServiceName}, &tree), 0) << tree.toStdString();
    // Keeps the service's own paths and drops the folders above them, such as "/org".
    QStringList walked = tree.split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^" + kPath));
    walked.sort();
    // The folders that only lead to other objects are listed too. The path in left is not, because
    // its owner was killed. Both lists are sorted, so the order of the walk does not matter.
    QStringList expected{kPath, kPath + "/browse", browse, kPath + "/device", typeFolder, kDevicePath, kUnitsPath};
    expected.sort();
    EXPECT_EQ(walked.join(' ').toStdString(), expected.join(' ').toStdString());
    // Any other path is no object: unknown, a browse whose owner left, one
    // never made, a device or a type never seen.
    for (const QString& path : {kPath + "/nothing", left, kPath + "/browse/999", kPath + "/browse/x",
                                typeFolder + "/nobody", kPath + "/device/_5fnone_2e_5fudp",
                                kPath + "/device/_5fnone_2e_5fudp/dev", kUnitsPath + "/Length"}) {
        // The last path of the list shows that a quantity is data of the units object and has no
        // object below it.
        Target(*client, path, "org.freedesktop.DBus.Introspectable");
        EXPECT_EQ(client->Call("Introspect"),
                  (QStringList{"error", "Introspect", "org.freedesktop.DBus.Error.UnknownObject"}))
            << path.toStdString();
    }
    // A device that goes leaves no object behind.
    Browse(kBrowseRemove, "dev", 12, 0);
    // Polled, because the removal reaches the service separately from the client's calls.
    ASSERT_TRUE(WaitUntil([&] {
        Target(*client, kDevicePath, "org.freedesktop.DBus.Introspectable");
        return client->Call("Introspect").value(2) == "org.freedesktop.DBus.Error.UnknownObject";
    }));
    ASSERT_EQ(m_bus.Busctl({"tree", "--list", kServiceName}, &tree), 0) << tree.toStdString();
    // The slash at the end matters: the "device" folder itself may stay, but neither a type's
    // folder nor a device may be left below it.
    EXPECT_FALSE(tree.contains(kPath + "/device/")) << tree.toStdString();
}

} // namespace
