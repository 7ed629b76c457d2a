/*
 * Runs the dialog that edits a configuration's alarms in a private copy of the section, read at
 * construction and written back only by OK. Records in use are kept packed at the front, so a
 * record's index doubles as its list row and, plus one, as its displayed number. The handlers
 * change that copy first, then redraw the rows it affects, and end in UpdateStates, which derives
 * the enabled buttons and the space text from it. Idents of status and warning channels are
 * different: they are added to and removed from the configuration at once, not at OK.
 */
#include "setup/alarms/alarm_setup.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "app/controls/list_view_states.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "device/image_restore_point.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "setup/alarms/alarm_setup_detail.h"
#include "setup/minmax/min_max_controls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Handed to the channel pickers only while the section has no channel of its own; otherwise the
// pickers get -1. The check boxes also assign the two channels directly.
constexpr std::int16_t kWarningLightChannel = 6004;
constexpr std::int16_t kWarningLightCategory = 5;
constexpr std::int16_t kAcknowledgeChannel = 6015;
constexpr std::int16_t kAcknowledgeCategory = 7;

// The condition count is the only mark of a used record, so zeroing a record is enough to free it.
bool InUse(const ALARM_SETUP& alarm)
{
    return alarm.ConditionCount > 0;
}

// Packs the record index itself, not an address, into the item data. SelectedAlarm casts it back,
// and the signed intptr_t lets the placeholder's -1 survive the round trip.
void* RowData(int alarm)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(alarm));
}

} // namespace

