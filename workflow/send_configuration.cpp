// Send Configuration: the document completed, built, checked and saved, then
// under the progress window the logger checked, the peripherals found and
// halted, every slave and the logger configured, and the system restarted
// whatever happened before.

#include "config/document/config_image.h"
#include "config/document/device_config_helper_t.h"
#include "config/document/device_config_t.h"
#include "device/hardware_types.h"
#include "foundation/feedback_collector.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "workflow/form_build_output.h"
#include "workflow/config_sender.h"
#include "workflow/config_workflow_shell.h"
#include "workflow/config_send.h"
#include "workflow/config_open_save.h"
#include "workflow/current_configuration.h"
#include "workflow/main_form_view.h"
#include "workflow/slave_config_senders.h"
#include "workflow/slave_records.h"
#include "workflow/transfer_support.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using KvrDocument = CDeviceConfigT<Dev_WFT>;

// The logging setup word a send clears before anything else.
constexpr std::int32_t kClearedLoggingWord = 18354;

bool& SendInProgress()
{
    static bool running = false;
    return running;
}

// Clears the process-wide flag however the send ends.
struct SendGuard {
    SendGuard() { SendInProgress() = true; }
    ~SendGuard() { SendInProgress() = false; }
    SendGuard(const SendGuard&) = delete;
    SendGuard& operator=(const SendGuard&) = delete;
};

std::string SlaveName(const CGEXNETConfigSender& sender)
{
    const SlaveSlotInfo slot = ReadSlotFields(sender.GetSlot());
    char name[96];
    std::snprintf(name, sizeof name, "%s %u",
                  GetHardwareTypeName(static_cast<std::int16_t>(sender.GetHardwareInfo()->Type)),
                  static_cast<unsigned>(slot.serialNumber));
    return name;
}

} // namespace

