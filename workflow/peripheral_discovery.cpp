// Before a send: the listed slaves found on the CAN buses, the user told of
// missing and surplus devices, and the slaves' firmware checked and updated.

#include "comms/can_comms.h"
#include "comms/commsexception.h"
#include "comms/connection_manager.h"
#include "comms/connection_records.h"
#include "comms/dash_comms.h"
#include "comms/device_discovery.h"
#include "comms/gateway_to_can_comms_protocol.h"
#include "comms/memory_areas.h"
#include "device/hardware_types.h"
#include "device/kvr/dev_wft.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "workflow/config_workflow_shell.h"
#include "workflow/config_send.h"
#include "workflow/config_open_save.h"
#include "workflow/current_configuration.h"
#include "workflow/main_form_view.h"
#include "workflow/slave_config_senders.h"
#include "workflow/slave_records.h"
#include "workflow/transfer_support.h"

#include <memory>

namespace {

// The CAN device slot of the older loggers that may not announce themselves.
constexpr int kDash2Slot = 4;
constexpr int kCanBusCount = 6;
constexpr unsigned kQuestion = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
constexpr unsigned kThreeWay = MB_YESNOCANCEL | MB_ICONWARNING;

QString Text(const std::string& text)
{
    return AnsiToUnicode(text);
}

// A box with the question after the text; in quiet mode the text is kept
// and the quiet answer counts.
int Ask(IConfigWorkflowShell& shell, const QString& text, const QString& question, const QString& caption,
        unsigned flags, int quietAnswer)
{
    if (shell.IsQuietErrors()) {
        shell.AddQuietMessage(text);
        return quietAnswer;
    }
    return ShowMessageBox(question.isEmpty() ? text : text + QStringLiteral("\r\n\r\n") + question, caption, flags);
}

bool IsLocalOnly(const CGEXNETConfigSender& sender)
{
    return sender.GetCapabilities() == kSlaveLocal;
}

} // namespace

bool CConfigSend::DiscoverPeripherals(CGEXNETConfigSender** senders, int count,
                                                         IProgress* progress)
{
    if (count <= 0)
        return true;
    std::string surplus;
    const int found = SearchPeripherals(senders, count, progress, &surplus);
    bool goOn = true;
    if (found != count) {
        std::string missing;
        for (int i = 0; i < count; ++i) {
            if (!senders[i]->IsIdentified()) {
                missing += senders[i]->GetName() + "\n";
                senders[i]->SetExcluded(true);
            }
        }
        goOn = Ask(m_current.Shell,
                   QStringLiteral("Not all peripheral devices were found. The following devices are missing:\n\n")
                       + Text(missing) + QStringLiteral("\n")
                       + QStringLiteral("Check that all peripheral devices are connected and powered on.\nAlso "
                                        "check that all peripheral devices are connected to the correct CAN "
                                        "bus.\n\nContinuing with the send configuration operation will "
                                        "configure\nthe KVR and all peripheral devices that were discovered."),
                   QStringLiteral("Do you want to continue ?"), QStringLiteral("Peripheral Device(s) Not Found"),
                   kQuestion, IDNO)
            == IDYES;
    }
    if (goOn && !surplus.empty() && m_current.Shell.WarnSurplusDevices()) {
        goOn = Ask(m_current.Shell,
                   QStringLiteral("The following devices were found but are not part of the current "
                                  "configuration:\n\n")
                       + Text(surplus) + QStringLiteral("\n")
                       + QStringLiteral("Please check that the configuration contains all of the devices intended "
                                        "for use.\n")
                       + QStringLiteral("Please disconnect all devices that are not required for the current "
                                        "configuration."),
                   QStringLiteral("Do you want to continue ?"), QStringLiteral("Surplus Peripheral Device(s) Found"),
                   kQuestion, IDNO)
            == IDYES;
    }

    bool updated = false;
    for (int j = 0; goOn && j < count; ++j) {
        CGEXNETConfigSender* sender = senders[j];
        IFirmwareUpgrader* upgrader = sender->GetFirmwareUpgrader();
        if (!upgrader || sender->IsExcluded() || sender->IsFirmwareOk() || !sender->IsIdentified())
            continue;
        const int answer = QueryUpgradeDeviceFirmware(sender);
        if (answer == IDCANCEL) {
            goOn = false;
            break;
        }
        if (answer != IDYES)
            continue;
        const QString name = Text(sender->GetName());
        if ((sender->GetCapabilities() & kSlaveAlwaysRebased)
            || !HasCanAddressConflict(senders, count, j + 1, sender->GetDiscoveryMessage())) {
            std::string reason;
            const int result = upgrader->UpgradeDeviceFirmware(&reason);
            if (result == IFirmwareUpgrader::kUpdated) {
                updated = true;
                continue;
            }
            sender->SetExcluded(true);
            QString text = QStringLiteral("An error occurred while updating the firmware for the device '") + name
                + QStringLiteral("'\n\n");
            if (result == IFirmwareUpgrader::kLoaderFailed)
                text += Text(reason) + QStringLiteral("\n\n");
            text += QStringLiteral("This device will be excluded from the configuration.");
            m_current.Shell.ShowErrorMessage(text, QStringLiteral("Error During Firmware Update"), MB_OK | MB_ICONWARNING);
        } else {
            sender->SetExcluded(true);
            m_current.Shell.ShowErrorMessage(
                QStringLiteral("Another device exists at a CAN address that conflicts with the device '") + name
                    + QStringLiteral("'\n\n'") + name + QStringLiteral("' cannot be updated, as ")
                    + m_current.MainForm.GetApplicationTitle()
                    + QStringLiteral(" is unable to assign a new CAN address to it.\nIt will be excluded from the "
                                     "configuration."),
                QStringLiteral("Conflicting CAN Addresses"), MB_OK | MB_ICONWARNING);
        }
    }

    if (goOn && updated) {
        SearchPeripherals(senders, count, progress, nullptr);
        for (int i = 0; goOn && i < count; ++i) {
            if (senders[i]->GetFirmwareUpgrader() && !senders[i]->IsExcluded())
                goOn = VerifyUpdatedFirmware(senders[i]);
        }
    }
    return goOn;
}

