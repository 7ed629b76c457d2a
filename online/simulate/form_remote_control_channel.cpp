/*
 * Writes a new live value for a constant channel to the connected logger and shows the channel's
 * initial and current values beside it. The list is filled from the configuration's constants
 * block; choosing a row sets m_channel, m_slot and m_units, which the checks, the write and the
 * live display rely on. Apply and OK both go through ApplyNewValue, which validates the text,
 * converts it to a raw 16-bit value and passes it to WriteValue. Current values come from the
 * caller: ShowSlots supplies the table of channel ids by slot, and ShowSample looks the channel up
 * in it.
 */
#include "online/simulate/form_remote_control_channel.h"

#include "app/channels/dialog_buttons.h"
#include "app/controls/window_message.h"
#include "app/help/html_help.h"
#include "channels/dictionary/channel_list.h"
#include "comms/commsexception.h"
#include "comms/dash_comms.h"
#include "comms/memory_areas.h"
#include "config/document/device_config_t.h"
#include "device/device_config.h"
#include "foundation/device_family.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "online/simulate/constants_block.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Tries the types that carry their own message text first and falls back to what(), read as UTF-8,
// for other standard exceptions.
QString FailureText(const std::exception& e)
{
    if (const auto* comms = dynamic_cast<const CCommsException*>(&e))
        return AnsiToUnicode(comms->Text());
    if (const auto* exception = dynamic_cast<const Exception*>(&e))
        return exception->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

// The cast gives null when the configuration is of another type or absent, so each use of m_config
// in the methods below tests it first.
TFormRemoteControlChannel::TFormRemoteControlChannel(CDeviceConfig* config, QWidget* owner, CDashComms* comms)
    : QDialog(owner), m_config(dynamic_cast<CDeviceConfigT<Dev_WFT>*>(config)), m_comms(comms)
{
    setObjectName(QStringLiteral("TFormRemoteControlChannel"));
    setWindowTitle(QStringLiteral("Set Constant Channel"));

    ListBoxChannels = new QListWidget(this);
    ListBoxChannels->setObjectName(QStringLiteral("ListBoxChannels"));
    ListBoxChannels->setMinimumSize(220, 160);
    LabelInitialValue = new QLabel(this);
    LabelInitialValue->setObjectName(QStringLiteral("LabelInitialValue"));
    LabelCurrentValue = new QLabel(this);
    LabelCurrentValue->setObjectName(QStringLiteral("LabelCurrentValue"));
    EditNewValue = new QLineEdit(this);
    EditNewValue->setObjectName(QStringLiteral("EditNewValue"));
    LabelNewValueUnits = new QLabel(this);
    LabelNewValueUnits->setObjectName(QStringLiteral("LabelNewValueUnits"));
    ButtonApply = MakeDialogButton(QStringLiteral("&Apply"), "ButtonApply", this);

    auto* values = new QGridLayout;
    values->addWidget(new QLabel(QStringLiteral("Initial Value :"), this), 0, 0);
    values->addWidget(LabelInitialValue, 0, 1, 1, 2);
    values->addWidget(new QLabel(QStringLiteral("Current Value :"), this), 1, 0);
    values->addWidget(LabelCurrentValue, 1, 1, 1, 2);
    auto* newLabel = new QLabel(QStringLiteral("New Value :"), this);
    newLabel->setBuddy(EditNewValue);
    values->addWidget(newLabel, 2, 0);
    values->addWidget(EditNewValue, 2, 1);
    values->addWidget(LabelNewValueUnits, 2, 2);
    values->addWidget(ButtonApply, 3, 1);
    values->setColumnMinimumWidth(1, 120);
    values->setRowStretch(4, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(ListBoxChannels, 1);
    body->addLayout(values);

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Follows the current row rather than mouse clicks, so moving through the list with the
    // keyboard updates the fields too.
    connect(ListBoxChannels, &QListWidget::currentRowChanged, this, [this] { ListBoxChannelsClick(); });
    connect(ListBoxChannels, &QListWidget::itemDoubleClicked, this, [this] { ButtonOkClick(); });
    connect(EditNewValue, &QLineEdit::textChanged, this, [this] { EditNewValueChange(); });
    EditNewValue->installEventFilter(this);
    connect(ButtonApply, &QPushButton::clicked, this, [this] { ButtonApplyClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    // Comes last because it fills the list and runs the selection handler, which needs the widgets
    // above to exist.
    FormCreate();
}

void TFormRemoteControlChannel::FormCreate()
{
    const ChannelList* channels = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    const ConstantEntries block = ReadConstantBlock(m_config != nullptr ? m_config->GetConstImage() : nullptr);
    {
        // Adding items and setting the row would otherwise run ListBoxChannelsClick in the middle
        // of the fill; it is called once by hand at the end instead.
        const QSignalBlocker quiet(ListBoxChannels);
        for (std::size_t index = 0; index < block.size(); ++index) {
            const CONSTANT_CHANNEL& entry = block[index];
            if (entry.ChannelId == 0)
                continue;
            const std::string name = channels != nullptr
                ? channels->GetChannelName(entry.ChannelId, "Channel Not Found", "")
                : std::string("Channel Not Found");
            auto* item = new QListWidgetItem(AnsiToUnicode(name), ListBoxChannels);
            // Rows and block entries drift apart because unused entries are skipped, so each item
            // keeps its block index. With ids 0, 12, 0, 15 the rows 0 and 1 carry the indexes 1
            // and 3.
            item->setData(kItemObjectRole, static_cast<int>(index));
        }
        if (ListBoxChannels->count() > 0)
            ListBoxChannels->setCurrentRow(0);
    }
    // Listed entries have a nonzero id, so clearing m_channel makes the call below see a new
    // channel and fill the fields instead of returning early.
    m_channel = 0;
    m_units.reset();
    ListBoxChannelsClick();
}

void TFormRemoteControlChannel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormRemoteControlChannel::FormShow()
{
    // The field opens with the entry's value already in it, which is not yet an edit to apply.
    ButtonApply->setEnabled(false);
    CenterFormOnOwner(this);
}

// Loads the selected entry into the working channel, slot and units and shows its values. With no
// row selected nothing changes.
void TFormRemoteControlChannel::ListBoxChannelsClick()
{
    if (ListBoxChannels->currentRow() < 0)
        return;
    // The block is read afresh from the configuration for each selection, so the stored index is
    // checked against its size before use.
    const ConstantEntries block = ReadConstantBlock(m_config != nullptr ? m_config->GetConstImage() : nullptr);
    const int index = GetListObject(*ListBoxChannels);
    if (index < 0 || index >= static_cast<int>(block.size()))
        return;
    const CONSTANT_CHANNEL& entry = block[static_cast<std::size_t>(index)];
    // Choosing the channel already shown keeps whatever has been typed for it.
    if (entry.ChannelId == m_channel)
        return;
    m_channel = entry.ChannelId;
    m_slot = entry.Slot;
    // Units of the previous channel must not survive: if the channel list lacks the new id,
    // m_units stays empty, the fields are cleared and CanWrite refuses.
    m_units.reset();
    const ChannelList* channels = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    if (channels != nullptr && channels->HasChannel(m_channel))
        m_units = channels->GetDisplayUnits(m_channel);
    {
        // Filling the field is not a user edit, so textChanged is held back and EditNewValueChange
        // does not enable Apply.
        const QSignalBlocker quiet(EditNewValue);
        EditNewValue->setEnabled(true);
        if (m_units) {
            EditNewValue->setText(AnsiToUnicode(m_units->Raw16ToText(entry.Value, true)));
            LabelNewValueUnits->setText(AnsiToUnicode(m_units->GetBracketedAbbreviation(true)));
            LabelInitialValue->setText(AnsiToUnicode(m_units->Raw16ToText(entry.InitialValue, true)));
        } else {
            EditNewValue->clear();
            LabelNewValueUnits->clear();
            LabelInitialValue->clear();
        }
    }
    ButtonApply->setEnabled(false);
    // The last reading belonged to the previous channel; the label stays blank until ShowSample
    // finds a value for this one.
    LabelCurrentValue->clear();
}

// Accepts slots from 0 up to one below the family's channel count: with a count of 100, slot 99
// passes and 100 does not. Without a configuration or family record the count is 0 and no slot
// passes.
bool TFormRemoteControlChannel::SlotValid() const
{
    const DEVICE_FAMILY_INFO* family = m_config != nullptr ? m_config->GetFamilyInfo() : nullptr;
    // A 16-bit field of the family record.
    const int count = family != nullptr ? static_cast<std::uint16_t>(family->ChannelCount) : 0;
    return m_slot >= 0 && m_slot < count;
}

// The gate for Apply, OK and the check on leaving the field. It also guarantees that m_units is
// set, which ValidateNewValue and ApplyNewValue dereference without a test of their own.
bool TFormRemoteControlChannel::CanWrite() const
{
    return m_channel > 0 && m_units.has_value() && SlotValid();
}

void TFormRemoteControlChannel::EditNewValueChange()
{
    ButtonApply->setEnabled(CanWrite());
}

bool TFormRemoteControlChannel::ValidateNewValue()
{
    return ValidateUnitsShortEdit(EditNewValue, -32768, 32767, QStringLiteral("new value"), this, *m_units, true,
                                  true);
}

// The order matters: CanWrite protects the validation, and the text is converted only once it has
// passed. Returns true only if the value was written, so OK can keep the dialog open on refusal or
// failure.
bool TFormRemoteControlChannel::ApplyNewValue()
{
    if (!CanWrite() || !ValidateNewValue())
        return false;
    return WriteValue(m_units->TextToRaw16(UnicodeToAnsi(EditNewValue->text())));
}

void TFormRemoteControlChannel::ButtonApplyClick()
{
    // Apply stays disabled afterwards even if the write failed; the next change to the text
    // enables it again.
    ButtonApply->setEnabled(false);
    ApplyNewValue();
    // The check writes the value back with its units; that is no new value.
    ButtonApply->setEnabled(false);
}

// Also reached by double-clicking a list row. It writes the field's value whether or not Apply has
// already done so, and closes the dialog only after a successful write.
void TFormRemoteControlChannel::ButtonOkClick()
{
    setResult(0);
    if (!CanWrite()) {
        ShowMessageBox(QStringLiteral("You should select a channel to proceed."), windowTitle(),
                       MB_OK | MB_ICONINFORMATION);
        ListBoxChannels->setFocus();
        return;
    }
    if (ApplyNewValue())
        accept();
}

void TFormRemoteControlChannel::ValidateOnExit()
{
    if (CanWrite())
        ValidateNewValue();
}

// Sends one raw value to the slot of the selected channel and reports a failure to the user.
// Callers must have passed CanWrite, since m_slot is used here unchecked.
bool TFormRemoteControlChannel::WriteValue(std::int16_t raw)
{
    bool written = false;
    QString failure;
    // Exceptions are caught inside the callable, so they do not pass through WriteGuard; the
    // outcome comes back through the captured written and failure.
    const auto write = [&] {
        try {
            if (m_comms == nullptr)
                throw Exception(QStringLiteral("The logger is not connected."));
            // Live values are two bytes each, so the slot number is doubled to get the byte
            // offset: slot 7 is written at offset 14.
            m_comms->WriteSwapped(reinterpret_cast<const std::uint8_t*>(&raw), 2, MemoryArea::LiveValues16,
                                  static_cast<std::uint32_t>(2 * m_slot));
            written = true;
        } catch (const std::exception& e) {
            failure = FailureText(e);
        }
    };
    // WriteGuard is optional; when set, it is given the write to run, otherwise the write runs
    // directly.
    if (WriteGuard)
        WriteGuard(write);
    else
        write();
    // The message comes after the guard, with the update timer running again.
    if (!written)
        ShowMessageBox(failure, windowTitle(), MB_OK | MB_ICONERROR);
    return written;
}

void TFormRemoteControlChannel::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

// Shares ownership of the table, so it stays alive while ShowSample uses it. Until a table is
// supplied, ShowSample does nothing.
void TFormRemoteControlChannel::ShowSlots(std::shared_ptr<const TelemetrySlotIds> slotIds)
{
    m_slotIds = std::move(slotIds);
}

// Finds the value by channel id in the slot table, not through m_slot: if the table holds the id
// at position 3, Values16[3] is shown. The first match wins.
void TFormRemoteControlChannel::ShowSample(const TelemetryValueStore& store)
{
    if (m_channel <= 0 || !m_units || !m_slotIds)
        return;
    // Cleared before the search so that a channel missing from the table shows a blank instead of
    // an old reading.
    LabelCurrentValue->clear();
    for (int slot = 0; slot < kTelemetryRealTimeSlots; ++slot) {
        if ((*m_slotIds)[static_cast<std::size_t>(slot)] == m_channel) {
            LabelCurrentValue->setText(AnsiToUnicode(m_units->Raw16ToText(store.Values16[slot], true)));
            break;
        }
    }
}

// Watches the new value field and runs the check as focus leaves it. The event is passed on in
// every case, so the field still handles its own focus loss.
bool TFormRemoteControlChannel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditNewValue && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Toward Cancel, and when another window takes the focus, nothing is checked.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && QApplication::focusWidget() != ButtonCancel)
            ValidateOnExit();
    }
    return QDialog::eventFilter(watched, event);
}
