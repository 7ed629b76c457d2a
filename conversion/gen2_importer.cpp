/*
 * Moves the settings of second-generation input, output and comms sections into the device tree of
 * a configuration. Convert leads the work: it fills the main device, creates and attaches up to
 * two expanders, fixes the logging rates, validates the tree and at last builds the image. The
 * differences between the three instances sit in a traits object, so the steps themselves are
 * shared. Problems with single pins, outputs or addresses are shown to the user and do not stop
 * the import.
 */
#include "conversion/gen2_importer.h"

#include "config/document/device_config_helper.h"
#include "conversion/gen2_output_modes.h"
#include "conversion/logging_rates_upgrade.h"
#include "device/dash_logger_factories.h"
#include "device/device_config.h"
#include "device/device_pin.h"
#include "device/expanders.h"
#include "device/interface_id.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"
#include "device/validator.h"
#include "foundation/missing_wiring.h"
#include "foundation/prompt.h"

#include <memory>
#include <stdexcept>

namespace {

// Hardware types handed to CreateExpander: ImportExpander turns type code 0 of the input section
// into 4 and code 1 into 5.
constexpr std::int16_t kJ444 = 4;
constexpr std::int16_t kJ412 = 5;
// Caps how many findings the message box lists, so a badly matched configuration does not produce
// an endless text.
constexpr std::size_t kListedFindings = 11;

// Copies just the first bytes of the section and drops what follows. The length check comes first
// because the iterator arithmetic below would otherwise run past the span.
std::vector<std::uint8_t> CopySection(std::span<const std::uint8_t> from, std::size_t bytes, const char* what)
{
    if (from.size() < bytes)
        throw std::invalid_argument(std::string("The second-generation ") + what + " section is too short to import");
    return std::vector<std::uint8_t>(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(bytes));
}

// Deleter for a device that is not attached yet. It lets ImportExpander return early at any point
// without leaking the device, which is freed through Destroy and not through delete.
struct DestroyDevice {
    void operator()(IQuarnDevice* device) const
    {
        if (device)
            device->Destroy();
    }
};

// Each row gives offset, record count, first pin list entry, kind, record size and lookup names.
// The plain offsets step by 176 bytes a record: 704 is 4 records, 1760 is 10 and 2464 is 14.
// Records and pin list differ in order: the second row's six records go to entries 8 to 13, the
// third row's four to entries 4 to 7. Together the rows cover entries 0 to 43 once each.
std::vector<Gen2InputGroup> Rqv3Groups()
{
    using gen2::kAnalogBytes;
    return {
        {0, 4, 0, Gen2RecordKind::Analog, kAnalogBytes, {}},
        {704, 6, 8, Gen2RecordKind::Analog, kAnalogBytes, {}},
        {1760, 4, 4, Gen2RecordKind::Analog, kAnalogBytes, {}},
        {2464, 7, 14, Gen2RecordKind::Analog, kAnalogBytes, {}},
        {gen2::kTemperatureOffset, 9, 21, Gen2RecordKind::Analog, kAnalogBytes, {}},
        {gen2::kLambdaOffset, 2, 30, Gen2RecordKind::Lambda, gen2::kLambdaBytes, {}},
        {gen2::kSwitchOffset, 4, 32, Gen2RecordKind::Switch, gen2::kSwitchBytes, {}},
        {gen2::kDigitalOffset, 4, 36, Gen2RecordKind::Digital, gen2::kDigitalBytes, {}},
        {gen2::kSpeedOffset, 4, 40, Gen2RecordKind::Speed, gen2::kSpeedBytes, {}},
    };
}

// The eleventh analog record goes back to entry 8, which the first two rows leave out. The last
// row finds its pins by the names SPD3 and SPD4, so its first entry of 0 is not used, and its
// records are imported without the switch type test.
std::vector<Gen2InputGroup> Hqv3Groups()
{
    using gen2::kAnalogBytes;
    return {
        {0, 8, 0, Gen2RecordKind::Analog, kAnalogBytes, {}},
        {gen2::kTemperatureOffset, 5, 9, Gen2RecordKind::Analog, kAnalogBytes, {}},
        {8 * kAnalogBytes, 2, 15, Gen2RecordKind::Analog, kAnalogBytes, {}},
        {10 * kAnalogBytes, 1, 8, Gen2RecordKind::Analog, kAnalogBytes, {}},
        {gen2::kDigitalOffset, 2, 19, Gen2RecordKind::Digital, gen2::kDigitalBytes, {}},
        {gen2::kSpeedOffset, 2, 21, Gen2RecordKind::Speed, gen2::kSpeedBytes, {}},
        {gen2::kSwitchOffset, 2, 0, Gen2RecordKind::Switch, gen2::kSwitchBytes, {"SPD3", "SPD4"}},
    };
}

// The three creators are plain functions because the traits hold a function pointer. They differ
// in the family's factory, and the HQV3 one calls CreateImportedSlave instead of
// CreateSlaveDevice.
IQuarnDevice* CreateRqv3Expander(std::int16_t type, IQuarnDevice* root)
{
    return CQuarnDevicesFactory<Dev_RQV3>::Instance()->CreateSlaveDevice(type, root);
}

IQuarnDevice* CreateHqv3Expander(std::int16_t type, IQuarnDevice* root)
{
    return CQuarnDevicesFactory<Dev_HQV3>::Instance()->CreateImportedSlave(type, root);
}

IQuarnDevice* CreateKvrExpander(std::int16_t type, IQuarnDevice* root)
{
    return CQuarnDevicesFactory<Dev_WFT>::Instance()->CreateSlaveDevice(type, root);
}

bool NameContains(const std::string& name, const std::string& part)
{
    return name.find(part) != std::string::npos;
}

} // namespace

