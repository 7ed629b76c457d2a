#include "display/display_module_loader.h"
#include "foundation/file_utils.h"
#include "foundation/registry_keys.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// "dm.bin" beside the test program, held against the other tests of this
// program that run at the same time.
struct FirmwareFileBesideProgram {
    FirmwareFileBesideProgram()
        : path(QString::fromStdString(AppendPathName(GetApplicationDirectory(), "dm.bin"))), lock(path + ".lock")
    {
        EXPECT_TRUE(lock.tryLock(60000));
    }
    ~FirmwareFileBesideProgram() { QFile::remove(path); }

    void Write(const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QString path;
    QLockFile lock;
};

void WriteModuleVersion(const QString& value)
{
    CMachineHiveWriter reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(AnsiToUnicode(GetAppKeyPath()), true));
    reg.WriteString(QStringLiteral("Display Module Version"), value);
}

TEST(DisplayModuleVersion, RegistryTextWithoutDotsWhenThePackageIsThere)
{
    QTemporaryDir hives;
    CScopedRegistryHives scope({hives.filePath("user.db"), hives.filePath("machine.db")});
    FirmwareFileBesideProgram file;
    file.Write("package");
    const struct {
        const char* text;
        std::uint16_t version;
    } cases[] = {{"2.10", 210}, {"1.2.3", 123}, {"x", 0}, {"", 0}, {"1.x", 0}, {"99999", 0}, {"6.5.535", 65535}};
    for (const auto& c : cases) {
        WriteModuleVersion(QString::fromLatin1(c.text));
        EXPECT_EQ(CDisplayModuleFirmwareLoader::GetAvailableVersion(), c.version) << c.text;
    }
    // No package beside the program: 0 whatever the registry says.
    WriteModuleVersion(QStringLiteral("2.10"));
    QFile::remove(file.path);
    EXPECT_EQ(CDisplayModuleFirmwareLoader::GetAvailableVersion(), 0);
    EXPECT_EQ(CDisplayModuleFirmwareLoader::GetFirmwareFileName(), "dm.bin");
}

} // namespace
