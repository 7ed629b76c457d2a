#include "firmware/kvr_putty_helper.h"

#include "comms/commsexception.h"
#include "comms/connection_manager.h"
#include "comms/ip_discovery.h"
#include "foundation/named_directories.h"
#include "platform/child_process.h"
#include "platform/exception.h"
#include "platform/ip_address_text.h"
#include "platform/file_claims.h"
#include "platform/paths.h"
#include "platform/private_file.h"
#include "platform/process_id.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cctype>
#include <cstdio>

namespace {

constexpr const char* kHostAlias = "kvr-logger";
constexpr std::uint8_t kLoggerDeviceType = 14;

constexpr const char* kSessionFolderName = "kvrmanager-ssh";

// The session files' folder of the program's own, mode 0700, in
// $XDG_RUNTIME_DIR (the user's own and memory-backed), else in the temporary
// folder under a name with the user's id. A folder of the name that is not
// this user's own plain folder is not used.
std::string SessionFolderPath()
{
    const std::string runtime = PrivateRuntimeFolder();
    return runtime.empty()
        ? std::string(NativePath(GetTempDirectory()).constData()) + kSessionFolderName + "-" + std::to_string(CurrentUserId())
        : runtime + kSessionFolderName;
}

std::string SessionFolder()
{
    const std::string folder = SessionFolderPath();
    if (!MakePrivateFolder(PathFromNative(QByteArray::fromStdString(folder))))
        throw Exception(std::string("Could not create temporary file!"));
    return folder + "/";
}

// When the process started, in clock ticks since boot; 0 when it is not
// running or cannot be told. A pid alone names no run: a program started
// anew in a namespace of its own, or after the ids wrapped, gets the pid of
// one killed before it.
std::uint64_t ProcessStartTicks(std::uint32_t id)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return 0;
    // After the name: the state is field 3, the start time field 22.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    return fields.size() > 19 ? fields[19].toULongLong() : 0;
}

// The run that made a session file, from its name:
// <prefix>-<pid>_<start ticks>-XXXXXX (older runs: <prefix>-<pid>-XXXXXX).
struct SessionMaker {
    std::uint32_t Id = 0;
    std::uint64_t Start = 0; // 0: not recorded
};

SessionMaker MakerOf(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return {};
    const QStringList run = parts[1].split(QLatin1Char('_'));
    if (run.size() > 2)
        return {};
    bool number = false;
    SessionMaker maker;
    maker.Id = run[0].toUInt(&number);
    if (!number)
        return {};
    if (run.size() == 2) {
        maker.Start = run[1].toULongLong(&number);
        if (!number || maker.Start == 0)
            return {};
    }
    return maker;
}

// This run's part of a session file's name.
std::string RunTag()
{
    const std::uint32_t id = CurrentProcessId();
    const std::uint64_t start = ProcessStartTicks(id);
    return start == 0 ? std::to_string(id) : std::to_string(id) + "_" + std::to_string(start);
}

// A new file only this user can read, filled with the bytes.
std::string WriteSessionFile(const std::string& prefix, const std::string& bytes)
{
    std::string path = SessionFolder() + prefix + "-" + RunTag() + "-XXXXXX";
    switch (WritePrivateFile(path, bytes)) {
    case PrivateFileResult::Written:
        return path;
    case PrivateFileResult::NoName:
        throw Exception(std::string("Could not get temporary file name!"));
    case PrivateFileResult::NotPrivate:
        throw Exception(std::string("Could not create temporary file!"));
    case PrivateFileResult::NotWritten:
        break;
    }
    throw Exception(std::string("Could not write to temporary file!"));
}

