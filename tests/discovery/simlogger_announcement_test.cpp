// The simulated logger announces what a logger announces: the program's
// service types, its serial number and hardware id in the TXT properties,
// and a host that reaches the ports it serves on.
#include "discovery/library_discovery_manager.h"
#include "tests/netns/netns_pair.h"
#include "tests/simlogger/sim_announce.h"
#include "tests/simlogger/sim_net_server.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using simlogger::Announcement;

// Compares whole items, so a wanted "ser=4321" is not satisfied by a longer property such as
// "ser=43210".
bool Has(const std::vector<std::string>& words, const std::string& word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Finds a service by its argument layout: "-s" at 0, host at 2, name at 3, type at 4, port at 5,
// TXT properties from 6 on. The size is tested first, which keeps the indexing in range and passes
// over the four-argument "-a" entry of the host. The result points into the caller's vector, so it
// must not outlive it; nullptr means no service has the name.
const Announcement* ServiceNamed(const std::vector<Announcement>& announcements, const std::string& name)
{
    for (const Announcement& a : announcements)
        if (a.arguments.size() >= 6 && a.arguments[0] == "-s" && a.arguments[3] == name)
            return &a;
    return nullptr;
}

TEST(SimLoggerAnnouncement, CarriesTheTypesAndPropertiesTheProgramLooksFor)
{
    simlogger::SimLoggerOptions options;
    options.serial = 4321;
    simlogger::SimNetServer server(options);
    // The list is built from the server's own record text, so the test holds the records and the
    // announced arguments to the same data.
    const auto announcements = simlogger::AnnouncementsOf(server.StaticDeviceRecords(), options.serial);
    const std::string host = simlogger::AnnouncedHostName(options.serial);

    // The host's address comes first, so the services resolve to loopback.
    ASSERT_FALSE(announcements.empty());
    EXPECT_EQ(announcements.front().arguments, (std::vector<std::string>{"-a", "-R", host, "127.0.0.1"}));

    // The options name no port, so it has to be asked of the server.
    const std::string port = std::to_string(server.TcpPort());
    // "hw=0x" and eight digits make 13 characters, 14 with the terminator, so 16 bytes hold the
    // text uncut.
    char hardware[16];
    std::snprintf(hardware, sizeof hardware, "hw=0x%08X", static_cast<unsigned>(options.deviceId));
    // Each txt list names properties that must be present; others may stand beside them. Type,
    // port and host are compared exactly.
    const struct {
        const char* name;
        const char* type;
        std::vector<std::string> txt;
    } cases[] = {
        {"KVR-4321", "_quarn-0E._udp", {"ser=4321", hardware, "gw_overlap=20", "gw_set=1024", "gw_examine=1024"}},
        {"0C:4322", "_quarn-0E._udp", {"canif=0", "comver=3", "reqbase=0x700", "resbase=0x710"}},
        {"KVR-4321-can", "_quarn-gw-can._udp", {"ser=4321"}},
    };
    for (const auto& c : cases) {
        // The cases share the assertions below, so the trace tells which service failed.
        SCOPED_TRACE(c.name);
        const Announcement* service = ServiceNamed(announcements, c.name);
        // An ASSERT leaves the test here, before the null pointer would be read.
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->arguments[2], host);
        EXPECT_EQ(service->arguments[4], c.type);
        EXPECT_EQ(service->arguments[5], port);
        // ServiceNamed accepted at least six arguments, so begin() + 6 is at most end(), and a
        // service without properties gives an empty list.
        const std::vector<std::string> txt(service->arguments.begin() + 6, service->arguments.end());
        for (const std::string& property : c.txt)
            EXPECT_TRUE(Has(txt, property)) << property;
        // Only TXT properties follow the port: no record field leaks in.
        for (const std::string& property : txt)
            EXPECT_EQ(property.find("address="), std::string::npos) << property;
    }
    // The logger's type is one the program browses for.
    EXPECT_TRUE(Has(CLibraryDiscoveryManager::FamilyServiceTypes(), "_quarn-0E._udp"));
    // One name per type: the [::1] record is not announced a second time.
    EXPECT_EQ(announcements.size(), 4u);
}

