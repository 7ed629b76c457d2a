/*
 * Connects the display module's firmware loader to the services that run firmware updates, and
 * supplies the window that asks for the update's options. InstallDisplayModuleFirmwareUpdate
 * registers a provider of the firmware file name and two callbacks: one creates a loader adapter
 * for a device code, the other runs the window and hands back the answer. The window is first laid
 * out in full and then cut down to the Panel Studio choice and one button. It changes nothing
 * itself; its checkbox is read once it closes.
 */
#include "display/windows/form_hex_upgrade.h"

#include "app/dialogs/dialog_seam.h"
#include "display/display_module_firmware_services.h"
#include "display/display_module_loader.h"
#include "foundation/form_placement.h"
#include "workflow/slave_firmware_services.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <string>

namespace {

constexpr int kClientWidth = 636;
// The form's width less a margin of 8 on each side: 636 - 16 = 620.
constexpr int kBoxWidth = 620;
constexpr int kPanelHeight = 41;

// The position is relative to the parent box, and 12 pixels stay free on both sides, leaving a
// label 596 wide. The parent owns the label.
QLabel* AddLabel(QWidget* parent, const QString& text, int top)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(12, top, kBoxWidth - 24, 16);
    return label;
}

// The loader as the slave senders call it.
class CDisplayModuleUpdater : public IDisplayModuleLoader {
public:
    // The code is cut to eight bits, so 290 would reach the loader as 34.
    explicit CDisplayModuleUpdater(int deviceType) : m_loader(static_cast<std::uint8_t>(deviceType), 0) {}

    // The file name and supplied version come from static functions and need no device; reading
    // the version and uploading go through this object's own loader.
    std::string GetFirmwareFileName() override { return CDisplayModuleFirmwareLoader::GetFirmwareFileName(); }
    std::uint16_t GetSuppliedVersion() override { return CDisplayModuleFirmwareLoader::GetAvailableVersion(); }
    bool ReadModuleVersion(std::uint16_t& version) override { return m_loader.ReadFirmwareVersion(version); }
    bool Upload(const std::string& path, IProgress* progress, bool keepPanelConfiguration) override
    {
        return m_loader.Upgrade(path, progress, keepPanelConfiguration);
    }
    std::string GetVersionText() override { return m_loader.GetErrorText(); }

private:
    CDisplayModuleFirmwareLoader m_loader;
};

// Gives out the firmware file name without a device code or a loader object. It holds no state, so
// one instance can serve all callers.
class CDisplayModuleFirmwareFile : public IDisplayModuleFirmwareServices {
public:
    std::string GetDisplayModuleFirmwareFileName() override
    {
        return CDisplayModuleFirmwareLoader::GetFirmwareFileName();
    }
};

} // namespace