// Builds and connects the widgets first and loads the data last. Compact has to precede FillList,
// which walks only the first Count records, and the check boxes have to be set before UpdateStates
// reads them. A null config is allowed: Read then gives an all-zero section and the dialog starts
// empty.
TFormAlarmSetup::TFormAlarmSetup(CDeviceConfig* config, QWidget* owner)
    : TSetupDialog(owner), m_config(config), m_section(alarm_section::Read(config))
{
    HelpContext = 1051;
    EditConfiguration(m_config);
    setObjectName(QStringLiteral("TFormAlarmSetup"));
    setWindowTitle(QStringLiteral("Alarms Setup"));
    // The list's only icon; SetRow puts it on alarm rows, while the placeholder row goes without.
    m_images.append(style()->standardIcon(QStyle::SP_MessageBoxWarning));

    auto* alarms = new QGroupBox(QStringLiteral("Alarms"), this);
    LabelTableSpace = new QLabel(alarms);
    LabelTableSpace->setObjectName(QStringLiteral("LabelTableSpace"));
    ListViewAlarms = new TListView(alarms);
    ListViewAlarms->setObjectName(QStringLiteral("ListViewAlarms"));
    ListViewAlarms->setAccessibleName(QStringLiteral("Alarms"));
    ListViewAlarms->setColumnCount(3);
    ListViewAlarms->setHeaderLabels({QStringLiteral("Number"), QStringLiteral("Message"), QStringLiteral("Condition")});
    ListViewAlarms->setColumnWidth(0, 80);
    ListViewAlarms->setColumnWidth(1, 90);
    ListViewAlarms->header()->setStretchLastSection(true);
    ListViewAlarms->setRootIsDecorated(false);
    ListViewAlarms->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewAlarms->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewAlarms->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewAlarms->SetSmallImages(&m_images);
    ListViewAlarms->setMinimumSize(520, 260);
    ButtonAddAlarm = MakeDialogButton(QStringLiteral("&Add..."), "ButtonAddAlarm", alarms);
    ButtonChangeAlarm = MakeDialogButton(QStringLiteral("&Edit..."), "ButtonChangeAlarm", alarms);
    ButtonClearAlarm = MakeDialogButton(QStringLiteral("&Remove"), "ButtonClearAlarm", alarms);
    ButtonRemoveAll = MakeDialogButton(QStringLiteral("Remo&ve All"), "ButtonRemoveAll", alarms);
    ButtonMoveUp = MakeDialogButton(QString(), "ButtonMoveUp", alarms);
    ButtonMoveUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    ButtonMoveDown = MakeDialogButton(QString(), "ButtonMoveDown", alarms);
    ButtonMoveDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    auto* listButtons = new QVBoxLayout;
    for (QPushButton* button : {ButtonAddAlarm, ButtonChangeAlarm, ButtonClearAlarm, ButtonRemoveAll})
        listButtons->addWidget(button);
    listButtons->addStretch();
    listButtons->addWidget(ButtonMoveUp);
    listButtons->addWidget(ButtonMoveDown);
    auto* alarmsLayout = new QGridLayout(alarms);
    alarmsLayout->addWidget(LabelTableSpace, 0, 0, 1, 2);
    alarmsLayout->addWidget(ListViewAlarms, 1, 0);
    alarmsLayout->addLayout(listButtons, 1, 1);

    auto* output = new QGroupBox(QStringLiteral("Output"), this);
    CheckBoxChanWarning = new TStdCheckBox(QStringLiteral("Warning Light :"), output);
    CheckBoxChanWarning->setObjectName(QStringLiteral("CheckBoxChanWarning"));
    EditChanWarning = MakeChannelField("EditChanWarning", output);
    ButtonSelectWarningChan = MakeDialogButton(QStringLiteral("Selec&t"), "ButtonSelectWarningChan", output);
    auto* outputLayout = new QHBoxLayout(output);
    outputLayout->addWidget(CheckBoxChanWarning);
    outputLayout->addWidget(EditChanWarning, 1);
    outputLayout->addWidget(ButtonSelectWarningChan);
    auto* input = new QGroupBox(QStringLiteral("Input"), this);
    CheckBoxChanAcknowledge = new TStdCheckBox(QStringLiteral("Acknowledge Button :"), input);
    CheckBoxChanAcknowledge->setObjectName(QStringLiteral("CheckBoxChanAcknowledge"));
    EditChanAcknowledge = MakeChannelField("EditChanAcknowledge", input);
    ButtonSelectAcknowledgeChan = MakeDialogButton(QStringLiteral("S&elect"), "ButtonSelectAcknowledgeChan", input);
    auto* inputLayout = new QHBoxLayout(input);
    inputLayout->addWidget(CheckBoxChanAcknowledge);
    inputLayout->addWidget(EditChanAcknowledge, 1);
    inputLayout->addWidget(ButtonSelectAcknowledgeChan);

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(alarms, 1);
    layout->addWidget(output);
    layout->addWidget(input);
    layout->addLayout(buttons);

    connect(ButtonAddAlarm, &QPushButton::clicked, this, [this] { ButtonAddAlarmClick(); });
    connect(ButtonChangeAlarm, &QPushButton::clicked, this, [this] { ButtonChangeAlarmClick(); });
    connect(ListViewAlarms, &QTreeWidget::itemDoubleClicked, this, [this] { ButtonChangeAlarmClick(); });
    connect(ListViewAlarms, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateStates(); });
    connect(ListViewAlarms, &QTreeWidget::itemClicked, this, [this] { UpdateStates(); });
    connect(ButtonClearAlarm, &QPushButton::clicked, this, [this] { ButtonClearAlarmClick(); });
    connect(ButtonRemoveAll, &QPushButton::clicked, this, [this] { ButtonRemoveAllClick(); });
    connect(ButtonMoveUp, &QPushButton::clicked, this, [this] { ButtonMoveUpClick(); });
    connect(ButtonMoveDown, &QPushButton::clicked, this, [this] { ButtonMoveDownClick(); });
    connect(CheckBoxChanWarning, &QCheckBox::clicked, this, [this] { CheckBoxChanWarningClick(); });
    connect(ButtonSelectWarningChan, &QPushButton::clicked, this, [this] { ButtonSelectWarningChanClick(); });
    // The field is enabled together with its check box, so this test keeps a double click from
    // opening the picker while the box is off.
    OnDoubleClick(EditChanWarning, [this] {
        if (EditChanWarning->isEnabled())
            ButtonSelectWarningChanClick();
    });
    connect(CheckBoxChanAcknowledge, &QCheckBox::clicked, this, [this] { CheckBoxChanAcknowledgeClick(); });
    connect(ButtonSelectAcknowledgeChan, &QPushButton::clicked, this, [this] { ButtonSelectAcknowledgeChanClick(); });
    OnDoubleClick(EditChanAcknowledge, [this] {
        if (EditChanAcknowledge->isEnabled())
            ButtonSelectAcknowledgeChanClick();
    });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    // Has to come before the user can reach a handler that adds or removes an ident.
    if (m_config != nullptr)
        m_config->BeginIdentChanges();
    KeepRectIn(CListViewFormStates::Instance().GetState(QStringLiteral("Alarm Setup")));
    Compact();
    FillList();
    ShowNames();
    // setChecked emits no clicked signal, so loading the state does not run the check box
    // handlers, which would assign a default channel or ask about clearing one.
    CheckBoxChanWarning->setChecked(m_section.WarningChannel > 0);
    CheckBoxChanAcknowledge->setChecked(m_section.AcknowledgeChannel > 0);
    UpdateStates();
}

