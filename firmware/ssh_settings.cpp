#include "firmware/ssh_settings.h"

#include "foundation/registry_keys.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"

namespace {

const QString kClientKey = QStringLiteral("SSH Client Key");
const QString kHostKey = QStringLiteral("SSH Host Key");
const QString kUser = QStringLiteral("SSH User");
const QString kPort = QStringLiteral("SSH Port");

} // namespace

CKvrSshSettings ReadKvrSshSettings()
{
    CKvrSshSettings settings;
    TRegistry reg;
    OpenAppUserKey(reg);
    if (reg.GetDataType(kClientKey) == rdBinary) {
        const QByteArray key = reg.ReadBinaryData(kClientKey);
        settings.ClientKey.assign(key.constData(), static_cast<std::size_t>(key.size()));
    }
    if (reg.GetDataType(kHostKey) == rdString)
        settings.HostKey = UnicodeToAnsi(reg.ReadString(kHostKey));
    if (reg.GetDataType(kUser) == rdString && !reg.ReadString(kUser).isEmpty())
        settings.User = UnicodeToAnsi(reg.ReadString(kUser));
    if (reg.GetDataType(kPort) == rdInteger)
        settings.Port = reg.ReadInteger(kPort);
    return settings;
}

void WriteKvrSshSettings(const CKvrSshSettings& settings)
{
    TRegistry reg;
    OpenAppUserKey(reg);
    reg.WriteBinaryData(kClientKey, QByteArray(settings.ClientKey.data(), static_cast<qsizetype>(settings.ClientKey.size())));
    reg.WriteString(kHostKey, AnsiToUnicode(settings.HostKey));
    reg.WriteString(kUser, AnsiToUnicode(settings.User));
    reg.WriteInteger(kPort, settings.Port);
}

bool IsUsableSshUser(const std::string& user)
{
    if (user.empty() || user.front() == '-')
        return false;
    for (const char c : user) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '.' || c == '-';
        if (!plain)
            return false;
    }
    return true;
}