int CConfigSend::SearchPeripherals(CGEXNETConfigSender** senders, int count, IProgress* progress,
                                                      std::string* surplus)
{
    if (count <= 0)
        return 0;
    int found = 0;
    bool anyRemote = false;
    for (int i = 0; i < count; ++i) {
        if (IsLocalOnly(*senders[i]))
            ++found;
        else
            senders[i]->SetDiscoveryMessage(nullptr);
        anyRemote = anyRemote || (senders[i]->GetCapabilities() & kSlaveViaGateway);
    }
    UpdateProgress(progress, [](IProgress& p) { p.SetOperation("Searching for Devices..."); });
    try {
        const CDeviceConnectionInfo* connection = GetDeviceConnectionMgr().GetCurrentConnection();
        const int type = connection ? connection->GetType() : -1;
        bool ip = false;
        if (type == CONNECTION_TYPE_IP)
            ip = dynamic_cast<const CIPDeviceConnectionInfo*>(connection) != nullptr;
        else if (type != CONNECTION_TYPE_CAN && type != CONNECTION_TYPE_USB)
            throw CCommsException(0, 1, "No connection type or invalid connection type is active.");
        if (anyRemote) {
            CDeviceDiscoveryMessage* chain = nullptr;
            if (DiscoverDevices(GetPeripheralSearchId(), ip, connection, &chain, true)) {
                const DiscoveryChain owned(chain);
                found += MatchDiscoveredToSenders(chain, senders, count, surplus);
            }
        }
    } catch (const CCommsException&) {
        // Unfound slaves are named in the missing-devices question.
    }
    if (found >= count)
        return found;
    bool probe = false;
    for (int i = 0; i < count; ++i)
        probe = probe || (!senders[i]->IsIdentified() && (senders[i]->GetCapabilities() & kSlaveProbedAtFixedAddress));
    if (probe) {
        CDeviceDiscoveryMessage* chain = nullptr;
        if (DoActiveRQV2Discovery(&chain)) {
            const DiscoveryChain owned(chain);
            found += MatchDiscoveredToSenders(chain, senders, count, surplus);
        }
    }
    return found;
}

