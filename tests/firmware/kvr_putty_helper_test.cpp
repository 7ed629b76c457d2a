#include "firmware/kvr_putty_helper.h"

#include "comms/commsexception.h"
#include "firmware/memo_close.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "tests/firmware/fake_logger.h"
#include "tests/firmware/session_fixture.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

const char* kHostKey = "0x10001,0x80ff";

CKvrSshSettings TestSettings()
{
    CKvrSshSettings settings;
    settings.ClientKey = "-----BEGIN OPENSSH PRIVATE KEY-----\nAAAA\n-----END OPENSSH PRIVATE KEY-----\n";
    settings.HostKey = kHostKey;
    return settings;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Args Options(const CKvrPuttyHelper& session)
{
    return {"-F", "none", "-o", "BatchMode=yes", "-o", "IdentitiesOnly=yes", "-i", session.GetKeyFileName(),
            "-o", "UserKnownHostsFile=" + session.GetHostsFileName(), "-o", "GlobalKnownHostsFile=/dev/null",
            "-o", "StrictHostKeyChecking=yes", "-o", "HostKeyAlias=kvr-logger", "-o", "ServerAliveInterval=15",
            "-o", "ServerAliveCountMax=8"};
}

Args Join(std::initializer_list<Args> parts)
{
    Args all;
    for (const Args& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(KvrPuttyHelper, CommandLinesByteForByte)
{
    kvrtest::RuntimeFolder runtime;
    kvrtest::ConnectionSetup setup;
    struct Case {
        CEthernetDevice device;
        std::string address;
        std::string local;
    };
    const std::vector<Case> cases = {
        {kvrtest::Ipv6Device("2001:db8::20", 50000, 0, "4321"), "2001:db8::20", "/home/u/KVR Logs/x.zip"},
        {kvrtest::Ipv6Device("fe80::1", 50000, 3, "4321"), "fe80::1%3", "/tmp/firmware package.zip"},
    };
    for (const Case& c : cases) {
        setup.UseIp();
        setup.discovery.devices = {c.device};
        CKvrPuttyHelper session(TestSettings());
        session.Open();
        SCOPED_TRACE(c.address);
        EXPECT_EQ(session.GetAddress(), c.address);
        EXPECT_EQ(setup.discovery.resolved.back(), "4321");
        EXPECT_EQ(session.BuildPlinkCommand("\"echo Found Device\""),
                  Join({{"ssh", "-T"}, Options(session),
                        {"-p", "22", "-l", "root", "--", c.address, "echo Found Device"}}));
        EXPECT_EQ(session.BuildPscpUploadCommand(c.local, "/tmp/firmware.zip"),
                  Join({{"scp", "-O", "-B"}, Options(session),
                        {"-o", "User=root", "-P", "22", "--", c.local, "[" + c.address + "]:/tmp/firmware.zip"}}));
        EXPECT_EQ(session.BuildPscpDownloadCommand("/tmp/systemlog.tar.gz", c.local),
                  Join({{"scp", "-O", "-B"}, Options(session),
                        {"-o", "User=root", "-P", "22", "--", "[" + c.address + "]:/tmp/systemlog.tar.gz", c.local}}));
    }
}

TEST(KvrPuttyHelper, RemoteCommandTexts)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\"echo Found Device\"", "echo Found Device"},
        {"\"grep -E \\\"(SILICONSYSTEMS INC .GB|SILICONSYSTEMS UDMA .GB)\\\" /proc/ide/hda/model\"",
         "grep -E \"(SILICONSYSTEMS INC .GB|SILICONSYSTEMS UDMA .GB)\" /proc/ide/hda/model"},
        {"cd /mnt/ide0/log && tar -vczf /tmp/systemlog.tar.gz .",
         "cd /mnt/ide0/log && tar -vczf /tmp/systemlog.tar.gz ."},
    };
    for (const auto& [command, remote] : cases)
        EXPECT_EQ(CKvrPuttyHelper::RemoteCommandText(command), remote) << command;
}

