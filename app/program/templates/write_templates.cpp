// Writes the configuration templates the program is installed with: starting
// configurations of the logger with the peripherals most cars carry, made
// with the program's own document model and saved by its own filer, then
// read back as File › New reads them, so a template that does not load fails
// the build.
//   kvr_write_templates <templates folder>
#include "calibration/calibration_model.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/units/display_units.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "connections/default_pins.h"
#include "connections/device_tree_image.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/kvr/dev_wft.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/pins_manager.h"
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
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The slave kinds of the logger's device factory.
constexpr std::int16_t kDisplayKind = 3;
constexpr std::int16_t kExpanderKind = 4;
constexpr std::uint32_t kFirstExpanderAddress = 244;
// The measurement method of an input read as a voltage.
constexpr std::int32_t kAbsoluteVoltage = 2;
// The expander's first analogue voltage inputs and the shipped list's
// channels of the sensors most cars carry there.
constexpr std::uint16_t kAv1 = 0, kAv2 = 1, kAv3 = 2;
constexpr std::int16_t kThrottlePosition = 2, kOilPressure = 5, kFuelPressure = 6;

// A sensor wired to a peripheral's input: a linear 0.5 to 4.5 V output over
// the span given in the channel's own display units.
struct SensorInput {
    std::uint16_t pin;
    std::int16_t channel;
    const char* sensor;
    const char* low;
    const char* high;
};

struct Peripheral {
    std::int16_t kind;
    const char* name;
    std::vector<SensorInput> inputs = {};
};

struct Template {
    const char* title;
    std::vector<Peripheral> peripherals;
};

// The master channel list the program ships: the channels a peripheral's
// own sensors are given come from it.
const ChannelList* ShippedChannels()
{
    static const ChannelList* const shipped = [] {
        auto* list = new ChannelList;
        std::ifstream in(KVR_MASTER_CHANNEL_FILE, std::ios::in | std::ios::binary);
        if (!in)
            throw std::runtime_error("no master channel list at " KVR_MASTER_CHANNEL_FILE);
        list->Read(in, ReadAllOverrides, nullptr);
        return list;
    }();
    return shipped;
}

// A blank document of the logger, as File › New makes one.
class Document {
public:
    Document() : m_defaults(nullptr)
    {
        m_defaults.SetChannelList(ShippedChannels());
        m_document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        m_document.GetChannelListFiler()->ResetToParent();
    }
    CDeviceConfigT<Dev_WFT>& operator*() { return m_document; }
    CDeviceConfigT<Dev_WFT>* operator->() { return &m_document; }

private:
    CChannelListFiler m_defaults;
    CDeviceConfigT<Dev_WFT> m_document;
};

// The input pins of the tree that make a channel, the peripherals' own
// sensors among them.
std::size_t InputsWithChannels(IQuarnDevice* root)
{
    std::size_t count = 0;
    std::vector<IQuarnDevice*> devices {root};
    if (const ISlaveDevicesMgr* slaves = InterfaceOf<ISlaveDevicesMgr>(root))
        devices.insert(devices.end(), slaves->GetSlaves().begin(), slaves->GetSlaves().end());
    for (IQuarnDevice* device : devices) {
        std::vector<IInputPin*> pins;
        if (auto* manager = InterfaceOf<IPinsManager>(device); manager != nullptr && manager->GetInputPins(pins))
            count += static_cast<std::size_t>(std::count_if(
                pins.begin(), pins.end(), [](const IInputPin* pin) { return pin->GetChannelId() > 0; }));
    }
    return count;
}

// The inputs get their channels and calibrations as the Connections window
// gives a sensor pin its own; false for a pin or a channel that is not there.
bool WireSensors(IQuarnDevice& device, const std::vector<SensorInput>& inputs, CDeviceConfig& config)
{
    auto* pins = InterfaceOf<IPinsManager>(&device);
    const ChannelList* channels = config.GetChannelList();
    for (const SensorInput& input : inputs) {
        IInputPin* pin = pins != nullptr ? pins->GetInputPinByIndex(input.pin) : nullptr;
        if (pin == nullptr || channels == nullptr || !channels->HasChannel(input.channel))
            return false;
        const DisplayUnits units = channels->GetDisplayUnits(input.channel);
        DefaultCalibrationTable table {input.sensor, kAbsoluteVoltage, true, 2, {0.5, 4.5},
                                       {units.TextToRaw32(input.low), units.TextToRaw32(input.high)}};
        AssignSensorInput(*pin, input.channel, table, device.GetHardwareName(), config);
        if (!pin->IsCalibrated())
            return false;
    }
    return true;
}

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
    // The peripherals' sensors come with calibrations.
    InstallCalibrationModel();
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
        // As the Connections window adds one: with its own sensors' inputs.
        ApplyDefaultPins(*device, *document);
        if (!WireSensors(*device, peripheral.inputs, *document))
            return Fail(std::string("cannot wire the sensors of ") + peripheral.name);
    }
    // The image offers the inputs' channels, as after the Connections window's OK.
    BuildDeviceTreeIntoImage(*document, root->GetSerialNumber());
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
    if (InputsWithChannels(check->GetRootDevice()) != InputsWithChannels(root))
        return Fail(file + " lost its inputs' channels");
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
        {"Logger with Display and Expander",
         {{kDisplayKind, "Dash"},
          {kExpanderKind, "Expander",
           {{kAv1, kOilPressure, "Oil Pressure 0-10 bar", "0", "10"},
            {kAv2, kFuelPressure, "Fuel Pressure 0-10 bar", "0", "10"},
            {kAv3, kThrottlePosition, "Throttle Position 0-100 %", "0", "100"}}}}},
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