// A logger in a network namespace of its own serves and announces the
// address it was given, not loopback's first.
TEST(SimLoggerAnnouncement, ServesAndAnnouncesTheAddressItWasGiven)
{
    simlogger::SimLoggerOptions options;
    options.serial = 4321;
    options.tcpAddress = "127.0.0.2";
    simlogger::SimNetServer server(options);
    const auto announcements =
        simlogger::AnnouncementsOf(server.StaticDeviceRecords(), options.serial, options.tcpAddress);
    // One entry for the host and three for services. This is an ASSERT because front() needs a
    // list that is not empty.
    ASSERT_EQ(announcements.size(), 4u);
    EXPECT_EQ(announcements.front().arguments,
              (std::vector<std::string>{"-a", "-R", simlogger::AnnouncedHostName(options.serial), "127.0.0.2"}));
    EXPECT_NE(ServiceNamed(announcements, "KVR-4321"), nullptr);
    EXPECT_EQ(server.StaticDeviceRecords().find("address=127.0.0.1 "), std::string::npos);

    // A real connection shows that the server listens at the address, which its records alone
    // cannot show.
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.TcpPort());
    ::inet_pton(AF_INET, "127.0.0.2", &to.sin_addr);
    // The kernel completes a TCP connection from the listen queue, so this blocking call does not
    // depend on the server having accepted it yet.
    EXPECT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0) << std::strerror(errno);
    ::close(client);

    // A host name where a numeric address is expected must make the constructor throw, not fall
    // back to another address.
    options.tcpAddress = "logger.local";
    EXPECT_THROW(simlogger::SimNetServer{options}, std::runtime_error);
}

// The whole road over mDNS: `kvr_simlogger_try --serve` in namespace A,
// announcing through A's avahi-daemon, and the program's client listing it
// through the built service on B's bus: by default with A's address on the
// link, as a logger is announced, and with loopback only when asked for it.
// Skipped, with ip's reason, where namespaces are refused.
struct ServedAddressCase {
    // Also becomes the last part of the test's name, so it may hold letters and digits but no
    // spaces or dashes.
    const char* name;
    // Added after the arguments both cases share.
    QStringList extra;
    // Chooses the address the test expects. It has to agree with extra, since neither is derived
    // from the other.
    bool loopback;
};

// GoogleTest finds this by the argument's type and prints the case's name; without it a failure
// would show the struct's raw bytes.
void PrintTo(const ServedAddressCase& c, std::ostream* os)
{
    *os << c.name;
}

class ServedAddress : public ::testing::TestWithParam<ServedAddressCase> {};

