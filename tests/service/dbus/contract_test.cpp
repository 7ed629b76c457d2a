// The bus contract: the object's introspection is the description file, and
// every member answers busctl with the description's types and its status.
#include "tests/service/dbus/bus_service_fixture.h"

#include <QFile>
#include <QXmlStreamReader>

#include <map>

using namespace qrntest;

namespace {

struct Member {
    QString kind; // "method" or "signal"
    QString name;
    QStringList arguments; // "name type direction"
    QString outputs;       // the signature of the out arguments
};

// The members of the org.quarn interfaces of an introspection text, in order,
// as "interface.member".
std::vector<std::pair<QString, Member>> MembersOf(const QString& xml)
{
    std::vector<std::pair<QString, Member>> members;
    QXmlStreamReader reader(xml);
    QString interface;
    Member* member = nullptr;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const auto attributes = reader.attributes();
        const QString element = reader.name().toString();
        if (element == "interface") {
            interface = attributes.value("name").toString();
            member = nullptr;
        } else if (interface.startsWith("org.quarn.") && (element == "method" || element == "signal")) {
            members.push_back({interface, {element, attributes.value("name").toString(), {}, {}}});
            member = &members.back().second;
        } else if (member && element == "arg") {
            const QString direction = attributes.value("direction").toString();
            member->arguments << attributes.value("name").toString() + " " + attributes.value("type").toString() +
                                     " " + direction;
            if (direction == "out")
                member->outputs += attributes.value("type").toString();
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return members;
}

QString Description()
{
    QFile file(QStringLiteral(QRN_SOURCE_DIR "/service/dbus/org.quarn.Discovery1.xml"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

TEST_F(BusServiceTest, TheIntrospectionIsTheDescription)
{
    QString introspected;
    ASSERT_EQ(m_bus.Busctl({"introspect", "--xml-interface", kServiceName, kObjectPath}, &introspected), 0)
        << introspected.toStdString();
    const auto expected = MembersOf(Description());
    const auto served = MembersOf(introspected);
    ASSERT_EQ(served.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const QString name = expected[i].first + "." + expected[i].second.name;
        EXPECT_EQ(served[i].first, expected[i].first) << name.toStdString();
        EXPECT_EQ(served[i].second.kind, expected[i].second.kind) << name.toStdString();
        EXPECT_EQ(served[i].second.name, expected[i].second.name) << name.toStdString();
        EXPECT_EQ(served[i].second.arguments, expected[i].second.arguments) << name.toStdString();
    }
    // busctl's own reading of it.
    QString table;
    ASSERT_EQ(m_bus.Busctl({"introspect", kServiceName, kObjectPath, "org.quarn.Discovery1.Service"}, &table), 0);
    const QRegularExpression row(R"(\.DeviceAddresses\s+method\s+ss\s+ia\(b\(nqayi\)s\(ssua\(ss\)\)\))");
    EXPECT_TRUE(table.contains(row)) << table.toStdString();
}

TEST_F(BusServiceTest, EveryMemberAnswersBusctlWithItsStatusAndTheDescriptionsTypes)
{
    struct Case {
        QStringList arguments;
        int status;
    };
    // Each call is busctl's own client, with the fake route's empty network.
    const std::map<QString, Case> cases = {
        {"Devices", {{}, kOk}},
        {"Device", {{"ss", "_x._udp", "dev"}, kFail}},
        {"AddServiceType", {{"s", "_x._udp"}, kOk}},
        {"RemoveServiceType", {{"s", "_x._udp"}, kOk}},
        {"Resolve", {{"ss", "_x._udp", "dev"}, kOk}},
        {"Ping", {{"ssu", "_x._udp", "dev", "10"}, kOk}},
        {"EnableQCBDiscovery", {{"i", "-1"}, kOk}},
        {"GetQCBBitrate", {{}, kOk}},
        {"SetQCBBitrate", {{"y", "0"}, kOk}},
        {"GetAutoResolveDevices", {{"s", "_x._udp"}, kOk}},
        {"SetAutoResolveDevices", {{"sb", "_x._udp", "false"}, kFail}},
        {"ResolveDeviceLocation", {{"sss", "_x._udp", "dev", "1:0"}, kOk}},
        {"Announce", {{"ssqi", "_qt._udp", "inst", "4242", "-1"}, kOk}},
        {"Revoke", {{"u", "77"}, kOk}},
        {"GetAnnounceProperties", {{}, kNotImplemented}},
        {"SetAnnounceProperties", {{"a(ss)", "1", "k", "v"}, kNotImplemented}},
        {"DeviceProperties", {{"ss", "_x._udp", "dev"}, kFail}},
        {"DeviceAddress", {{"ss", "_x._udp", "dev"}, kFail}},
        {"DeviceAddresses", {{"ss", "_x._udp", "dev"}, kFail}},
        {"Advise", {{"s", "org.quarn.Discovery1.Events2"}, kOk}},
        {"Unadvise", {{"su", "org.quarn.Discovery1.Events2", "1"}, kFail}},
        {"Release", {{}, kFalse}},
    };
    std::size_t methods = 0;
    for (const auto& [interface, member] : MembersOf(Description())) {
        if (member.kind != "method")
            continue;
        ++methods;
        const auto found = cases.find(member.name);
        ASSERT_NE(found, cases.end()) << "no case for " << member.name.toStdString();
        const QJsonObject reply = Busctl(member.name, found->second.arguments);
        ASSERT_FALSE(reply.isEmpty()) << member.name.toStdString();
        const int status = found->second.status;
        EXPECT_EQ(reply["type"].toString(), status < 0 ? "i" : member.outputs) << member.name.toStdString();
        EXPECT_EQ(reply["data"].toArray().first().toInt(), status) << member.name.toStdString();
    }
    EXPECT_EQ(methods, cases.size());
    // The results that busctl's clients could see.
    EXPECT_EQ(Busctl("GetAutoResolveDevices", {"s", "_never._udp"})["data"].toArray(), (QJsonArray{kOk, true}));
    EXPECT_GT(Busctl("Announce", {"ssqi", "_qt._udp", "inst", "4242", "-1"})["data"].toArray()[1].toInt(), 0);
    EXPECT_EQ(Busctl("Advise", {"s", "org.quarn.Discovery1.Events"})["data"].toArray(), (QJsonArray{kOk, 1}));
    EXPECT_EQ(Busctl("Advise", {"s", "org.quarn.Discovery1.Nothing"})["data"].toArray(), (QJsonArray{kFail}));
}

TEST_F(BusServiceTest, WrongArgumentsAndUnknownMembersAreBusErrors)
{
    const auto client = NewClient();
    EXPECT_EQ(client->Call("AddServiceType", "i", {"42"}),
              (QStringList{"error", "AddServiceType", "org.freedesktop.DBus.Error.InvalidArgs"}));
    EXPECT_EQ(client->Call("Ping", "ss", {"_x._udp", "dev"}),
              (QStringList{"error", "Ping", "org.freedesktop.DBus.Error.InvalidArgs"}));
    EXPECT_EQ(client->Call("Frobnicate"), (QStringList{"error", "Frobnicate", "org.freedesktop.DBus.Error.UnknownMethod"}));
    // The connection and the client's object go on.
    EXPECT_EQ(client->Status("GetQCBBitrate"), kOk);
}

} // namespace