bool CConfigSend::SendConfiguration()
{
    if (SendInProgress())
        return false;
    auto* document = dynamic_cast<KvrDocument*>(m_current.Document.get());
    if (document == nullptr)
        return false;
    SendGuard guard;
    // Every way out says what the send did; only the end below changes it.
    const QString product = QString::fromLatin1(kProductName);
    QString outcome = QStringLiteral("The configuration was not sent.");
    struct OutcomeReport {
        IMainFormView& View;
        const QString& Text;
        ~OutcomeReport() { View.ShowSendOutcome(Text); }
    } report {m_current.MainForm, outcome};
    CDeviceConfigHelperT<Dev_WFT>* helper = document->GetHelperT();
    std::unique_ptr<CDeviceConfig> snapshotA = document->Clone();
    document->WriteImage().SetWord(config_image::kLoggingOffset + kClearedLoggingWord, 0);
    const QString goOn = QStringLiteral("Do you want to continue ?");
    const auto refused = [&](const QString& text) {
        return m_current.Shell.ShowErrorMessageEx(text, goOn, QStringLiteral("Configuration Error"),
                                          MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2, IDYES)
            != IDYES;
    };

    if (helper->SetBeaconLogging(nullptr) == 0 && helper->AskLogBeaconChannel())
        return false;
    if (!document->ReloadTelemetry() && refused(QStringLiteral("Telemetry setup information is corrupt.")))
        return false;
    if (!helper->EnsureDisplaySlaveTemplate()
        && refused(QStringLiteral("Error preparing the ") + product
                   + QStringLiteral(" configuration to control display slave devices (eg RQVs).\r\nEnsure there is at "
                                    "least one free CAN communications section.\r\n\r\nDisplay Slaves will not work "
                                    "correctly until this problem is fixed.")))
        return false;
    if (!helper->EnsureAuxOutSlaveTemplate()
        && refused(QStringLiteral("Error preparing the ") + product
                   + QStringLiteral(" configuration to control Auxiliary output slave devices (eg RQVs).\r\nEnsure "
                                    "there is at least one free CAN communications section.\r\n\r\nAuxiliary output "
                                    "Slaves may not work correctly until this problem is fixed.")))
        return false;

    const std::uint32_t serial = ReadLoggerSerialNumber();
    if (serial == 0) {
        if (!m_current.Shell.IsQuietErrors())
            ShowMessageBox(QStringLiteral("Error connecting to the ") + product + QStringLiteral(".")
                               + QStringLiteral("\r\n\r\nEnsure that a default connection is configured under "
                                                "Tools|Connection Settings and the ")
                               + product + QStringLiteral(" is connected to your PC."),
                           QStringLiteral("Connection Error"), MB_OK | MB_ICONERROR);
        return false;
    }
    {
        CFeedbackCollectorImpl collector;
        const bool built = helper->Build(collector, static_cast<std::uint16_t>(serial));
        if (!built || collector.WarningCount() != 0) {
            if (m_current.Shell.IsQuietErrors()) {
                m_current.Shell.AddQuietMessage(QStringLiteral("Failed to build valid GEXNET configuration."));
                return false;
            }
            TFrmBuildOutput output(nullptr, collector);
            if (m_current.Shell.ExecModal(output) != TFrmBuildOutput::mrOk)
                return false;
        }
    }
    helper->MarkLogged32BitChannels(nullptr);
    if (!helper->CheckLoggingLoad(nullptr, false))
        return false;
    const bool channelsOk = helper->CheckChannelCount(true);
    m_current.MarkModifiedIfChanged(snapshotA.get());
    snapshotA.reset();
    if (!channelsOk || !helper->CheckConfiguration(true) || !EnsureSavedBeforeSend())
        return false;
    auto logger = std::make_unique<CDeviceConfigSender>(document);

    std::unique_ptr<CDeviceConfig> snapshotB = document->Clone();
    std::unique_ptr<ISendProgressWindow> window = m_current.Shell.CreateSendProgressWindow(m_current.MainForm.GetOwnerWidget());
    window->SetOperation("Preparing...");
    IProgress* checkStage = window->AddStage("Check " + std::string(kProductName) + " Configuration");
    IProgress* haltStage = window->AddStage("Halt System");
    std::vector<std::unique_ptr<CGEXNETConfigSender>> owned;
    const int slotCount = GetSlaveCount(document->GetConstImage());
    for (int i = 0; i < slotCount; ++i) {
        std::unique_ptr<CGEXNETConfigSender> sender = CreateSlaveConfigSender(GetSlaveSlot(document->GetConstImage(), i));
        if (!sender)
            continue;
        if (sender->GetSlot() && sender->GetHardwareInfo())
            sender->SetName(SlaveName(*sender));
        if (sender->IsRemote())
            sender->SetProgress(window->AddStage("Configure " + sender->GetName()));
        owned.push_back(std::move(sender));
    }
    IProgress* loggerStage = window->AddStage("Configure " + std::string(kProductName));
    IProgress* restartStage = window->AddStage("Restart System");
    std::vector<CGEXNETConfigSender*> senders;
    for (const auto& sender : owned)
        senders.push_back(sender.get());
    const int count = static_cast<int>(senders.size());
    if (!m_current.Shell.IsQuietErrors())
        window->Show();

    bool ok = CheckConnectedDevice(checkStage, *logger);
    if (ok) {
        helper->StoreVehicleAndVenue();
        ok = DiscoverPeripherals(senders.data(), count, haltStage);
    }
    bool halted = false;
    if (ok) {
        halted = HaltSystem(*logger, senders.data(), count, haltStage);
        ok = halted;
    }
    bool sent = false;
    if (ok) {
        SendSlaveConfigurations(senders.data(), count);
        sent = logger->SendOwnerToDevice(loggerStage);
        m_current.SelectConfigurationVehicle(*document);
    }
    // A logger that took its configuration but never came back from the
    // restart (switched off, unplugged) is not running it: no success.
    const bool restarted = RestartSystem(*logger, halted, senders.data(), count, restartStage);
    const bool running = sent && restarted;
    // The last line says how the send ended, not only that it did.
    window->SetOperation(running ? "Done. The configuration has been sent to the " + std::string(kProductName) + "."
                         : sent  ? "Done. The " + std::string(kProductName) + " did not restart."
                                 : "Done. The configuration was not sent.");
    if (running)
        outcome = QStringLiteral("The configuration has been sent to the ") + product + QStringLiteral(".");
    else if (sent)
        outcome = QStringLiteral("The configuration has been sent to the ") + product + QStringLiteral(", but the ")
            + product + QStringLiteral(" did not restart.");
    m_current.MarkModifiedIfChanged(snapshotB.get());
    snapshotB.reset();
    if (m_current.Modified)
        m_openSave.SaveToFile(m_current.FileName);
    owned.clear();
    logger.reset();
    window.reset();
    // The send is done only when the logger took its configuration and runs it.
    return running;
}

