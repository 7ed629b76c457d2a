// The configuration rules of a send: user conditions for every device, and
// for the KVR logger the display, the CAN addresses of the peripherals, the
// CAN bus load of their logging and the auxiliary outputs.

#include "workflow/send_rules.h"

#include "channels/dictionary/channel_list.h"
#include "channels/references/image_sections.h"
#include "config/document/config_image.h"
#include "config/document/device_config_helper_t.h"
#include "config/document/device_config_t.h"
#include "config/tree/function_sections.h"
#include "device/hardware_types.h"
#include "device/interface_id.h"
#include "device/slave_devices_mgr.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "workflow/config_workflow_shell.h"
#include "workflow/config_send.h"
#include "workflow/config_open_save.h"
#include "workflow/current_configuration.h"
#include "workflow/main_form_view.h"
#include "workflow/slave_records.h"
#include "workflow/transfer_support.h"

#include <cstring>

namespace {

using namespace send_rules;
using KvrDocument = CDeviceConfigT<Dev_WFT>;

constexpr std::int32_t kCanTypeOffset = 0;
constexpr std::int32_t kCanBusOffset = 7880;
constexpr std::int32_t kCanUncheckedOffset = 7884;
constexpr std::int32_t kCanIdentifierOffset = 7888;
constexpr std::int32_t kCanNameOffset = 7894;
constexpr std::int32_t kCanNameBytes = 8044 - kCanNameOffset;

std::uint16_t Word(const std::uint8_t* at, std::int32_t offset)
{
    return static_cast<std::uint16_t>(ReadImageInt16(at, offset));
}

const std::uint8_t* CanSection(const std::uint8_t* image, int index)
{
    return image + function_sections::kCanTemplatesOffset + index * function_sections::kCanTemplateBytes;
}

} // namespace

int GetDisplayAuxOutputCount(int hardwareType)
{
    switch (hardwareType) {
    case 0:
    case 3: return 8;
    case 2:
    case 8:
    case 10: return 4;
    default: return 0;
    }
}

std::int64_t SlaveSlotCanLoad(const std::uint8_t* slot)
{
    const SlaveSlotInfo info = ReadSlotFields(slot);
    const HardwareTypeInfo* row = GetHardwareInfo(static_cast<std::int16_t>(info.hardwareType));
    if (row == nullptr)
        return 0;
    std::int64_t samples = 0;
    std::int64_t bytes = 0;
    for (int pin = 0; pin < kMaxHardwarePins; ++pin) {
        const std::uint8_t* record = slot + kPinRecordsOffset + pin * kPinRecordBytes;
        const std::uint16_t divider = Word(record, 0);
        if (divider == 0)
            continue;
        // The pin's share of its source's rate, kept to 16 bits as the logger does.
        const auto rate = static_cast<std::uint16_t>(GetPinSampleRate(*row, pin));
        const std::int64_t perSecond = rate / divider;
        samples += perSecond;
        bytes += perSecond * Word(record, 2);
    }
    return bytes * (samples <= kDenseSampleLimit ? 19 : 15);
}

std::map<int, std::int64_t> CanBusLoads(CDeviceConfig& document)
{
    std::map<int, std::int64_t> loads;
    const std::uint8_t* image = document.GetConstImage();
    const int count = GetSlaveCount(image);
    for (int slot = 0; slot < count; ++slot) {
        const std::uint8_t* bytes = GetSlaveSlot(image, slot);
        loads[ReadSlotFields(bytes).canBus] += SlaveSlotCanLoad(bytes);
    }
    if (auto* kvr = dynamic_cast<KvrDocument*>(&document)) {
        for (int expander = 1; expander <= 2; ++expander) {
            std::int16_t bus = 0;
            bool highSpeed = false;
            if (kvr->GetHelperT()->GetExpanderCommsTemplate(expander, &bus, &highSpeed))
                loads[bus] += highSpeed ? kExpanderHighSpeedLoad : kExpanderLoad;
        }
    }
    return loads;
}