// The traits are built on the first call and live until the program ends. That matters because the
// importer keeps a reference to them and not a copy.
const Gen2ImportTraits& GetRqv3ImportTraits()
{
    static const Gen2ImportTraits traits = [] {
        Gen2ImportTraits t;
        t.MainHardwareType = 0;
        t.MainGroups = Rqv3Groups();
        // Indexed by reference code minus 16: code 16 gives pin 53, code 19 pin 56 and code 20 pin
        // 49.
        t.ReferencePins = {53, 54, 55, 56, 49, 50, 51, 52};
        t.CreateExpander = &CreateRqv3Expander;
        t.UpgradeLoggingRates = &UpgradeImportedLoggingRates<Dev_RQV3>;
        return t;
    }();
    return traits;
}

const Gen2ImportTraits& GetHqv3ImportTraits()
{
    static const Gen2ImportTraits traits = [] {
        Gen2ImportTraits t;
        t.MainHardwareType = 2;
        t.MainGroups = Hqv3Groups();
        // Only codes 19 to 22 lead to a pin here, 24 to 27; the other codes give 0.
        t.ReferencePins = {0, 0, 0, 24, 25, 26, 27, 0};
        t.CreateExpander = &CreateHqv3Expander;
        t.UpgradeLoggingRates = &UpgradeImportedLoggingRates<Dev_HQV3>;
        return t;
    }();
    return traits;
}

const Gen2ImportTraits& GetKvrImportTraits()
{
    static const Gen2ImportTraits traits = [] {
        Gen2ImportTraits t;
        // MainGroups stays empty for this instance, so no input records of the main device are
        // read; its outputs and the expanders are still imported.
        t.MainHardwareType = 6;
        t.ExpanderReferencesZero = true;
        t.CommsBytes = gen2::kKvrCommsBytes;
        // The comms size must cover all CAN sections, 64 of them from offset 32208, because the
        // constructor copies no more than this many bytes.
        t.CanSectionsOffset = 32208;
        t.CanSectionCount = 64;
        // The one instance with an expander block, so Convert also writes the expanders into the
        // image.
        t.ExpanderBlockOffset = 20652;
        t.CreateExpander = &CreateKvrExpander;
        t.UpgradeLoggingRates = &UpgradeImportedLoggingRates<Dev_WFT>;
        return t;
    }();
    return traits;
}