TFormAlarmSetup::~TFormAlarmSetup() = default;

// Moves each used record down to the lowest free slot, keeping the order, and recomputes Count
// from the records instead of relying on the stored value. With slots 0, 2 and 5 in use, 2 moves
// to 1, 5 moves to 2, and Count becomes 3.
void TFormAlarmSetup::Compact()
{
    int free = 0;
    for (int i = 0; i < alarm_section::kAlarms; ++i) {
        if (!InUse(m_section.Alarms[i]))
            continue;
        // A record already in place must be skipped, or the memset below would erase it.
        if (i != free) {
            m_section.Alarms[free] = m_section.Alarms[i];
            // The old slot still holds a condition count after the copy; left alone, it would pass
            // as a second alarm.
            std::memset(static_cast<void*>(&m_section.Alarms[i]), 0, sizeof(ALARM_SETUP));
        }
        ++free;
    }
    m_section.Count = static_cast<std::int16_t>(free);
}

// Fills one list row from one record. Add and FillList pass the row just past the last one to
// append; Change passes an existing row to refresh it.
void TFormAlarmSetup::SetRow(int row, int alarm)
{
    const ALARM_SETUP& record = m_section.Alarms[alarm];
    ListViewSetCell(ListViewAlarms, row, 0, QString::number(alarm + 1), RowData(alarm));
    // The message is a fixed 14-byte field that may be full to the last byte with no terminator,
    // so the length search stops at the field's end.
    const std::string message(record.Message, strnlen(record.Message, alarm_section::kMessageBytes));
    ListViewSetCell(ListViewAlarms, row, 1, AnsiToUnicode(message), nullptr);
    // The count comes from the image and may exceed the array; a stored 9 is cut to 6, so the
    // formatter stays inside Conditions.
    const int count = std::clamp<int>(record.ConditionCount, 0, alarm_section::kConditions);
    const std::string condition =
        m_config != nullptr ? FormatConditionsText(*m_config, record.Conditions, count, true) : std::string();
    ListViewSetCell(ListViewAlarms, row, 2, AnsiToUnicode(condition), nullptr);
    ListViewSetCellImage(ListViewAlarms, row, 0, 0);
}