TFormHexUpgrade::TFormHexUpgrade(QWidget* owner) : QDialog(owner)
{
    // The form as designed, shared with the logger's update options.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Update Firmware"));

    // The boxes this use hides are still created, so every public widget pointer of the form is
    // valid.
    GroupBox2 = new QGroupBox(QStringLiteral("Warning"), this);
    GroupBox2->setGeometry(8, 8, kBoxWidth, 81);
    LabelWarningLine1 = AddLabel(GroupBox2, QStringLiteral("Do not disconnect the device or switch it off"), 20);
    LabelWarningLine2 = AddLabel(GroupBox2, QStringLiteral("while its firmware is being updated."), 38);
    LabelWarningLine3 = AddLabel(GroupBox2, QString(), 56);

    GroupBoxAutoUpgrade = new QGroupBox(QStringLiteral("Auto-Update Configuration in Device"), this);
    GroupBoxAutoUpgrade->setGeometry(8, 97, kBoxWidth, 105);
    LabelAutoUpLine1 = AddLabel(GroupBoxAutoUpgrade, QString(), 20);
    LabelAutoUpLine2 = AddLabel(GroupBoxAutoUpgrade, QString(), 38);
    LabelAutoUpLine3 = AddLabel(GroupBoxAutoUpgrade, QString(), 56);
    CheckBoxDoUpgrade = new QCheckBox(QStringLiteral("Auto-Update"), GroupBoxAutoUpgrade);
    CheckBoxDoUpgrade->setGeometry(12, 78, 200, 19);

    GroupBoxRSSConfig = new QGroupBox(QStringLiteral("Panel Studio Configuration"), this);
    GroupBoxRSSConfig->setGeometry(8, 210, kBoxWidth, 87);
    LabelRSSConfig1 = AddLabel(GroupBoxRSSConfig, QString(), 20);
    LabelRSSConfig2 = AddLabel(GroupBoxRSSConfig, QString(), 38);
    CheckBoxPreserveRSSConfig =
        new QCheckBox(QStringLiteral("Preserve Panel Studio configuration"), GroupBoxRSSConfig);
    CheckBoxPreserveRSSConfig->setGeometry(12, 60, 300, 19);

    Panel1 = new QWidget(this);
    Panel1->setGeometry(0, 305, kClientWidth, kPanelHeight);
    ButtonOK = new QPushButton(QStringLiteral("OK"), Panel1);
    ButtonOK->setGeometry(382, 8, 75, 25);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), Panel1);
    ButtonCancel->setGeometry(463, 8, 75, 25);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The display module's use of the form.
    setWindowTitle(QStringLiteral("Update Display Module Firmware"));
    // Moves the box from 210 up to 8, into the space of the two boxes hidden below.
    GroupBoxRSSConfig->move(GroupBoxRSSConfig->x(), 8);
    LabelRSSConfig1->setText(QStringLiteral(
        "The following option preserves any Panel Studio configuration already in the device, or switches to"));
    LabelRSSConfig2->setText(QStringLiteral("using a static display."));
    GroupBox2->hide();
    GroupBoxAutoUpgrade->hide();
    // With Cancel hidden, Escape still rejects the dialog, which the options callback reports as
    // not confirmed.
    ButtonCancel->hide();
    ButtonOK->setText(QStringLiteral("&Update"));
    ButtonOK->setDefault(true);
    ButtonOK->move(463, ButtonOK->y());
    // The height follows from what remains visible: 87 + 41 + 16 = 144. The button panel then
    // starts at 103, which leaves 8 pixels above the box and 8 below it.
    const int height = GroupBoxRSSConfig->height() + Panel1->height() + 16;
    Panel1->move(0, height - Panel1->height());
    setFixedSize(kClientWidth, height);
    // Keeping the configuration is the default; the user has to clear the box to switch to a
    // static display.
    CheckBoxPreserveRSSConfig->setChecked(true);
}

void TFormHexUpgrade::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}

void InstallDisplayModuleFirmwareUpdate()
{
    // Static because its address is handed over and must stay valid after this function returns.
    static CDisplayModuleFirmwareFile file;
    SetDisplayModuleFirmwareServices(&file);
    // Starts from the current services and replaces only two callbacks, so the others stay as they
    // were when the set is stored again.
    SlaveFirmwareServices services = GetSlaveFirmwareServices();
    services.makeDisplayModuleLoader = [](int displayModuleCode) -> std::unique_ptr<IDisplayModuleLoader> {
        return std::make_unique<CDisplayModuleUpdater>(displayModuleCode);
    };
    services.askUpdateOptions = [](bool& keepPanelConfiguration) {
        TFormHexUpgrade form(nullptr);
        const bool confirmed = ExecDialog(form) == QDialog::Accepted;
        // The choice is written even when the window was dismissed, so the caller has to check the
        // returned value before using it.
        keepPanelConfiguration = form.CheckBoxPreserveRSSConfig->isChecked();
        return confirmed;
    };
    SetSlaveFirmwareServices(std::move(services));
}