TEST(KvrPuttyHelper, OnlyAddressesReachTheTools)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"-oProxyCommand=x", ""}, {"192.168.1.20", "192.168.1.20"}, {"fe80::1%3", "fe80::1%3"},
        {"", ""},                 {"logger.local", ""},             {"1.2.3.4 -v", ""},
    };
    for (const auto& [text, usable] : cases)
        EXPECT_EQ(CKvrPuttyHelper::UsableAddress(text), usable) << text;

    // A logger discovery cannot resolve, or one reached over IPv4 only,
    // leaves the address empty; the tools fail on it.
    kvrtest::RuntimeFolder runtime;
    kvrtest::ConnectionSetup setup;
    setup.UseIp();
    setup.discovery.devices = {kvrtest::Ipv4Device("192.168.1.20", 50000, "4321")};
    {
        CKvrPuttyHelper session(TestSettings());
        session.Open();
        EXPECT_EQ(session.GetAddress(), "");
    }
    setup.discovery.devices.clear();
    CKvrPuttyHelper session(TestSettings());
    session.Open();
    EXPECT_EQ(session.GetAddress(), "");
    const Args argv = session.BuildPlinkCommand("\"echo Found Device\"");
    EXPECT_EQ(Args(argv.end() - 3, argv.end()), Args({"--", "", "echo Found Device"}));
}

TEST(KvrPuttyHostKeyRegEntry, KnownHostsLine)
{
    std::string line;
    // A set top bit takes a leading zero byte; leading zeros of the setting go.
    ASSERT_TRUE(CKvrPuttyHostKeyRegEntry::BuildKnownHostsLine("0x10001,0x80ff", line));
    EXPECT_EQ(line, "kvr-logger ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAAAAwCA/w==");
    ASSERT_TRUE(CKvrPuttyHostKeyRegEntry::BuildKnownHostsLine("0x3,0x007f01", line));
    EXPECT_EQ(line, "kvr-logger ssh-rsa AAAAB3NzaC1yc2EAAAABAwAAAAJ/AQ==");

    for (const char* bad : {"", "0x10001", "10001,0x80ff", "0x10001,0x", "0x10001,0xzz", "0x0,0x80", "0x3,0x1,0x2",
                            "0x10001, 0x80ff"})
        EXPECT_FALSE(CKvrPuttyHostKeyRegEntry::BuildKnownHostsLine(bad, line)) << bad;
}