// Big-endian bytes of a hexadecimal number without its prefix; false for
// anything but hexadecimal digits.
bool HexToBytes(const std::string& hex, QByteArray& bytes)
{
    if (hex.empty())
        return false;
    for (char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    const std::string even = hex.size() % 2 ? "0" + hex : hex;
    bytes = QByteArray::fromHex(QByteArray::fromStdString(even));
    return true;
}

void AppendString(QByteArray& out, const QByteArray& value)
{
    const auto n = static_cast<std::uint32_t>(value.size());
    out.append(static_cast<char>(n >> 24)).append(static_cast<char>(n >> 16));
    out.append(static_cast<char>(n >> 8)).append(static_cast<char>(n));
    out.append(value);
}

// The wire form of a non-negative integer: no leading zero bytes but one
// before a set top bit.
QByteArray Mpint(QByteArray bytes)
{
    int skip = 0;
    while (skip < bytes.size() && bytes[skip] == 0)
        ++skip;
    bytes = bytes.mid(skip);
    if (!bytes.isEmpty() && (static_cast<unsigned char>(bytes[0]) & 0x80))
        bytes.prepend('\0');
    return bytes;
}

bool StartsWithHexPrefix(const std::string& text)
{
    return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

} // namespace

// ---------------------------------------------------------------------------

CKvrPuttyPrivateKeyFile::CKvrPuttyPrivateKeyFile(const std::string& keyBytes)
    : m_fileName(WriteSessionFile("key", keyBytes))
{
}

CKvrPuttyPrivateKeyFile::~CKvrPuttyPrivateKeyFile()
{
    RemovePrivateFile(m_fileName);
}

// ---------------------------------------------------------------------------

bool CKvrPuttyHostKeyRegEntry::BuildKnownHostsLine(const std::string& hostKeySetting, std::string& line)
{
    const std::size_t comma = hostKeySetting.find(',');
    if (comma == std::string::npos)
        return false;
    const std::string exponent = hostKeySetting.substr(0, comma);
    const std::string modulus = hostKeySetting.substr(comma + 1);
    if (!StartsWithHexPrefix(exponent) || !StartsWithHexPrefix(modulus))
        return false;
    QByteArray e;
    QByteArray n;
    if (!HexToBytes(exponent.substr(2), e) || !HexToBytes(modulus.substr(2), n))
        return false;
    e = Mpint(e);
    n = Mpint(n);
    if (e.isEmpty() || n.isEmpty())
        return false;
    QByteArray blob;
    AppendString(blob, QByteArrayLiteral("ssh-rsa"));
    AppendString(blob, e);
    AppendString(blob, n);
    line = std::string(kHostAlias) + " ssh-rsa " + blob.toBase64().toStdString();
    return true;
}

CKvrPuttyHostKeyRegEntry::CKvrPuttyHostKeyRegEntry(const std::string& hostKeySetting)
{
    std::string line;
    if (!BuildKnownHostsLine(hostKeySetting, line))
        throw Exception(std::string("The logger's SSH host key is not configured."));
    m_fileName = WriteSessionFile("hosts", line + "\n");
}

CKvrPuttyHostKeyRegEntry::~CKvrPuttyHostKeyRegEntry()
{
    RemovePrivateFile(m_fileName);
}

// ---------------------------------------------------------------------------

CKvrPuttyHelper::CKvrPuttyHelper() = default;

CKvrPuttyHelper::CKvrPuttyHelper(const CKvrSshSettings& settings)
    : m_haveSettings(true)
    , m_settings(settings)
{
}

CKvrPuttyHelper::~CKvrPuttyHelper()
{
    Close();
}

std::string CKvrPuttyHelper::GetDeviceIpAddress()
{
    const CDeviceConnectionInfo* connection = GetDeviceConnectionMgr().GetCurrentConnection();
    if (!connection)
        throw CCommsException(0, 1, "No connection type has been specified.");
    if (connection->GetType() != CONNECTION_TYPE_IP)
        throw CCommsException(0, 1, "This operation can only be performed on an IP connection.");
    const auto* ip = dynamic_cast<const CIPDeviceConnectionInfo*>(connection);
    if (!ip)
        return {};

    char serial[8];
    std::snprintf(serial, sizeof serial, "%hu", ip->GetSerialNumber());
    // The logger over IPv6 only, as the discovery picks it.
    CEthernetDevice device;
    if (!GetIpDeviceDiscoveryManager().ResolveDevices(kLoggerDeviceType, serial, device))
        return {};
    return UsableAddress(device.GetAddressText(false));
}

std::string CKvrPuttyHelper::UsableAddress(const std::string& text)
{
    std::uint8_t bytes[16];
    if (ParseIpV4Address(text, bytes))
        return text;
    const std::size_t percent = text.find('%');
    if (!ParseIpV6Address(text.substr(0, percent), bytes))
        return {};
    if (percent != std::string::npos) {
        const std::string scope = text.substr(percent + 1);
        if (scope.empty())
            return {};
        for (char c : scope) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '-')
                return {};
        }
    }
    return text;
}

void CKvrPuttyHelper::RemoveEndedSessionFiles()
{
    const std::string path = SessionFolderPath();
    // Nothing to do where no session ever ran; a folder of the name that is
    // not this user's own (SessionFolder refuses it) is left alone.
    if (!QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).isDir())
        return;
    try {
        RemoveLeftSessionFiles(SessionFolder());
    } catch (const Exception&) {
    }
}

