// Writes the configuration templates the program is installed with: starting
// configurations of the logger with the peripherals most cars carry, made
// with the program's own document model and saved by its own filer, then
// read back as File › New reads them, so a template that does not load fails
// the build.
//   kvr_write_templates <templates folder>
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "device/interface_id.h"
#include "device/kvr/dev_wft.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/singleton.h"
#include "device/slave_devices_mgr.h"
#include "platform/exception.h"
#include "platform/guid.h"
#include "platform/registry.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

// The slave kinds of the logger's device factory.
constexpr std::int16_t kDisplayKind = 3;
constexpr std::int16_t kExpanderKind = 4;
constexpr std::uint32_t kFirstExpanderAddress = 244;

struct Peripheral {
    std::int16_t kind;
    const char* name;
};

struct Template {
    const char* title;
    std::vector<Peripheral> peripherals;
};

// A blank document of the logger, as File › New makes one.
class Document {
public:
    Document() : m_defaults(nullptr)
    {
        m_document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        m_document.GetChannelListFiler()->ResetToParent();
    }
    CDeviceConfigT<Dev_WFT>& operator*() { return m_document; }
    CDeviceConfigT<Dev_WFT>* operator->() { return &m_document; }

private:
    CChannelListFiler m_defaults;
    CDeviceConfigT<Dev_WFT> m_document;
};

bool Fail(const std::string& message)
{
    std::fprintf(stderr, "kvr_write_templates: %s\n", message.c_str());
    return false;
}

// The template's GUIDs come from its title and the source's date
// (SOURCE_DATE_EPOCH, which package builds set), in the order they are made:
// two builds of the same source write the same files.
GuidSource ReproducibleGuids(const Template& shape)
{
    const QByteArray seed = QByteArray(shape.title) + '\n' + qgetenv("SOURCE_DATE_EPOCH") + '\n';
    return [seed, count = std::uint64_t(0)]() mutable {
        const QByteArray hash =
            QCryptographicHash::hash(seed + QByteArray::number(count++), QCryptographicHash::Sha256);
        std::array<std::uint8_t, 16> bytes {};
        std::copy_n(reinterpret_cast<const std::uint8_t*>(hash.constData()), bytes.size(), bytes.begin());
        return GuidFromRandomBytes(bytes);
    };
}

bool Write(const Template& shape, const QString& folder)
{
    SetGuidSource(ReproducibleGuids(shape));
    Document document;
    CQuarnDevicesFactory<Dev_WFT>& factory = *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
    IQuarnDevice* root = document->GetRootDevice();
    ISlaveDevicesMgr* slaves = InterfaceOf<ISlaveDevicesMgr>(root);
    if (slaves == nullptr)
        return Fail("the logger takes no peripherals");
    std::uint32_t address = kFirstExpanderAddress;
    for (const Peripheral& peripheral : shape.peripherals) {
        IQuarnDevice* device = factory.CreateSlaveDevice(peripheral.kind, root);
        if (device == nullptr)
            return Fail(std::string("no peripheral of kind ") + std::to_string(peripheral.kind));
        device->SetName(peripheral.name);
        if (peripheral.kind == kExpanderKind)
            device->SetBaseAddress(address++);
        slaves->AddSlave(device);
    }
    const std::string file = QDir(folder).filePath(QString::fromLatin1(shape.title)).toStdString() + "."
        + document->GetFiler()->GetVersionedName();
    document->GetFiler()->Save(file);
    // Read back as the program opens a template.
    Document check;
    if (!check->GetFiler()->Load(file))
        return Fail("cannot read back " + file);
    const ISlaveDevicesMgr* read = InterfaceOf<ISlaveDevicesMgr>(check->GetRootDevice());
    if (read == nullptr || read->GetSlaves().size() != shape.peripherals.size())
        return Fail(file + " lost its peripherals");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <templates folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // Written beside and put in place whole, so a failed run leaves no half folder.
    const QString written = folder + QStringLiteral(".new");
    QDir(written).removeRecursively();
    QDir().mkpath(written);
    // The build's own settings and channel files, never the user's.
    QTemporaryDir settings;
    CScopedRegistryHives hives({settings.filePath("user.db"), settings.filePath("machine.db")});
    SetFilerQuietMode([] { return true; }, [](const QString& message) {
        std::fprintf(stderr, "kvr_write_templates: %s\n", message.toUtf8().constData());
    });
    // The folder's files replace File › New's own blank entry: a blank
    // logger is one of them.
    const std::vector<Template> templates = {
        {"Blank Configuration", {}},
        {"Logger with Display", {{kDisplayKind, "Dash"}}},
        {"Logger with Display and Expander", {{kDisplayKind, "Dash"}, {kExpanderKind, "Expander"}}},
    };
    try {
        for (const Template& shape : templates) {
            if (!Write(shape, written)) {
                QDir(written).removeRecursively();
                return 1;
            }
        }
    } catch (const std::exception& e) {
        QDir(written).removeRecursively();
        Fail(e.what());
        return 1;
    }
    QDir(folder).removeRecursively();
    if (!QDir().rename(written, folder)) {
        Fail("cannot write " + folder.toStdString());
        return 1;
    }
    return 0;
}