TEST(KvrPuttyHelper, SessionFilesLiveFromOpenToClose)
{
    kvrtest::RuntimeFolder runtime;
    kvrtest::ConnectionSetup setup;
    setup.UseIp();
    const CKvrSshSettings settings = TestSettings();
    {
        CKvrPuttyHelper session(settings);
        session.Open();
        const std::string key = session.GetKeyFileName();
        const std::string hosts = session.GetHostsFileName();
        const std::string own = runtime.Path() + "/kvrmanager-ssh/";
        EXPECT_EQ(key.substr(0, own.size() + 4), own + "key-");
        EXPECT_EQ(hosts.substr(0, own.size() + 6), own + "hosts-");
        struct stat folder {};
        ASSERT_EQ(stat(own.c_str(), &folder), 0);
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
        EXPECT_EQ(ReadAll(key), settings.ClientKey);
        EXPECT_EQ(ReadAll(hosts), "kvr-logger ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAAAAwCA/w==\n");
        for (const std::string& path : {key, hosts}) {
            struct stat info {};
            ASSERT_EQ(stat(path.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
        }
        session.Close();
        EXPECT_TRUE(runtime.Files().isEmpty()) << runtime.Files().join(' ').toStdString();
        EXPECT_TRUE(QDir(QString::fromStdString(own)).entryList(QDir::Files).isEmpty());
        EXPECT_EQ(session.GetAddress(), "");
        session.Close();
        EXPECT_TRUE(runtime.Files().isEmpty());
    }
    {
        // A missing or malformed host key stops Open; what it made goes with the session.
        for (const char* hostKey : {"", "0x10001"}) {
            CKvrSshSettings bad = settings;
            bad.HostKey = hostKey;
            {
                CKvrPuttyHelper session(bad);
                try {
                    session.Open();
                    ADD_FAILURE() << "no exception";
                } catch (const Exception& error) {
                    EXPECT_EQ(error.Message().toStdString(), "The logger's SSH host key is not configured.");
                }
            }
            EXPECT_TRUE(runtime.Files().isEmpty()) << hostKey;
        }
    }
}

// The user reaches the tools as a name and nothing else: one that could be
// read as a host or an option is refused before any file is made.
TEST(KvrPuttyHelper, OnlyAPlainUserNameIsTaken)
{
    kvrtest::RuntimeFolder runtime;
    kvrtest::ConnectionSetup setup;
    setup.UseIp();
    const struct {
        const char* user;
        bool taken;
    } cases[] = {
        {"root", true},        {"kvr.maint_2-a", true}, {"x@127.0.0.9:y", false}, {"-oProxyCommand=x", false},
        {"-l", false},         {"ro ot", false},        {"root:", false},         {"r\u00f6ot", false},
        {"[::1]", false},      {"a/b", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsUsableSshUser(c.user), c.taken) << c.user;
        CKvrSshSettings settings = TestSettings();
        settings.User = c.user;
        CKvrPuttyHelper session(settings);
        try {
            session.Open();
            EXPECT_TRUE(c.taken) << c.user << " was taken";
            const Args argv = session.BuildPscpUploadCommand("/tmp/x.zip", "/tmp/firmware.zip");
            EXPECT_EQ(argv.back().find('@'), std::string::npos) << "the user is not in the host text";
        } catch (const Exception& error) {
            EXPECT_FALSE(c.taken) << c.user;
            EXPECT_EQ(error.Message(),
                      AnsiToUnicode(std::string("The SSH user \"") + c.user
                                    + "\" is not a valid user name. Use letters, digits, '_', '.' and '-' only, and do "
                                      "not start it with '-'."));
            EXPECT_TRUE(QDir(QString::fromStdString(runtime.Path() + "/kvrmanager-ssh"))
                            .entryList(QDir::Files)
                            .isEmpty())
                << c.user;
        }
    }
}

// What a killed session left goes at the next session's start; files of a
// copy of the program still running stay, and so does a folder's privacy.
TEST(KvrPuttyHelper, FilesOfEndedRunsGoWhenASessionStarts)
{
    kvrtest::RuntimeFolder runtime;
    kvrtest::ConnectionSetup setup;
    setup.UseIp();
    const std::string own = runtime.Path() + "/kvrmanager-ssh";
    ASSERT_EQ(::mkdir(own.c_str(), 0755), 0);
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        _exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string dead = std::to_string(ended);
    const std::string alive = std::to_string(::getppid());
    for (const std::string& name : {"key-" + dead + "-AbC123", "hosts-" + dead + "-XyZ789", "key-" + alive + "-Live01",
                                    std::string("notes.txt")})
        std::ofstream(own + "/" + name) << "left";
    {
        CKvrPuttyHelper session(TestSettings());
        session.Open();
        QStringList left = QDir(QString::fromStdString(own)).entryList(QDir::Files);
        left.removeAll(QString::fromStdString(session.GetKeyFileName().substr(own.size() + 1)));
        left.removeAll(QString::fromStdString(session.GetHostsFileName().substr(own.size() + 1)));
        left.sort();
        EXPECT_EQ(left, QStringList({QString::fromStdString("key-" + alive + "-Live01"), QStringLiteral("notes.txt")}));
    }
    struct stat folder {};
    ASSERT_EQ(stat(own.c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

// A session killed while it ran, then a new one: nothing of the first is
// left, also when the new run got the killed run's pid (as a program started
// anew in a namespace of its own does).
TEST(KvrPuttyHelper, AKilledSessionLeavesNothingOnceTheNextStarts)
{
    kvrtest::RuntimeFolder runtime;
    kvrtest::ConnectionSetup setup;
    setup.UseIp();
    const std::string own = runtime.Path() + "/kvrmanager-ssh";
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        CKvrPuttyHelper session(TestSettings());
        session.Open();
        ::raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const QStringList first = QDir(QString::fromStdString(own)).entryList(QDir::Files);
    ASSERT_EQ(first.size(), 2) << "the killed session's key and hosts files";
    // A killed run with this run's pid, started at another time.
    const std::string samePid = "key-" + std::to_string(::getpid()) + "_1-AbC123";
    std::ofstream(own + "/" + samePid) << "left";

    CKvrPuttyHelper session(TestSettings());
    session.Open();
    QStringList left = QDir(QString::fromStdString(own)).entryList(QDir::Files);
    left.sort();
    QStringList mine = {QString::fromStdString(session.GetKeyFileName().substr(own.size() + 1)),
                        QString::fromStdString(session.GetHostsFileName().substr(own.size() + 1))};
    mine.sort();
    EXPECT_EQ(left, mine);
    session.Close();
    EXPECT_TRUE(QDir(QString::fromStdString(own)).entryList(QDir::Files).isEmpty());
}

TEST(KvrPuttyHelper, ConnectionMustBeIp)
{
    kvrtest::RuntimeFolder runtime;
    kvrtest::ConnectionSetup setup;
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { setup.UseSerial(); }, "This operation can only be performed on an IP connection."},
        {[&] { setup.UseNone(); }, "No connection type has been specified."},
    };
    for (const auto& [use, message] : cases) {
        use();
        CKvrPuttyHelper session(TestSettings());
        try {
            session.Open();
            ADD_FAILURE() << "no exception for " << message;
        } catch (const CCommsException& error) {
            EXPECT_EQ(error.Text(), message);
            EXPECT_EQ(error.Kind(), 0);
            EXPECT_EQ(error.Code(), 1);
        }
        EXPECT_TRUE(runtime.Files().isEmpty()) << message;
        EXPECT_TRUE(setup.discovery.resolved.empty());
    }
}

// ---- against a real server on loopback ------------------------------------------

class Operation : public IFormMemoCloseCallbackOperation {
public:
    explicit Operation(std::function<void(TFormMemoClose*)> work) : m_work(std::move(work)) {}
    void Run(TFormMemoClose* window) override
    {
        m_work(window);
        Ended = true;
    }
    bool Ended = false;

private:
    std::function<void(TFormMemoClose*)> m_work;
};

std::vector<std::string> Lines(TFormMemoClose& window)
{
    std::vector<std::string> lines;
    for (int i = 0; i < window.GetLineCount(); ++i)
        lines.push_back(window.GetLine(i));
    return lines;
}

TEST(KvrPuttyHelper, RealServerRunsCommandsAndCopies)
{
    kvrtest::FakeLogger logger;
    ASSERT_TRUE(logger.Start()) << logger.Error();
    kvrtest::RuntimeFolder runtime;
    kvrtest::ConnectionSetup setup;
    setup.UseIp("::1");
    QTemporaryDir local;
    const std::string source = local.filePath("my package.zip").toStdString();
    std::ofstream(source, std::ios::binary) << std::string("PK\x03\x04 bytes\n", 12);
    logger.WriteFile("/mnt/ide0/log/messages", "boot\n");

    std::vector<bool> results;
    Operation operation([&](TFormMemoClose* window) {
        CKvrPuttyHelper session(logger.Settings());
        session.Open();
        results.push_back(window->RunChildProcess(session.BuildPlinkCommand("\"echo Found Device\"")));
        results.push_back(window->RunChildProcess(session.BuildPscpUploadCommand(source, "/tmp/firmware.zip")));
        results.push_back(window->RunChildProcess(
            session.BuildPscpDownloadCommand("/mnt/ide0/log/messages", local.filePath("got it").toStdString())));
    });
    TFormMemoCloseWithCallback window(nullptr, &operation, "Session");
    window.show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return operation.Ended; }, std::chrono::seconds(60))) << logger.ServerLog();
    EXPECT_EQ(results, std::vector<bool>({true, true, true})) << logger.ServerLog();
    EXPECT_EQ(Lines(window), std::vector<std::string>({"Found Device", ""}));
    EXPECT_EQ(logger.ReadFile("/tmp/firmware.zip"), std::string("PK\x03\x04 bytes\n", 12));
    EXPECT_EQ(ReadAll(local.filePath("got it").toStdString()), "boot\n");
    EXPECT_TRUE(runtime.Files().isEmpty());
}

TEST(KvrPuttyHelper, RealServerWithAnotherHostKeyIsRefused)
{
    kvrtest::FakeLogger logger;
    ASSERT_TRUE(logger.Start()) << logger.Error();
    kvrtest::RuntimeFolder runtime;
    kvrtest::ConnectionSetup setup;
    setup.UseIp("::1");
    CKvrSshSettings settings = logger.Settings();
    settings.HostKey = kHostKey;
    bool result = true;
    Operation operation([&](TFormMemoClose* window) {
        CKvrPuttyHelper session(settings);
        session.Open();
        result = window->RunChildProcess(session.BuildPlinkCommand("\"echo Found Device\""));
    });
    TFormMemoCloseWithCallback window(nullptr, &operation, "Session");
    window.show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return operation.Ended; }, std::chrono::seconds(60)));
    EXPECT_FALSE(result);
    const std::vector<std::string> lines = Lines(window);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "ERROR: Return value was 255 expected 0.");
}

} // namespace