// The steps depend on each other: A's avahi-daemon runs before the logger that announces through
// it, the environment points at B before the client is made, and the client is made once the
// service owns its name. The port the logger prints is at the end compared with the one that came
// over mDNS.
TEST_P(ServedAddress, TheServiceListsTheServedLoggerWithTheAddressItServesOn)
{
    using qrntest::netns::CNetnsPair;
    const ServedAddressCase& c = GetParam();
    const QString refused = qrntest::netns::NamespacesRefused();
    // Skipping returns from the body, so nothing has been started or changed yet.
    if (!refused.isEmpty())
        GTEST_SKIP() << refused.toStdString();
    // Declared before the processes and the guards, so it is destroyed after them and the
    // namespaces outlast what runs in them.
    CNetnsPair pair;
    ASSERT_TRUE(pair.Error().isEmpty()) << pair.Error().toStdString();
    ASSERT_TRUE(pair.StartAvahi(CNetnsPair::A)) << pair.Error().toStdString();
    const QByteArray system = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    const QByteArray session = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", pair.BusAddress(CNetnsPair::B).toUtf8());
    // The session address is led to a path in the pair's folder, so the client cannot find a
    // service on the session bus of whoever runs the test.
    qputenv("DBUS_SESSION_BUS_ADDRESS", (QStringLiteral("unix:path=") + pair.Folder() + "/no-bus").toUtf8());
    // A destructor does the restoring because a failed ASSERT returns from the middle of the body,
    // and later tests in this process read the same variables.
    struct Restore {
        QByteArray system, session;
        ~Restore()
        {
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", system);
            qputenv("DBUS_SESSION_BUS_ADDRESS", session);
        }
    } restore{system, session};

    auto service = pair.Start(CNetnsPair::B, QStringLiteral(QRN_DISCOVERY_PROGRAM),
                              {"--session", "--allow-interfaces=" + pair.Interface(CNetnsPair::B)}, {},
                              QProcess::MergedChannels);
    const QString address = c.loopback ? QStringLiteral("127.0.0.1") : pair.Ipv4(CNetnsPair::A);
    auto logger = pair.Start(CNetnsPair::A, QStringLiteral(KVR_SIMLOGGER_PROGRAM),
                             QStringList{"--serve", "--serial", "4321"} + c.extra, {}, QProcess::MergedChannels);
    // The guards hold references, so they come after both processes and run before those are
    // destroyed. The service, guarded last, is stopped first. Waiting up to ten seconds for each
    // lets it end before the pair goes.
    struct Stop {
        QProcess& process;
        ~Stop()
        {
            process.terminate();
            process.waitForFinished(10000);
        }
    } stopLogger{*logger}, stopService{*service};

    QString output;
    // The address is escaped because its dots would match any character. The dot option lets ".*"
    // cross line ends, as the port and the announcement may stand on different lines. Group 1
    // keeps the port for the comparison at the end.
    const QRegularExpression announced(QStringLiteral("address=") + QRegularExpression::escape(address)
                                           + QStringLiteral(" port=(\\d+).*announced over DNS-SD"),
                                       QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatch match;
    // A logger that has exited also ends the wait, so a failed start is reported at once with its
    // output by the next ASSERT instead of after 20 seconds.
    ASSERT_TRUE(kvrtest::WaitFor(
        [&] {
            logger->waitForReadyRead(50);
            // A read may end in the middle of a line, so the text is collected and searched as a
            // whole.
            output += QString::fromUtf8(logger->readAll());
            match = announced.match(output);
            return match.hasMatch() || logger->state() == QProcess::NotRunning;
        },
        std::chrono::seconds(20)));
    ASSERT_TRUE(match.hasMatch()) << output.toStdString();

    ASSERT_TRUE(kvrtest::WaitFor(
        [&] {
            // Qt keeps connections by name, so each round closes its probe; otherwise the next
            // connectToBus would get the earlier connection back.
            QDBusConnection bus = QDBusConnection::connectToBus(pair.BusAddress(CNetnsPair::B), "announcement-probe");
            const bool owned = bus.interface()->isServiceRegistered(QStringLiteral("org.quarn.Discovery2"));
            QDBusConnection::disconnectFromBus("announcement-probe");
            return owned;
        },
        std::chrono::seconds(20)));
    // Made while the variables still point at B and after the name is owned, so the client has a
    // service to find from the start.
    CLibraryDiscoveryManager manager({}, {}, QStringLiteral("test"));
    ASSERT_TRUE(manager.HasClient());
    CEthernetDevice device;
    std::string hardware;
    // The whole record: on a heavily loaded machine the logger was once
    // listed with its port a moment before its TXT items.
    ASSERT_TRUE(kvrtest::WaitFor(
        [&] {
            return manager.FindDeviceBySerial("4321", device, false) && device.GetPort() != 0
                   && device.GetHardwareText(hardware);
        },
        std::chrono::seconds(20)))
        << output.toStdString();
    EXPECT_EQ(device.GetName(), "KVR-4321");
    EXPECT_EQ(device.GetServiceType(), "_quarn-0E._udp");
    EXPECT_EQ(device.GetPort(), match.captured(1).toInt());
    EXPECT_EQ(device.GetAddressText(false), address.toStdString());
    EXPECT_EQ(hardware, "0x0E000102");
}

// The last argument names the tests from the cases; without it they would be numbered 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    SimLoggerAnnouncement, ServedAddress,
    ::testing::Values(ServedAddressCase{"TheMachinesAddressByDefault", {}, false},
                      ServedAddressCase{"LoopbackWhenAsked", {QStringLiteral("--loopback")}, true}),
    [](const ::testing::TestParamInfo<ServedAddressCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A stand-in for avahi-publish: it notes its pid and stays, as the real one
// does while it announces; or, refused the logger's name that an earlier
// logger still announces, it ends at once for the services and stays for
// the host's address.
QString FakeAnnouncer(const QString& folder, bool stays)
{
    // The file's name matters: the logger has to come upon this script when it looks for
    // avahi-publish on the PATH.
    const QString path = QDir(folder).filePath(QStringLiteral("avahi-publish"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    // $$ is the shell's pid, and exec puts sleep in the same process, so the noted pid is the one
    // that stays. Appending with >> lets several announcers share the file. In the second script
    // "-a" as the first argument stays, while any other call complains and ends with 1.
    script.write(stays ? "#!/bin/sh\necho $$ >> \"$KVR_FAKE_ANNOUNCERS\"\nexec sleep 300\n"
                       : "#!/bin/sh\necho $$ >> \"$KVR_FAKE_ANNOUNCERS\"\n[ \"$1\" = -a ] && exec sleep 300\n"
                         "echo 'Local name collision' >&2\nexit 1\n");
    // Closed before anyone runs it: the text must be written out, and Linux refuses to execute a
    // file still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A file not there yet gives an empty list. Splitting "12\n15\n" yields "12", "15" and an empty
// piece, which is dropped so that it does not become pid 0.
std::vector<pid_t> Pids(const QString& file)
{
    std::vector<pid_t> pids;
    QFile list(file);
    if (list.open(QIODevice::ReadOnly))
        for (const QByteArray& line : list.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                pids.push_back(static_cast<pid_t>(line.trimmed().toInt()));
    return pids;
}

bool Alive(pid_t pid)
{
    // A zombie has ended; it only waits for its parent.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // No entry in /proc means the process has ended and has been reaped.
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The command name stands in parentheses and may hold spaces or ')' itself, so the last ')' is
    // taken. In "12 (sleep) S 1" it is at 9, and the state letter is at 11.
    const int close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) != "Z";
}

// Returns as soon as the start is requested; the callers wait for it. The changed environment
// belongs to this child alone.
QProcess* StartLogger(QProcess& logger, const QString& folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), folder + QStringLiteral(":") + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("KVR_FAKE_ANNOUNCERS"), QDir(folder).filePath(QStringLiteral("pids")));
    logger.setProcessEnvironment(environment);
    logger.setProcessChannelMode(QProcess::MergedChannels);
    logger.start(QStringLiteral(KVR_SIMLOGGER_PROGRAM), {"--serve", "--serial", "4321"});
    return &logger;
}

TEST(SimLoggerAnnouncement, TheAnnouncersEndWithTheLoggerKilledHard)
{
    QTemporaryDir folder;
    ASSERT_FALSE(FakeAnnouncer(folder.path(), true).isEmpty());
    const QString pidFile = QDir(folder.path()).filePath(QStringLiteral("pids"));
    QProcess logger;
    StartLogger(logger, folder.path());
    ASSERT_TRUE(logger.waitForStarted());
    QString output;
    ASSERT_TRUE(kvrtest::WaitFor([&] {
        logger.waitForReadyRead(50);
        output += QString::fromUtf8(logger.readAll());
        return output.contains(QStringLiteral("simulated logger, serial number 4321"));
    })) << output.toStdString();
    // Taken while the logger still runs, as the list to check after it is gone.
    const std::vector<pid_t> announcers = Pids(pidFile);
    ASSERT_GE(announcers.size(), 2u) << output.toStdString();
    for (pid_t pid : announcers)
        EXPECT_TRUE(Alive(pid)) << pid;

    ::kill(static_cast<pid_t>(logger.processId()), SIGKILL);
    // SIGKILL gives the logger no chance to clean up, so the announcers have to end without its
    // help. This wait also reaps the logger.
    ASSERT_TRUE(logger.waitForFinished(10000));
    EXPECT_TRUE(kvrtest::WaitFor([&] {
        return std::none_of(announcers.begin(), announcers.end(), [](pid_t pid) { return Alive(pid); });
    })) << "an announcer outlived the logger";
    // Reached with live announcers just when the check above failed; they would otherwise sleep on
    // for up to 300 seconds.
    for (pid_t pid : announcers)
        if (Alive(pid))
            ::kill(pid, SIGKILL);
}

TEST(SimLoggerAnnouncement, AStartThatCannotAnnounceSaysSo)
{
    QTemporaryDir folder;
    ASSERT_FALSE(FakeAnnouncer(folder.path(), false).isEmpty());
    QProcess logger;
    StartLogger(logger, folder.path());
    ASSERT_TRUE(logger.waitForStarted());
    QString output;
    // The logger is expected to come up and serve even though its services were refused.
    EXPECT_TRUE(kvrtest::WaitFor([&] {
        logger.waitForReadyRead(50);
        output += QString::fromUtf8(logger.readAll());
        return output.contains(QStringLiteral("simulated logger, serial number 4321"));
    })) << output.toStdString();
    // "announced over DNS-SD" is part of both messages, so the refusal is known by its "not" and
    // the success by its " as".
    EXPECT_TRUE(output.contains(QStringLiteral("not announced over DNS-SD"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("announced over DNS-SD as"))) << output.toStdString();
    // The logger takes its order to quit from standard input; closing the channel then gives it
    // end of file.
    logger.write("quit\n");
    logger.closeWriteChannel();
    EXPECT_TRUE(logger.waitForFinished(10000));
    // Nothing is left announcing.
    for (pid_t pid : Pids(QDir(folder.path()).filePath(QStringLiteral("pids"))))
        EXPECT_TRUE(kvrtest::WaitFor([pid] { return !Alive(pid); })) << pid;
}

} // namespace
