#include "app/dialogs/odometer_password.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_exceptions.h"
#include "channels/dictionary/channel_list_filers.h"
#include "channels/units/data_types.h"
#include "device/device_config.h"
#include "foundation/form_placement.h"
#include "foundation/missing_wiring.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

ChannelUnitsLookup DefaultUnitsLookup()
{
    return [](const CDeviceConfig*, std::int32_t) -> std::optional<DisplayUnits> {
        throw EMissingWiring("SetOdometerUnitsLookup");
    };
}

ChannelUnitsLookup& UnitsLookup()
{
    static ChannelUnitsLookup lookup = DefaultUnitsLookup();
    return lookup;
}

DisplayUnits OdometerUnits(const CDeviceConfig* config)
{
    if (std::optional<DisplayUnits> listed = UnitsLookup()(config, kDefaultOdometerChannel))
        return *listed;
    return DisplayUnits(dtUnitless, 0, 0, -1);
}

} // namespace

std::uint32_t MakeOdometerResetCode(std::uint32_t deviceValue)
{
    // A fixed avalanche mix: neighbouring device values give unrelated codes.
    std::uint32_t x = deviceValue ^ 0x4B56524Fu;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

ChannelUnitsLookup SetOdometerUnitsLookup(ChannelUnitsLookup lookup)
{
    ChannelUnitsLookup previous = std::move(UnitsLookup());
    UnitsLookup() = lookup ? std::move(lookup) : DefaultUnitsLookup();
    return previous;
}

std::optional<DisplayUnits> ListedChannelUnits(const CDeviceConfig* config, std::int32_t channel)
{
    const ChannelList* list =
        config != nullptr ? config->GetChannelList() : GetChannelListFiler()->GetChannelList();
    // Ids outside int16 are listed nowhere.
    if (list == nullptr || channel < std::numeric_limits<std::int16_t>::min()
        || channel > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    try {
        return list->GetDisplayUnits(static_cast<std::int16_t>(channel));
    } catch (const EChannelNotFound&) {
        return std::nullopt;
    }
}

TFormOdometerPassword::TFormOdometerPassword(OdometerPasswordResult& result,
                                             const CDeviceConfig* config, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_result(result), m_config(config), m_units(OdometerUnits(config))
{
    setObjectName("FormOdometerPassword");
    setWindowTitle("Password Required");

    GroupBoxPassword = new QGroupBox(this);
    GroupBoxPassword->setObjectName("GroupBoxPassword");
    LabelPassword = new QLabel("&Odometer Reset Password :", GroupBoxPassword);
    LabelPassword->setObjectName("LabelPassword");
    EditPassword = new QLineEdit(GroupBoxPassword);
    EditPassword->setObjectName("EditPassword");
    EditPassword->setEchoMode(QLineEdit::Password);
    EditPassword->setStyleSheet("lineedit-password-character: 42");
    LabelPassword->setBuddy(EditPassword);

    LabelPresetValue = new QLabel("I&nitial Odometer Value :", GroupBoxPassword);
    LabelPresetValue->setObjectName("LabelPresetValue");
    EditPresetValue = new QLineEdit(GroupBoxPassword);
    EditPresetValue->setObjectName("EditPresetValue");
    LabelPresetValue->setBuddy(EditPresetValue);
    LabelPresetValueUnits =
        new QLabel(AnsiToUnicode(m_units.GetBracketedAbbreviation(false)), GroupBoxPassword);
    LabelPresetValueUnits->setObjectName("LabelPresetValueUnits");
    EditPresetValue->setText(AnsiToUnicode(m_units.Raw16ToText(0, false)));

    auto* fields = new QGridLayout(GroupBoxPassword);
    fields->addWidget(LabelPassword, 0, 0);
    fields->addWidget(EditPassword, 0, 1, 1, 2);
    fields->addWidget(LabelPresetValue, 1, 0);
    fields->addWidget(EditPresetValue, 1, 1);
    fields->addWidget(LabelPresetValueUnits, 1, 2);

    PanelButtons = new QWidget(this);
    PanelButtons->setObjectName("PanelButtons");
    ButtonOk = new QPushButton("OK", PanelButtons);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton("Cancel", PanelButtons);
    ButtonCancel->setObjectName("ButtonCancel");
    auto* buttons = new QVBoxLayout(PanelButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(GroupBoxPassword, 1);
    layout->addWidget(PanelButtons);

    connect(ButtonOk, &QPushButton::clicked, this, &TFormOdometerPassword::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    EditPassword->setFocus();
}

void TFormOdometerPassword::ButtonOkClick()
{
    if (!ValidateUnitsUIntEdit(EditPresetValue, 0, std::numeric_limits<std::uint32_t>::max(),
                               "initial value", this, m_units, true, true))
        return;
    m_result.PresetValue = m_units.TextToRawU32(UnicodeToAnsi(EditPresetValue->text()));
    m_result.ResetCode = UnicodeToAnsi(EditPassword->text());
    accept();
}

void TFormOdometerPassword::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}