// The sections are copied, so the caller's buffers may go away afterwards, but the traits are kept
// by reference and must outlive the importer. A section that is too short throws here, before any
// configuration is touched.
CGen2toGen3Importer::CGen2toGen3Importer(const Gen2ImportTraits& traits, std::span<const std::uint8_t> inputs,
                                         std::span<const std::uint8_t> outputs, std::span<const std::uint8_t> comms)
    : m_traits(traits), m_inputs(CopySection(inputs, gen2::kInputsBytes, "input")),
      m_outputs(CopySection(outputs, gen2::kOutputsBytes, "output")),
      m_comms(CopySection(comms, traits.CommsBytes, "comms"))
{
}

std::string CGen2toGen3Importer::ValidationMessage(const std::vector<std::string>& feedback)
{
    std::string text = "The following pins could not be imported.\n\n";
    for (std::size_t i = 0; i < feedback.size() && i < kListedFindings; ++i) {
        text += feedback[i];
        // The validator's entries already end their line.
        if (feedback[i].empty() || feedback[i].back() != '\n')
            text += "\n";
    }
    if (feedback.size() >= kListedFindings)
        text += "...\n";
    text += "\nYou will need to configure these pins manually.";
    return text;
}

// Returns true once the steps have run, even if some pins could not be imported; those are
// reported in message boxes. Exceptions from the steps are not caught here and can leave the tree
// partly filled.
bool CGen2toGen3Importer::Convert(CDeviceConfig* config)
{
    if (config == nullptr)
        return false;
    IQuarnDevice* root = config->GetRootDevice();
    if (root == nullptr)
        return false;
    // May be null. It is used only after ImportExpander has returned a device, and that method
    // returns null when the root lacks this interface.
    auto* slaves = InterfaceOf<ISlaveDevicesMgr>(root);
    CExpanderCollection expanders;
    // Cleared so that a second call does not report the outputs of the first one again.
    m_outputsOfUnknownMode.clear();

    ImportMainDevice(*root);
    for (int index = 0; index < 2; ++index) {
        // An expander slot with nothing configured gets no device.
        if (!AnyRecordConfigured(index))
            continue;
        if (IQuarnDevice* expander = ImportExpander(index, *root)) {
            slaves->AddSlave(expander);
            expanders.AddExpander(expander);
        }
    }
    // Called once after all devices, so the user sees a single list for the main device and the
    // expanders.
    ReportUnloadedOutputs();

    // Runs after the expanders are attached, so that it sees the complete tree.
    if (m_traits.UpgradeLoggingRates)
        m_traits.UpgradeLoggingRates(*config);

    CValidator validator;
    // The validator walks the tree as a visitor and collects its findings, which are shown only if
    // there are any.
    root->Accept(validator);
    if (!validator.GetFeedback().empty()) {
        ShowMessageBox(QString::fromStdString(ValidationMessage(validator.GetFeedback())),
                       QStringLiteral("Import Configuration"), MB_OK | MB_ICONINFORMATION);
    }

    if (CDeviceConfigHelper* helper = config->GetHelper()) {
        // The image is built from the finished tree first; only then are its size and contents
        // good for the block below.
        helper->Build(0);
        const std::int32_t size = config->GetImageSize();
        // Skips instances without an expander block (offset -1) and images too short for it. With
        // offset 20652 the image must hold at least 20652 + kCanMessageTemplatesEnd bytes. This
        // also keeps the subspan below inside the image and its length from going negative.
        if (m_traits.ExpanderBlockOffset >= 0 && config->GetConstImage() != nullptr &&
            size - m_traits.ExpanderBlockOffset >= static_cast<std::int32_t>(kCanMessageTemplatesEnd)) {
            config->WriteImage().Edit([&](std::span<std::uint8_t> image) {
                expanders.StoreInImage(image.subspan(static_cast<std::size_t>(m_traits.ExpanderBlockOffset),
                                                     static_cast<std::size_t>(size - m_traits.ExpanderBlockOffset)));
            });
        }
        helper->CheckChannelCount(true);
    }
    return true;
}