void CKvrPuttyHelper::RemoveLeftSessionFiles(const std::string& folder)
{
    for (const FileSearchRecord& entry : FindFiles(QFile::decodeName(QByteArray::fromStdString(folder)),
                                                   QStringLiteral("*"), AnyFileMask)) {
        const SessionMaker maker = MakerOf(entry.Name);
        if (maker.Id == 0)
            continue;
        // Only what a run that has ended left: a live copy's session stays,
        // and so does this run's own.
        const std::uint64_t running = ProcessIsRunning(maker.Id) ? ProcessStartTicks(maker.Id) : 0;
        const bool sameRun = maker.Start == 0 ? ProcessIsRunning(maker.Id) : running == maker.Start;
        if (sameRun)
            continue;
        RemovePrivateFile(folder + QFile::encodeName(entry.Name).toStdString());
    }
}

void CKvrPuttyHelper::Open()
{
    m_deviceAddress = GetDeviceIpAddress();
    if (!m_haveSettings)
        m_settings = ReadKvrSshSettings();
    // The user goes to the tools as one argument of its own; anything but a
    // plain name could be read as a host or an option there.
    if (!IsUsableSshUser(m_settings.User))
        throw Exception("The SSH user \"" + m_settings.User
                        + "\" is not a valid user name. Use letters, digits, '_', '.' and '-' only, and do not start "
                          "it with '-'.");
    try {
        RemoveLeftSessionFiles(SessionFolder());
    } catch (const Exception&) {
        // Open says so when it makes its own files.
    }
    m_keyFile = std::make_unique<CKvrPuttyPrivateKeyFile>(m_settings.ClientKey);
    m_hostKey = std::make_unique<CKvrPuttyHostKeyRegEntry>(m_settings.HostKey);
}

void CKvrPuttyHelper::Close()
{
    m_keyFile.reset();
    m_hostKey.reset();
    m_deviceAddress.clear();
}

std::string CKvrPuttyHelper::GetKeyFileName() const
{
    return m_keyFile ? m_keyFile->GetFileName() : std::string();
}

std::string CKvrPuttyHelper::GetHostsFileName() const
{
    return m_hostKey ? m_hostKey->GetFileName() : std::string();
}

std::string CKvrPuttyHelper::RemoteCommandText(const std::string& command)
{
    // Read as the arguments after a program name, so that quotes group and
    // \" stands for a quote throughout.
    const std::vector<std::string> words = SplitCommandLine("x " + command);
    std::string text;
    for (std::size_t i = 1; i < words.size(); ++i)
        text += (i > 1 ? " " : "") + words[i];
    return text;
}

std::vector<std::string> CKvrPuttyHelper::CommonOptions() const
{
    return {"-F", "none",
            "-o", "BatchMode=yes",
            "-o", "IdentitiesOnly=yes",
            "-i", GetKeyFileName(),
            "-o", "UserKnownHostsFile=" + GetHostsFileName(),
            "-o", "GlobalKnownHostsFile=/dev/null",
            "-o", "StrictHostKeyChecking=yes",
            "-o", std::string("HostKeyAlias=") + kHostAlias,
            "-o", "ServerAliveInterval=15",
            "-o", "ServerAliveCountMax=8"};
}

std::string CKvrPuttyHelper::RemoteSide(const std::string& path) const
{
    // The user travels as -o User=, never inside the host text.
    return "[" + m_deviceAddress + "]:" + path;
}

std::vector<std::string> CKvrPuttyHelper::BuildPlinkCommand(const std::string& command) const
{
    std::vector<std::string> argv{GetPlinkName(), "-T"};
    for (std::string& option : CommonOptions())
        argv.push_back(std::move(option));
    argv.insert(argv.end(), {"-p", std::to_string(m_settings.Port), "-l", m_settings.User, "--", m_deviceAddress,
                             RemoteCommandText(command)});
    return argv;
}

std::vector<std::string> CKvrPuttyHelper::BuildPscpUploadCommand(const std::string& localPath,
                                                                 const std::string& remotePath) const
{
    std::vector<std::string> argv{GetPscpName(), "-O", "-B"};
    for (std::string& option : CommonOptions())
        argv.push_back(std::move(option));
    argv.insert(argv.end(), {"-o", "User=" + m_settings.User, "-P", std::to_string(m_settings.Port), "--", localPath,
                             RemoteSide(remotePath)});
    return argv;
}

std::vector<std::string> CKvrPuttyHelper::BuildPscpDownloadCommand(const std::string& remotePath,
                                                                   const std::string& localPath) const
{
    std::vector<std::string> argv{GetPscpName(), "-O", "-B"};
    for (std::string& option : CommonOptions())
        argv.push_back(std::move(option));
    argv.insert(argv.end(), {"-o", "User=" + m_settings.User, "-P", std::to_string(m_settings.Port), "--",
                             RemoteSide(remotePath), localPath});
    return argv;
}