bool CConfigSend::DoActiveRQV2Discovery(CDeviceDiscoveryMessage** chain)
{
    *chain = nullptr;
    CDeviceDiscoveryMessage* tail = nullptr;
    const auto requestId = static_cast<std::uint16_t>(GetCanSlotRequestId(kDash2Slot));
    const auto responseId = static_cast<std::uint16_t>(GetCanSlotResponseId(kDash2Slot));
    const HardwareTypeInfo* rqv2 = GetHardwareInfo(0);
    for (int bus = 0; bus < kCanBusCount; ++bus) {
        try {
            auto transport = CGEXNETConfigSender::OpenGatewayToCAN(requestId, responseId,
                                                                   static_cast<std::uint8_t>(bus), 0, 0, 0,
                                                                   rqv2->TransferSize, false);
            std::uint8_t id[4] = {};
            transport->ReadSwapped(id, 4, MemoryArea::DeviceId, 0);
            const std::uint32_t deviceId = (std::uint32_t(id[1]) << 24) | (std::uint32_t(id[0]) << 16)
                | (std::uint32_t(id[3]) << 8) | id[2];
            const int type = static_cast<int>(deviceId >> 24);
            if (type != 9 && type != 10)
                continue;
            auto comms = CGEXNETxQVConfigSender::MakeDashComms(std::move(transport), true, true, type == 9 ? 0 : 1);
            comms->SetDeviceName("Dash");
            const std::uint32_t readId = comms->GetDeviceId();
            const std::uint32_t serial = comms->GetSerialNumber();
            auto* record = new CDeviceDiscoveryMessage(static_cast<std::uint8_t>(readId >> 24),
                                                       static_cast<std::uint16_t>(serial), 0,
                                                       static_cast<std::uint8_t>(bus), requestId, responseId, 0);
            if (tail)
                tail->SetNext(record);
            else
                *chain = record;
            tail = record;
        } catch (const CCommsException&) {
            // Nobody at the address on this bus, or no such bus.
        }
    }
    return *chain != nullptr;
}

int CConfigSend::MatchDiscoveredToSenders(const CDeviceDiscoveryMessage* chain,
                                                             CGEXNETConfigSender** senders, int count,
                                                             std::string* surplus)
{
    int identified = 0;
    for (; chain; chain = chain->GetNext()) {
        bool unknown = true;
        for (int i = 0; i < count; ++i) {
            CGEXNETConfigSender* sender = senders[i];
            if (!sender->MatchesDevice(*chain))
                continue;
            if (!sender->IsRemote()) {
                unknown = false;
            } else if (ReadSlotFields(sender->GetSlot()).canBus == chain->GetCanBus()) {
                sender->SetDiscoveryMessage(std::make_unique<CDeviceDiscoveryMessage>(*chain));
                ++identified;
                unknown = false;
            }
            break;
        }
        if (!unknown || !surplus)
            continue;
        for (std::int16_t type = 0; type < kHardwareTypeCount; ++type) {
            const HardwareTypeInfo* row = GetHardwareInfo(type);
            if (!row || row->DeviceCode != chain->GetDeviceType())
                continue;
            const std::string line = std::string(row->Name) + " " + std::to_string(chain->GetSerialNumber())
                + " on CAN bus " + std::to_string(chain->GetCanBus()) + "\n";
            if (surplus->find(line) == std::string::npos)
                *surplus += line;
            break;
        }
    }
    return identified;
}