void TFormAlarmSetup::FillList()
{
    ListViewAlarms->setUpdatesEnabled(false);
    {
        // Clearing and refilling would otherwise fire itemSelectionChanged and run UpdateStates on
        // a half-built list. With the signals blocked, callers have to call UpdateStates
        // themselves, and select a row again if they need one.
        const QSignalBlocker blocker(ListViewAlarms);
        ListViewClear(ListViewAlarms);
        if (m_section.Count <= 0) {
            // The placeholder carries -1, so SelectedAlarm answers the same for it as for no
            // selection and the handlers turn it away.
            ListViewSetCell(ListViewAlarms, 0, 0, QString(), RowData(-1));
            ListViewSetCell(ListViewAlarms, 0, 1, QString(), nullptr);
            ListViewSetCell(ListViewAlarms, 0, 2, QStringLiteral("No alarms configured"), nullptr);
        } else {
            // Rows are counted apart from records so that the list has no gaps; the two numbers
            // agree as long as the records are packed.
            int row = 0;
            for (int alarm = 0; alarm < m_section.Count; ++alarm)
                if (InUse(m_section.Alarms[alarm]))
                    SetRow(row++, alarm);
        }
    }
    ListViewAlarms->setUpdatesEnabled(true);
}

// Answers the index stored with the row, not the row number. A result of -1 means either no
// selection or the placeholder row.
int TFormAlarmSetup::SelectedAlarm() const
{
    const int row = ListViewSelectedIndex(ListViewAlarms);
    if (row < 0)
        return -1;
    return static_cast<int>(reinterpret_cast<std::intptr_t>(ListViewItemData(ListViewAlarms, row)));
}

// UpdateStates is called outright because selecting a row that is already selected sends no change
// signal.
void TFormAlarmSetup::SelectRow(int row)
{
    ListViewSelectIndex(ListViewAlarms, row);
    UpdateStates();
}

// Has to run after each change to Count, the selection or a check box, since nothing else keeps
// the buttons and the label in step with them.
void TFormAlarmSetup::UpdateStates()
{
    EditChanWarning->setEnabled(CheckBoxChanWarning->isChecked());
    ButtonSelectWarningChan->setEnabled(CheckBoxChanWarning->isChecked());
    EditChanAcknowledge->setEnabled(CheckBoxChanAcknowledge->isChecked());
    ButtonSelectAcknowledgeChan->setEnabled(CheckBoxChanAcknowledge->isChecked());
    const int count = m_section.Count;
    const int selected = SelectedAlarm();
    ButtonAddAlarm->setEnabled(count < alarm_section::kAlarms);
    // The placeholder can be selected as row 0 while there are no alarms, so a selected row alone
    // is not enough to enable Edit and Remove.
    ButtonChangeAlarm->setEnabled(count > 0 && ListViewSelectedIndex(ListViewAlarms) >= 0);
    ButtonClearAlarm->setEnabled(count > 0 && ListViewSelectedIndex(ListViewAlarms) >= 0);
    ButtonRemoveAll->setEnabled(count > 0);
    // With 3 alarms, index 0 can only move down, index 1 both ways and index 2 only up. An index
    // of -1 disables both buttons.
    ButtonMoveDown->setEnabled(selected >= 0 && selected < count - 1);
    ButtonMoveUp->setEnabled(selected > 0 && selected < count);

    // One alarm gives "1 alarm configured. 47 available."; an empty list shows only the total of
    // 48.
    if (count <= 0)
        LabelTableSpace->setText(QStringLiteral("%1 alarms available.").arg(alarm_section::kAlarms));
    else
        LabelTableSpace->setText(QStringLiteral("%1%2%3 available.")
                                     .arg(count)
                                     .arg(count == 1 ? QStringLiteral(" alarm configured. ")
                                                     : QStringLiteral(" alarms configured. "))
                                     .arg(alarm_section::kAlarms - count));
}

// Both fields are refreshed together, because a changed channel list can affect either name.
void TFormAlarmSetup::ShowNames()
{
    ShowChannelName(m_config, EditChanWarning, m_section.WarningChannel);
    ShowChannelName(m_config, EditChanAcknowledge, m_section.AcknowledgeChannel);
}