// Picks an importer method for each group and sends the group's records through it. If the device
// gives no pins by name, the inputs are skipped but the outputs are still imported.
void CGen2toGen3Importer::ImportMainDevice(IQuarnDevice& root)
{
    const gen2::Bytes inputs(m_inputs);
    m_importingExpander = false;
    PinMap pins;
    auto* manager = InterfaceOf<IPinsManager>(&root);
    if (manager && manager->GetInputPinsByName(pins)) {
        for (const Gen2InputGroup& group : m_traits.MainGroups) {
            RecordImporter importer = nullptr;
            switch (group.Kind) {
            case Gen2RecordKind::Analog: importer = &CGen2toGen3Importer::ImportAnalogInput; break;
            case Gen2RecordKind::Lambda: importer = &CGen2toGen3Importer::ImportLambdaInput; break;
            case Gen2RecordKind::Switch:
                // Named lookup means that the pins need not be of switch type, so the variant
                // without the type test is used.
                importer = group.LookupNames.empty() ? &CGen2toGen3Importer::ImportSwitchInput
                                                     : &CGen2toGen3Importer::ImportSwitchInputOnAnyPin;
                break;
            case Gen2RecordKind::Digital: importer = &CGen2toGen3Importer::ImportDigitalInput; break;
            case Gen2RecordKind::Speed: importer = &CGen2toGen3Importer::ImportSpeedInput; break;
            }
            ImportInputRecords(inputs.Sub(group.Offset, group.Count * group.RecordBytes), group.RecordBytes,
                               group.FirstEntry, group.Count, m_traits.MainHardwareType, pins, importer,
                               group.LookupNames);
        }
        // Has to wait until all groups are done, because the reference pin may turn up in a later
        // group than the pins that need it.
        ApplyPendingReferencePins();
    }
    ImportOutputs(gen2::Bytes(m_outputs).Sub(gen2::kMainOutputsOffset, gen2::kAuxOutputCount * gen2::kAuxOutputBytes),
                  root);
}

// Looks at one byte of each record of the expander: byte 4, where the importers read the method
// code, for inputs, and the mode byte for outputs. ImportInputRecords goes by the channel number
// instead, so an expander can be created although none of its inputs is filled.
bool CGen2toGen3Importer::AnyRecordConfigured(int index) const
{
    const gen2::Bytes inputs(m_inputs);
    const gen2::Bytes outputs(m_outputs);
    for (std::int32_t i = 0; i < gen2::kExpanderAnalogCount; ++i) {
        if (inputs.Byte(gen2::kExpanderAnalogOffset[index] + i * gen2::kAnalogBytes + 4) != 0)
            return true;
    }
    for (std::int32_t i = 0; i < gen2::kExpanderDigitalCount; ++i) {
        if (inputs.Byte(gen2::kExpanderDigitalOffset[index] + i * gen2::kDigitalBytes + 4) != 0)
            return true;
    }
    for (std::int32_t i = 0; i < gen2::kAuxOutputCount; ++i) {
        if (outputs.Byte(gen2::kExpanderOutputsOffset[index] + i * gen2::kAuxOutputBytes + gen2::kAuxOutputMode) != 0)
            return true;
    }
    return false;
}

