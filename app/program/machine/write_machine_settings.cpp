// Writes the machine settings file the program is installed with from the
// repository's table of comms device types, then loads the lists from it as
// the program does at start, so a broken table fails the build. The product
// version is the installed version the About box names, as an installer
// records it.
//   kvr_write_machine_settings <table> <settings file> <product version>
#include "config/comms_device_type_list.h"
#include "foundation/registry_keys.h"
#include "platform/exception.h"
#include "platform/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Says what went wrong; false, for the caller to return.
bool Fail(const std::string& message)
{
    std::fprintf(stderr, "kvr_write_machine_settings: %s\n", message.c_str());
    return false;
}

bool WriteSettings(const char* tablePath, const QString& output, const QString& productVersion)
{
    std::ifstream table(tablePath);
    if (!table)
        return Fail(std::string("cannot read ") + tablePath);
    QTemporaryDir unused;
    CMachineHiveWriter writer({unused.filePath("user.db"), output});
    writer.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!writer.OpenKey(QString::fromStdString(GetAppKeyPath()), true))
        return Fail("cannot create the program's key");
    writer.WriteString(QStringLiteral("Install Version"), productVersion);
    std::string line;
    for (int number = 1; std::getline(table, line); ++number) {
        line = Trimmed(line);
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t first = line.find('|');
        const std::size_t second = first == std::string::npos ? first : line.find('|', first + 1);
        if (second == std::string::npos)
            return Fail(std::string(tablePath) + ":" + std::to_string(number) + ": expected list | name | value");
        const std::string list = Trimmed(line.substr(0, first));
        const std::string name = Trimmed(line.substr(first + 1, second - first - 1));
        const std::string value = Trimmed(line.substr(second + 1));
        if (!writer.OpenKey(QString::fromStdString(GetAppKeyPath() + "\\" + list), true))
            return Fail("cannot create the key of " + list);
        writer.WriteString(QString::fromStdString(name), QString::fromStdString(value));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <table> <settings file> <product version>\n", argv[0]);
        return 2;
    }
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    // Written beside and renamed, so a failed run leaves no half file.
    const QString written = output + QStringLiteral(".new");
    QFile::remove(written);
    QDir().mkpath(QFileInfo(output).path());
    try {
        if (!WriteSettings(argv[1], written, QString::fromLocal8Bit(argv[3]))) {
            QFile::remove(written);
            return 1;
        }
        QTemporaryDir unused;
        CScopedRegistryHives hives({unused.filePath("user.db"), written});
        LoadCommsDeviceTypeLists();
    } catch (const Exception& e) {
        QFile::remove(written);
        Fail(e.Message().toStdString());
        return 1;
    }
    QFile::remove(output);
    if (!QFile::rename(written, output)) {
        Fail("cannot write " + output.toStdString());
        return 1;
    }
    return 0;
}