void TFormAlarmSetup::ButtonAddAlarmClick()
{
    const int count = m_section.Count;
    if (count < 0 || count >= alarm_section::kAlarms)
        return;
    // The detail dialog works on a zeroed local record, so cancelling leaves the section
    // untouched.
    ALARM_SETUP record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    TFormAlarmSetupDetail detail(&record, nullptr, m_config);
    const bool ok = ExecDialog(detail) == QDialog::Accepted;
    // An accepted record without conditions is dropped, since it would count as free and leave a
    // hole below Count.
    if (ok && record.ConditionCount > 0) {
        m_section.Alarms[count] = record;
        m_section.Count = static_cast<std::int16_t>(count + 1);
        // Appending one row is enough only if the rows already there remain right. The first alarm
        // has to replace the placeholder, and a changed channel list can alter the condition text
        // of other rows, so both cases rebuild the list.
        if (count > 0 && !detail.ChannelListChanged) {
            SetRow(ListViewItemCount(ListViewAlarms), count);
            SelectRow(ListViewItemCount(ListViewAlarms) - 1);
        } else {
            FillList();
            // Here count is still the number before the addition, so the very first alarm is
            // listed but not selected.
            if (count > 0)
                SelectRow(ListViewItemCount(ListViewAlarms) - 1);
        }
    } else if (detail.ChannelListChanged) {
        // The channel list can change inside the detail dialog even if no alarm is added, so the
        // condition texts are redrawn here too.
        FillList();
    }
    UpdateStates();
}

void TFormAlarmSetup::ButtonChangeAlarmClick()
{
    const int row = ListViewSelectedIndex(ListViewAlarms);
    const int alarm = SelectedAlarm();
    // Double clicks arrive here without regard to the Edit button's state; the placeholder's -1 is
    // stopped by this test.
    if (alarm < 0 || alarm >= m_section.Count)
        return;
    // The dialog gets a pointer to the record inside the section, so nothing has to be copied back
    // after OK; only the row needs redrawing.
    TFormAlarmSetupDetail detail(&m_section.Alarms[alarm], nullptr, m_config);
    if (ExecDialog(detail) == QDialog::Accepted)
        SetRow(row, alarm);
    // Independent of the answer above. The row number was taken before the rebuild, so the same
    // line can be selected again.
    if (detail.ChannelListChanged) {
        FillList();
        SelectRow(row);
    }
    UpdateStates();
}