// Returns a filled device that the caller must attach, or null for an unknown type code, a root
// that takes no slaves, or a device without named input pins.
IQuarnDevice* CGen2toGen3Importer::ImportExpander(int index, IQuarnDevice& root)
{
    const gen2::Bytes inputs(m_inputs);
    const std::int16_t code = inputs.Int16(gen2::kExpanderTypeOffset[index]);
    if ((code != 0 && code != 1) || InterfaceOf<ISlaveDevicesMgr>(&root) == nullptr || !m_traits.CreateExpander)
        return nullptr;
    std::unique_ptr<IQuarnDevice, DestroyDevice> device(m_traits.CreateExpander(code == 0 ? kJ444 : kJ412, &root));
    auto* manager = device ? InterfaceOf<IPinsManager>(device.get()) : nullptr;
    PinMap pins;
    if (manager == nullptr || !manager->GetInputPinsByName(pins))
        return nullptr;

    // The role object supplies the template names, template types and default address to look for:
    // index 0 is the primary expander, index 1 the secondary.
    if (index == 0)
        ImportExpanderCanAddress(CPrimaryExpander(device.get()), *device);
    else
        ImportExpanderCanAddress(CSecondaryExpander(device.get()), *device);

    // ImportReferencePin reads this flag to treat expander pins differently. It must be back to
    // false before the next main device is imported.
    m_importingExpander = true;
    const std::int16_t type = device->GetHardwareType();
    ImportInputRecords(inputs.Sub(gen2::kExpanderAnalogOffset[index], gen2::kExpanderAnalogCount * gen2::kAnalogBytes),
                       gen2::kAnalogBytes, 0, gen2::kExpanderAnalogCount, type, pins,
                       &CGen2toGen3Importer::ImportAnalogInput);
    // The digital pins follow the analog ones in the pin list, so their first entry is the analog
    // count.
    ImportInputRecords(inputs.Sub(gen2::kExpanderDigitalOffset[index], gen2::kExpanderDigitalCount * gen2::kDigitalBytes),
                       gen2::kDigitalBytes, gen2::kExpanderAnalogCount, gen2::kExpanderDigitalCount, type, pins,
                       &CGen2toGen3Importer::ImportDigitalInput);
    // Applied for each device separately, so a reference pin found on one device is not given to
    // pins of another.
    ApplyPendingReferencePins();
    m_importingExpander = false;
    ImportOutputs(gen2::Bytes(m_outputs).Sub(gen2::kExpanderOutputsOffset[index],
                                             gen2::kAuxOutputCount * gen2::kAuxOutputBytes),
                  *device);
    // Gives up ownership; from here on the deleter no longer frees the device.
    return device.release();
}