bool CConfigSend::CheckUserConditions(IProgress* section)
{
    UpdateProgress(section, [](IProgress& p) {
        p.BeginStage(25, 1);
        p.SetOperation("Checking configuration");
    });
    const std::uint8_t* block = m_current.Document->GetConstImage() + image_sections::kUserConditions;
    const int count = ReadImageInt16(block, kUserConditionCountOffset);
    for (int i = 0; i < count && i < kMaxUserConditions; ++i) {
        const std::uint8_t* record = block + i * kUserConditionBytes;
        const std::int16_t output = ReadImageInt16(record, kConditionOutputOffset);
        if (Word(record, kConditionCountOffset) != 0 || output <= 0)
            continue;
        QString name = QStringLiteral("Unknown");
        CHANNEL_LIST_ENTRY entry;
        if (const ChannelList* list = m_current.Document->GetChannelList(); list && list->TryGetChannel(output, entry))
            name = AnsiToUnicode(std::string(entry.Name, strnlen(entry.Name, sizeof entry.Name)));
        m_current.Shell.ShowErrorMessage(QStringLiteral("User condition %1 has an output channel (").arg(i + 1) + name
                                     + QStringLiteral(") but no conditions defined.\n")
                                     + QStringLiteral("This configuration cannot be sent to the KVR until this "
                                                      "error is corrected.\n\n")
                                     + QStringLiteral("Please check your user conditions setup."),
                                 QStringLiteral("Invalid User Condition"), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (section)
        section->StageStep(1);
    return true;
}

bool CConfigSend::AskSendAnyway(const QString& text, const QString& detail)
{
    return m_current.Shell.ShowErrorMessageEx(text, detail, m_current.MainForm.GetCaption(), MB_YESNO | MB_ICONINFORMATION, IDYES)
        == IDYES;
}

bool CConfigSend::CheckBeforeSend(IProgress* section, CDashComms*)
{
    auto* document = dynamic_cast<KvrDocument*>(m_current.Document.get());
    if (document == nullptr)
        return false;
    CProgressNestedSection conditions(0, 50, section);
    CProgressNestedSection rules(50, 100, section);
    if (!CheckUserConditions(&conditions))
        return false;
    const QString anyway = QStringLiteral("Do you want to send the configuration anyway ?");
    CDeviceConfigHelperT<Dev_WFT>* helper = document->GetHelperT();
    const std::uint8_t* image = document->GetConstImage();

    int displayType = -1;
    const bool hasDisplaySlave = helper->GetFirstDisplaySlaveType(&displayType);
    if (helper->HasDisplaySetup() && !helper->HasOwnDisplay() && !hasDisplaySlave && !helper->HasDisplaySlaveTemplate()
        && !AskSendAnyway(QStringLiteral("There are channels configured in the display setup, but no display device "
                                         "present (e.g. RQV2)."),
                          anyway))
        return false;
    rules.SetPercent(25);

    // Each bus's peripherals take the identifiers from its base up to the span.
    std::int32_t lows[kCheckedBuses] = {};
    std::int32_t highs[kCheckedBuses] = {};
    if (auto* slaves = InterfaceOf<ISlaveDevicesMgr>(document->GetRootDevice())) {
        for (int bus = 0; bus < kCheckedBuses; ++bus) {
            lows[bus] = slaves->GetBusBaseId(static_cast<std::uint16_t>(bus));
            highs[bus] = lows[bus] + slaves->GetBusIdSpan();
        }
    }
    QString overlaps;
    for (int k = 0; k < kCanSections; ++k) {
        const std::uint8_t* can = CanSection(image, k);
        if (ReadImageInt16(can, kCanTypeOffset) == 0 || ReadImageInt16(can, kCanUncheckedOffset) != 0)
            continue;
        const std::int32_t id = Word(can, kCanIdentifierOffset);
        const std::int16_t bus = ReadImageInt16(can, kCanBusOffset);
        const bool inRange = bus >= 0 && bus < kCheckedBuses && id >= lows[bus] && id <= highs[bus];
        if (!inRange && id != 0)
            continue;
        const auto* name = reinterpret_cast<const char*>(can + kCanNameOffset);
        const std::string text(name, strnlen(name, kCanNameBytes));
        overlaps += QStringLiteral("CAN %1").arg(k + 1);
        if (!text.empty())
            overlaps += QStringLiteral(" - ") + AnsiToUnicode(text);
        overlaps += QStringLiteral("\n");
    }
    if (!overlaps.isEmpty()
        && !AskSendAnyway(QStringLiteral("The following CAN communication sections are causing CAN address overlaps\n")
                              + QStringLiteral("with peripheral devices:\n\n") + overlaps
                              + QStringLiteral("\nYou should move the base address of your peripheral devices in the\n")
                              + QStringLiteral("connections setup dialog or reconfigure the conflicting CAN "
                                               "communications devices."),
                          anyway))
        return false;
    rules.SetPercent(50);

    if (!CheckCanBusLoads(CanBusLoads(*document)))
        return false;
    rules.SetPercent(75);

    int configured = 0;
    for (int i = 0; i < kCheckedAuxOutputs; ++i) {
        if (Word(image + image_sections::kAuxOutputs + i * kAuxOutputBytes, kAuxOutputConfiguredOffset) != 0)
            ++configured;
    }
    if (configured > 0 && !helper->HasOwnDisplay()) {
        const QString goOn = QStringLiteral("Do you want to continue ?");
        if (hasDisplaySlave) {
            const int supported = GetDisplayAuxOutputCount(displayType);
            if (configured >= supported
                && !AskSendAnyway(QStringLiteral("There are invalid auxiliary outputs configured.\n")
                                      + QStringLiteral("The selected display device only supports %1 auxiliary "
                                                       "outputs.")
                                            .arg(supported),
                                  goOn))
                return false;
        } else if (!AskSendAnyway(QStringLiteral("There are auxiliary outputs configured but no display device "
                                                 "present."),
                                  goOn)) {
            return false;
        }
    }
    rules.SetPercent(100);
    return true;
}

bool CConfigSend::CheckCanBusLoads(const std::map<int, std::int64_t>& loads)
{
    for (const auto& [bus, load] : loads) {
        if (load >= kBusLoadRefused) {
            m_current.Shell.ShowErrorMessage(
                QStringLiteral("The logging that you have configured requires more bandwidth than is available on "
                               "CAN bus %1.\n\nYou must fix this by reducing the number of logged channels or "
                               "logging rates in the logging setup dialog.\n\n")
                        .arg(bus)
                    + QStringLiteral("This configuration cannot be sent."),
                m_current.MainForm.GetCaption(), MB_OK | MB_ICONERROR);
            return false;
        }
        if (load >= kBusLoadWarned
            && !AskSendAnyway(QStringLiteral("The logging that you have configured is close to the bandwidth limit "
                                             "on CAN bus %1.\n\nYou can fix this by reducing the number of logged "
                                             "channels or logging rates in the logging setup dialog.")
                                  .arg(bus),
                              QStringLiteral("Do you want to send the configuration anyway ?")))
            return false;
    }
    return true;
}