void TFormAlarmSetup::ButtonClearAlarmClick()
{
    const int alarm = SelectedAlarm();
    // The No button is the default, so pressing Enter at the prompt removes nothing.
    if (alarm >= 0 && alarm < alarm_section::kAlarms
        && ShowMessageBox(QStringLiteral("Are you sure you want to remove Alarm %1 ?").arg(alarm + 1), windowTitle(),
                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
               == IDYES) {
        // Has to come before the memset, which wipes the status channel's id.
        if (m_config != nullptr)
            m_config->RemoveIdent(m_section.Alarms[alarm].StatusChannel);
        std::memset(static_cast<void*>(&m_section.Alarms[alarm]), 0, sizeof(ALARM_SETUP));
        // Closes the gap: removing the second of 4 alarms turns the third and fourth into the
        // second and third, and Count drops to 3.
        Compact();
        FillList();
    }
    UpdateStates();
}

void TFormAlarmSetup::ButtonRemoveAllClick()
{
    if (m_section.Count <= 0
        || ShowMessageBox(QStringLiteral("Are you sure you want to remove all alarms ?"), windowTitle(),
                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
               != IDYES)
        return;
    // As Remove does for one alarm, the cleared status channels go.
    for (const ALARM_SETUP& alarm : m_section.Alarms)
        if (m_config != nullptr && InUse(alarm))
            m_config->RemoveIdent(alarm.StatusChannel);
    // Clears all 48 records but not the shared warning and acknowledge channels; those stay until
    // OK, which drops them when no alarm is left.
    std::memset(static_cast<void*>(m_section.Alarms), 0, sizeof m_section.Alarms);
    m_section.Count = 0;
    FillList();
    UpdateStates();
}

void TFormAlarmSetup::ButtonMoveUpClick()
{
    const int alarm = SelectedAlarm();
    if (alarm < 1 || alarm >= m_section.Count)
        return;
    // Position in the array is the alarm's order, so whole records trade places. The list is
    // rebuilt because the numbers and texts of both rows change.
    std::swap(m_section.Alarms[alarm], m_section.Alarms[alarm - 1]);
    FillList();
    // The record index serves as the row here, which holds only while the records are packed.
    // Selecting the moved alarm lets repeated clicks carry it further.
    ListViewSelectItem(ListViewAlarms, ListViewItemAt(ListViewAlarms, alarm - 1), ButtonMoveUp);
    UpdateStates();
}

void TFormAlarmSetup::ButtonMoveDownClick()
{
    const int alarm = SelectedAlarm();
    // The last alarm has nothing below it: with 3 alarms, index 1 may still trade with 2, but
    // index 2 is refused.
    if (alarm < 0 || alarm > m_section.Count - 2)
        return;
    std::swap(m_section.Alarms[alarm], m_section.Alarms[alarm + 1]);
    FillList();
    ListViewSelectItem(ListViewAlarms, ListViewItemAt(ListViewAlarms, alarm + 1), ButtonMoveDown);
    UpdateStates();
}

// Ticking may assign the default channel; unticking gives the channel up, but only once the user
// confirms.
void TFormAlarmSetup::CheckBoxChanWarningClick()
{
    if (CheckBoxChanWarning->isChecked()) {
        CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
        // The default is taken only if no channel is set and the configuration does not already
        // have that channel available. Otherwise the box stays ticked without a channel, and OK
        // asks for one.
        if (m_section.WarningChannel <= 0 && helper != nullptr && !helper->IsChannelAvailable(kWarningLightChannel)) {
            m_section.WarningChannel = kWarningLightChannel;
            m_config->AddIdent(kWarningLightChannel);
            ShowNames();
        }
    } else if (ConfirmClearChannel(this, m_section.WarningChannel, m_config, true)) {
        // The ident is removed while the section still holds its id.
        if (m_config != nullptr)
            m_config->RemoveIdent(m_section.WarningChannel);
        m_section.WarningChannel = 0;
        EditChanWarning->clear();
    } else {
        // The user declined, so the channel stays in the section and the tick has to return to
        // match it.
        SetCheckedNoClick(CheckBoxChanWarning, true);
    }
    UpdateStates();
}

void TFormAlarmSetup::ButtonSelectWarningChanClick()
{
    bool changed = false;
    // The picker works on a local id, so the section still knows the old channel when its ident
    // has to be removed.
    std::int16_t id = m_section.WarningChannel;
    const bool none = id <= 0;
    if (PickChannelConfirm(this, id, none ? kWarningLightChannel : -1, none ? kWarningLightCategory : -1, m_config,
                           &changed)) {
        if (m_config != nullptr) {
            // The old ident goes before the new one comes: if the same channel is picked again,
            // the opposite order would remove the ident just added.
            m_config->RemoveIdent(m_section.WarningChannel);
            m_config->AddIdent(id);
        }
        m_section.WarningChannel = id;
        ShowNames();
    } else if (changed) {
        ShowNames();
    }
    // The condition column also shows text that depends on the channel list, so a change there
    // needs more than the two name fields redrawn.
    if (changed)
        FillList();
    UpdateStates();
}

// This channel is an input that the dialog only refers to, so unlike the warning light it has no
// ident added or removed and needs no confirmation to clear.
void TFormAlarmSetup::CheckBoxChanAcknowledgeClick()
{
    if (CheckBoxChanAcknowledge->isChecked()) {
        // An existing choice is kept. Unticking sets the channel to 0, though, so after unticking
        // and ticking again the default 6015 replaces a channel picked earlier.
        if (m_section.AcknowledgeChannel <= 0)
            m_section.AcknowledgeChannel = kAcknowledgeChannel;
    } else {
        m_section.AcknowledgeChannel = 0;
    }
    ShowNames();
    UpdateStates();
}

void TFormAlarmSetup::ButtonSelectAcknowledgeChanClick()
{
    bool changed = false;
    std::int16_t id = m_section.AcknowledgeChannel;
    const bool none = id <= 0;
    const bool chosen =
        PickChannel(this, id, none ? kAcknowledgeChannel : -1, none ? kAcknowledgeCategory : -1, m_config, &changed);
    // The choice and the changed channel list are separate results: cancelling the picker keeps
    // the old id, yet the names and the list may still need a redraw.
    if (chosen)
        m_section.AcknowledgeChannel = id;
    if (chosen || changed)
        ShowNames();
    if (changed)
        FillList();
    UpdateStates();
}

// Settles the two shared channels, then writes the section. Each question answered with Yes
// returns to the dialog before anything is written; No carries on with the setting as it is.
void TFormAlarmSetup::ButtonOkClick()
{
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    // Removes the ident before the id is lost, and does nothing to the configuration when no
    // channel is set.
    const auto clearWarning = [this] {
        if (m_section.WarningChannel > 0 && m_config != nullptr)
            m_config->RemoveIdent(m_section.WarningChannel);
        m_section.WarningChannel = 0;
    };
    // Without alarms neither shared channel has a use, so both are cleared whatever the check
    // boxes say, and no question is asked.
    if (m_section.Count < 1) {
        clearWarning();
        m_section.AcknowledgeChannel = 0;
    } else {
        if (!CheckBoxChanWarning->isChecked()) {
            clearWarning();
        } else if (m_section.WarningChannel <= 0
                   && ShowMessageBox(QStringLiteral("There is no Output channel selected for the Warning Light.\n\n"
                                                    "Do you want to select a channel now ?"),
                                     windowTitle(), MB_YESNO | MB_ICONWARNING)
                          == IDYES) {
            // Focus goes to the button that solves the problem, and the dialog stays open with its
            // edits.
            ButtonSelectWarningChan->setFocus();
            return;
        }
        if (CheckBoxChanAcknowledge->isChecked()) {
            if (m_section.AcknowledgeChannel <= 0
                && ShowMessageBox(QStringLiteral("There is no Input channel selected for the Acknowledge Button.\n\n"
                                                 "Do you want to select a channel now ?"),
                                  windowTitle(), MB_YESNO | MB_ICONWARNING)
                       == IDYES) {
                ButtonSelectAcknowledgeChan->setFocus();
                return;
            }
            // A channel can be set and still not be generated by this configuration; the default
            // given by the check box is not tested until here. Answering No keeps it.
            if (m_section.AcknowledgeChannel > 0 && helper != nullptr
                && !helper->IsChannelAvailable(m_section.AcknowledgeChannel)
                && ShowMessageBox(QStringLiteral("The Input channel for the Acknowledge Button is not being "
                                                 "generated.\n\nDo you want to change your selection now ?"),
                                  windowTitle(), MB_YESNO | MB_ICONWARNING)
                       == IDYES) {
                ButtonSelectAcknowledgeChan->setFocus();
                return;
            }
        } else {
            m_section.AcknowledgeChannel = 0;
        }
    }
    // The channel count check may keep the window open after the write.
    CImageRestorePoint before(m_config);
    alarm_section::Write(m_config, m_section);
    // The check follows the write so that it runs against the configuration with the new alarms in
    // it.
    if (helper != nullptr && !helper->CheckChannelCount(true)) {
        // Takes the write back out of the image. The section copy keeps the edits, so the user can
        // adjust them and press OK again.
        before.Restore();
        return;
    }
    CloseAccepted();
}

void TFormAlarmSetup::FormShow()
{
    PlaceWindow();
    // Saved widths replace the defaults set in the constructor; with no form state, those defaults
    // stay.
    if (RectState() != nullptr)
        RectState()->RestoreColumnWidths(ListViewAlarms);
}

// The result is ignored, so the window's place and column widths are kept after Cancel as well as
// after OK. Save comes last because it has to cover both values set before it.
void TFormAlarmSetup::FormClose(bool)
{
    if (RectState() != nullptr) {
        RectState()->SaveWindowRect(this);
        RectState()->SaveColumnWidths(ListViewAlarms);
        RectState()->Save();
    }
}