bool CConfigSend::HaltSystem(CDeviceConfigSender& logger, CGEXNETConfigSender** senders, int count,
                                                IProgress* progress)
{
    UpdateProgress(progress, [count](IProgress& p) {
        p.Reset();
        p.BeginStage(100, count + 1);
    });
    int tried = 0;
    int halted = 0;
    std::string failed;
    for (int k = 0; k < count; ++k) {
        CGEXNETConfigSender* sender = senders[k];
        if (sender->NeedsHaltAndRestart() && !sender->IsExcluded() && sender->IsIdentified()
            && sender->IsFirmwareOk()) {
            ++tried;
            if (progress)
                progress->SetOperation("Halting " + sender->GetName());
            if (sender->HaltDevice()) {
                ++halted;
            } else {
                sender->SetExcluded(true);
                failed += sender->GetName() + "\n";
            }
        }
        if (progress)
            progress->StageStep(k);
    }
    bool goOn = halted == tried;
    if (!goOn) {
        goOn = m_current.Shell.ShowErrorMessageEx(
                   QStringLiteral("Not all peripheral devices were successfully halted. The following devices could "
                                  "not be halted :\n\n")
                       + AnsiToUnicode(failed) + QStringLiteral("\n")
                       + QStringLiteral("Continuing with the send configuration operation will configure\nthe ")
                       + QString::fromLatin1(kProductName) + QStringLiteral(" and all halted peripheral devices."),
                   QStringLiteral("Do you want to continue ?"), QStringLiteral("Peripheral Device(s) Error"),
                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, IDNO)
            == IDYES;
    }
    bool loggerHalted = false;
    if (goOn) {
        if (progress)
            progress->SetOperation("Halting " + std::string(kProductName));
        loggerHalted = logger.HaltDevice();
    }
    UpdateProgress(progress, [loggerHalted](IProgress& p) {
        p.SetOperation(loggerHalted ? "System Halted" : "System Halt failed");
        p.Finish();
    });
    return loggerHalted;
}

void CConfigSend::SendSlaveConfigurations(CGEXNETConfigSender** senders, int count)
{
    CDeviceConfig* document = m_current.Document.get();
    for (int k = 0; k < count; ++k) {
        CGEXNETConfigSender* sender = senders[k];
        if (sender->IsExcluded() || !sender->IsIdentified() || !sender->IsFirmwareOk() || !sender->IsHalted())
            continue;
        std::vector<std::uint8_t> block;
        if (sender->Send(&block) && block.size() >= 4) {
            // The block starts with its CRC-16 and its size in bytes.
            CImageWriteHandle image = document->WriteImage();
            const auto slot = static_cast<std::int32_t>(sender->GetSlot() - document->GetConstImage());
            image.SetWord(slot + slave_block::kSlotBlockCrc, ReadImageInt16(block.data(), 0));
            image.SetWord(slot + slave_block::kSlotBlockSize, ReadImageInt16(block.data(), 2));
        } else {
            sender->SetExcluded(true);
        }
    }
}

bool CConfigSend::RestartSystem(CDeviceConfigSender& logger, bool loggerHalted,
                                                   CGEXNETConfigSender** senders, int count, IProgress* progress)
{
    bool restarted = true;
    UpdateProgress(progress, [count](IProgress& p) {
        p.Reset();
        p.BeginStage(100, count + 1);
    });
    if (loggerHalted) {
        if (progress)
            progress->SetOperation("Restarting " + std::string(kProductName));
        restarted = logger.ResetDevice();
        if (progress)
            progress->StageStep(1);
    }
    for (int k = 0; k < count; ++k) {
        CGEXNETConfigSender* sender = senders[k];
        if (sender->NeedsHaltAndRestart() && sender->IsIdentified() && sender->IsFirmwareOk() && sender->IsHalted()) {
            if (progress)
                progress->SetOperation("Restarting " + sender->GetName());
            sender->UnHaltDevice();
        }
        if (progress)
            progress->StageStep(k + 1);
    }
    return restarted;
}