int CConfigSend::QueryUpgradeDeviceFirmware(CGEXNETConfigSender* sender)
{
    IFirmwareUpgrader* upgrader = sender->GetFirmwareUpgrader();
    if (!upgrader)
        return IDNO;
    upgrader->SetFirmwareOk(false);
    const QString name = Text(sender->GetName());
    const QString title = m_current.MainForm.GetApplicationTitle();
    const bool updatable = sender->GetCapabilities() & kSlaveFirmwareUpdatable;
    const QString goOnQuestion = QStringLiteral("Do you want to continue with the Send operation ?");
    const int state = upgrader->GetFirmwareState();
    switch (state) {
    case IFirmwareUpgrader::kStateUnknown:
        sender->SetExcluded(true);
        return Ask(m_current.Shell,
                   QStringLiteral("Unable to determine the current firmware version for the device '") + name
                       + QStringLiteral("'.\n\nThis device will be excluded from the configuration."),
                   goOnQuestion, QStringLiteral("Unknown Firmware Version"), MB_YESNO | MB_ICONWARNING, IDNO)
                == IDNO
            ? IDCANCEL
            : IDNO;
    case IFirmwareUpgrader::kUpdateRequired:
        if (updatable)
            return Ask(m_current.Shell,
                       QStringLiteral("A firmware update is required for the device '") + name
                           + QStringLiteral("' to function correctly."),
                       QStringLiteral("Do you want to do the update now ?\n\nSelect 'Yes' to update the "
                                      "firmware.\nSelect 'No' to skip the firmware update and exclude the device "
                                      "from the configuration.\nSelect 'Cancel' to cancel the Send operation."),
                       QStringLiteral("Incorrect Firmware Version"), kThreeWay, IDCANCEL);
        sender->SetExcluded(true);
        return Ask(m_current.Shell,
                   QStringLiteral("A firmware update is required for the device '") + name
                       + QStringLiteral("' to function correctly.\n\n") + title
                       + QStringLiteral(" cannot perform this update, the device must be updated externally.\nThis "
                                        "device will be excluded from the configuration."),
                   goOnQuestion, QStringLiteral("Incorrect Firmware Version"), MB_YESNO | MB_ICONWARNING, IDNO)
                == IDNO
            ? IDCANCEL
            : IDNO;
    case IFirmwareUpgrader::kOlderThanFile:
    case IFirmwareUpgrader::kNewerThanFile: {
        if (!updatable)
            break;
        const bool older = state == IFirmwareUpgrader::kOlderThanFile;
        const QString first = older ? QStringLiteral("older") : QStringLiteral("newer");
        const QString second = older ? QStringLiteral("newer") : QStringLiteral("older");
        const QString third = older ? QStringLiteral("update") : QStringLiteral("revert");
        const QString fourth = older ? QStringLiteral("update") : QStringLiteral("reversion");
        const int answer = Ask(
            m_current.Shell,
            QStringLiteral("The version of firmware that is in the device '") + name + QStringLiteral("' is ") + first
                + QStringLiteral(" than\n") + QStringLiteral("the file that is on disk. It is recommended that you ")
                + third + QStringLiteral(" to the ") + second + QStringLiteral(" version."),
            QStringLiteral("Do you want to ") + third + QStringLiteral(" the firmware now ?\n\n")
                + QStringLiteral("Select 'Yes' to ") + third + QStringLiteral(" the firmware.\n")
                + QStringLiteral("Select 'No' to skip the firmware ") + fourth
                + QStringLiteral(". The device will still be included in the configuration.\nSelect 'Cancel' to "
                                 "cancel the send configuration operation."),
            QStringLiteral("Firmware Change Recommended"), kThreeWay, IDNO);
        if (answer == IDNO)
            upgrader->SetFirmwareOk(true);
        return answer;
    }
    default:
        break;
    }
    upgrader->SetFirmwareOk(true);
    return IDNO;
}

bool CConfigSend::HasCanAddressConflict(CGEXNETConfigSender** senders, int count, int first,
                                                           const CDeviceDiscoveryMessage* message)
{
    if (!message)
        return false;
    for (int i = first; i < count; ++i) {
        const CGEXNETConfigSender* other = senders[i];
        const CDeviceDiscoveryMessage* heard = other->GetDiscoveryMessage();
        if (other->IsExcluded() || !other->IsIdentified() || !heard)
            continue;
        if (heard->GetCanBus() == message->GetCanBus()
            && (heard->GetRequestId() == message->GetRequestId()
                || heard->GetResponseId() == message->GetResponseId()))
            return true;
    }
    return false;
}

bool CConfigSend::VerifyUpdatedFirmware(CGEXNETConfigSender* sender)
{
    IFirmwareUpgrader* upgrader = sender->GetFirmwareUpgrader();
    if (!upgrader)
        return false;
    const QString name = Text(sender->GetName());
    const QString question = QStringLiteral("Do you want to continue anyway ?");
    if (sender->IsIdentified()) {
        if (sender->IsFirmwareOk())
            return true;
        const int state = upgrader->GetFirmwareState();
        if (state == IFirmwareUpgrader::kFirmwareAcceptable || state == IFirmwareUpgrader::kOlderThanFile
            || state == IFirmwareUpgrader::kNewerThanFile) {
            upgrader->SetFirmwareOk(true);
            return true;
        }
        sender->SetExcluded(true);
        return Ask(m_current.Shell,
                   QStringLiteral("The updated firmware on the device '") + name
                       + QStringLiteral("' is incompatible with this version of ") + m_current.MainForm.GetApplicationTitle()
                       + QStringLiteral(".\nThe device may not be functioning correctly."),
                   question, QStringLiteral("Peripheral Device Update Invalid"), kQuestion, IDNO)
            == IDYES;
    }
    sender->SetExcluded(true);
    if (sender->IsFirmwareOk())
        return Ask(m_current.Shell,
                   QStringLiteral("The device '") + name
                       + QStringLiteral("' has failed.\nThe device may not be functioning correctly."),
                   question, QStringLiteral("Peripheral Device Failed"), kQuestion, IDNO)
            == IDYES;
    return Ask(m_current.Shell,
               QStringLiteral("The firmware update on the device '") + name
                   + QStringLiteral("' has failed.\nThe device may not be functioning correctly."),
               question, QStringLiteral("Peripheral Device Update Failed"), kQuestion, IDNO)
        == IDYES;
}