// Finds the expander's base address in the CAN sections. The address of the input template is
// preferred, the output template's is the fallback, and without either the default is set and the
// user told.
void CGen2toGen3Importer::ImportExpanderCanAddress(const CExpander& expander, IQuarnDevice& device) const
{
    const gen2::Bytes comms(m_comms);
    std::int64_t start = -1;
    std::int64_t end = -1;
    // Stops once both addresses are known. Until then a later match replaces an earlier one of the
    // same kind.
    for (std::int32_t i = 0; i < m_traits.CanSectionCount && (start < 0 || end < 0); ++i) {
        const gen2::Bytes section =
            comms.Sub(m_traits.CanSectionsOffset + i * gen2::kCanSectionBytes, gen2::kCanSectionBytes);
        const std::int16_t code = section.Int16(gen2::kCanTemplateCode);
        // Held in 64 bits so that the high word can be added without overflow. An extended address
        // with high word 1 is at least 65536, fails the small test below and is ignored.
        std::int64_t base = section.Word(gen2::kCanBaseLow);
        if (section.Int16(gen2::kCanExtended) != 0)
            base += static_cast<std::int64_t>(section.Word(gen2::kCanBaseHigh)) << 16;
        const std::string name = section.Text(gen2::kCanName, gen2::kCanNameBytes);
        const bool small = base <= 0xFFFF;
        // A section must match by name part, template code and address range. The small test
        // stands before the cast to int, so the cast cannot cut the value.
        if (NameContains(name, expander.GetInputTemplateName()) && code == expander.GetInputTemplateType() && small &&
            IsExpanderCanAddress(static_cast<int>(base))) {
            start = base;
        } else if (NameContains(name, expander.GetOutputTemplateName()) && code == expander.GetOutputTemplateType() &&
                   small && IsExpanderCanAddressEnd(static_cast<int>(base))) {
            end = base;
        }
    }
    if (start >= 0) {
        device.SetBaseAddress(static_cast<std::uint32_t>(start));
    } else if (end >= 0) {
        // The output template's address lies 3 above the base, so base N is recovered from N + 3.
        device.SetBaseAddress(static_cast<std::uint32_t>(end - 3));
    } else {
        ShowMessageBox(QStringLiteral("The CAN Address of ") + QString::fromStdString(expander.GetRoleName()) +
                           QStringLiteral(" expander could not be imported and was set to ") +
                           expander.GetBaseAddressText() +
                           QStringLiteral("\n\nPlease check the properties of the device configured."),
                       QStringLiteral("Import Expander Configuration"), MB_OK | MB_ICONINFORMATION);
        device.SetBaseAddress(static_cast<std::uint32_t>(expander.GetDefaultBaseAddress()));
    }
    // Set before the outputs are imported, so that ImportOutputs can name the expander by its role
    // in its list.
    device.SetName(expander.GetRoleName());
}

void CGen2toGen3Importer::ImportOutputs(const gen2::Bytes& records, IQuarnDevice& device)
{
    auto* manager = InterfaceOf<IPinsManager>(&device);
    std::vector<IOutputPin*> pins;
    if (manager == nullptr || !manager->GetOutputPins(pins))
        return;
    const gen2::Bytes videoSync = gen2::Bytes(m_outputs).Sub(gen2::kVideoSyncOffset, gen2::kVideoSyncBytes);
    const Gen2OutputModeLoader& loader = GetGen2OutputModeLoader();
    // Record i belongs to output pin i. Records beyond the device's pins are dropped, and pins
    // beyond the records stay untouched.
    for (std::size_t i = 0; i < static_cast<std::size_t>(gen2::kAuxOutputCount) && i < pins.size(); ++i) {
        const gen2::Bytes record =
            records.Sub(static_cast<std::int32_t>(i) * gen2::kAuxOutputBytes, gen2::kAuxOutputBytes);
        if (record.size() < static_cast<std::size_t>(gen2::kAuxOutputBytes) ||
            record.Int16(gen2::kAuxOutputConfigured) == 0)
            continue;
        // Checked only when a configured output turns up, so an import without outputs works even
        // if no loader is installed.
        if (!loader)
            throw EMissingWiring("SetGen2OutputModeLoader");
        // Clears earlier settings before the loader fills the pin. If the loader returns false,
        // the pin is listed for the user and the import goes on.
        pins[i]->Reset();
        if (!loader(*pins[i], record.span(), videoSync.span()))
            m_outputsOfUnknownMode.push_back(pins[i]->GetPinName() + " of " +
                                             (device.GetName().empty() ? device.GetHardwareName() : device.GetName()));
    }
}

void CGen2toGen3Importer::ReportUnloadedOutputs() const
{
    if (m_outputsOfUnknownMode.empty())
        return;
    QString text = QStringLiteral("The following outputs could not be imported: their output mode is not known.\n\n");
    for (const std::string& output : m_outputsOfUnknownMode)
        text += QString::fromStdString(output) + QLatin1Char('\n');
    text += QStringLiteral("\nYou will need to configure these outputs manually.");
    ShowMessageBox(text, QStringLiteral("Import Configuration"), MB_OK | MB_ICONINFORMATION);
}
