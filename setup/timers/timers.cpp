/*
 * Runs the timer list window and the window that edits one timer. The list works on its own copy
 * of the timers section, read at construction and written to the image only on OK. The detail
 * window edits a second copy of one record and hands it back only when accepted. Channel
 * identifiers are the exception: both windows add or remove them in the configuration at once,
 * between a Begin in the constructor and an End in FormClose that is told how the window closed.
 */
#include "setup/timers/timers.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "app/controls/list_view_states.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "device/image_restore_point.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/support_routines.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "setup/field_units.h"
#include "setup/conditions/condition_panels.h"
#include "setup/minmax/min_max_controls.h"
#include "setup/outputs/form_aux_output_mode_editor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace {

constexpr std::int32_t kTimeDataType = 2;
constexpr std::int16_t kTimerCategory = 120;

// Lets a temporary line edit be filled by the same routine that fills the channel fields, so the
// list shows a channel exactly as the detail window does.
QString ChannelText(CDeviceConfig* config, std::int16_t id)
{
    QLineEdit field;
    ShowChannelName(config, &field, id);
    return field.text();
}

// Packs the slot number itself into the pointer that a list cell carries. It is not an address and
// must not be dereferenced.
void* ItemData(int slot)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(slot));
}

} // namespace

TFormTimers::TFormTimers(CDeviceConfig* config, QWidget* owner)
    : TSetupDialog(owner), m_config(config), m_section(timer_section::Read(config))
{
    HelpContext = 1026;
    setObjectName(QStringLiteral("TFormTimers"));
    setWindowTitle(QStringLiteral("Timers Setup"));
    m_images.append(style()->standardIcon(QStyle::SP_BrowserReload));

    auto* timers = new QGroupBox(QStringLiteral("Timers"), this);
    LabelTableSpace = new QLabel(timers);
    LabelTableSpace->setObjectName(QStringLiteral("LabelTableSpace"));
    ListViewTimers = MakeReportListView(timers, "ListViewTimers",
                                        {QStringLiteral("Timer"), QStringLiteral("Output Channel")}, 80);
    ListViewTimers->SetSmallImages(&m_images);
    ListViewTimers->setMinimumSize(320, 260);
    ButtonAddTimer = MakeDialogButton(QStringLiteral("A&dd..."), "ButtonAddTimer", timers);
    ButtonEditTimer = MakeDialogButton(QStringLiteral("Ed&it..."), "ButtonEditTimer", timers);
    ButtonRemoveTimer = MakeDialogButton(QStringLiteral("R&emove"), "ButtonRemoveTimer", timers);
    ButtonRemoveAll = MakeDialogButton(QStringLiteral("Remove A&ll"), "ButtonRemoveAll", timers);
    ButtonMoveUp = MakeDialogButton(QString(), "ButtonMoveUp", timers);
    ButtonMoveUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    ButtonMoveDown = MakeDialogButton(QString(), "ButtonMoveDown", timers);
    ButtonMoveDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    auto* listButtons = new QVBoxLayout;
    for (QPushButton* button : {ButtonAddTimer, ButtonEditTimer, ButtonRemoveTimer, ButtonRemoveAll})
        listButtons->addWidget(button);
    listButtons->addStretch();
    listButtons->addWidget(ButtonMoveUp);
    listButtons->addWidget(ButtonMoveDown);
    auto* timersLayout = new QGridLayout(timers);
    timersLayout->addWidget(LabelTableSpace, 0, 0, 1, 2);
    timersLayout->addWidget(ListViewTimers, 1, 0);
    timersLayout->addLayout(listButtons, 1, 1);

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(timers, 1);
    layout->addLayout(buttons);

    // Double-clicking a row takes the same path as Edit. The handlers check the selection and the
    // count themselves, so they do not depend on the buttons being disabled in time.
    connect(ButtonAddTimer, &QPushButton::clicked, this, [this] { ButtonAddTimerClick(); });
    connect(ButtonEditTimer, &QPushButton::clicked, this, [this] { ButtonEditTimerClick(); });
    connect(ListViewTimers, &QTreeWidget::itemDoubleClicked, this, [this] { ButtonEditTimerClick(); });
    connect(ListViewTimers, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(ListViewTimers, &QTreeWidget::itemClicked, this, [this] { UpdateButtons(); });
    connect(ButtonRemoveTimer, &QPushButton::clicked, this, [this] { ButtonRemoveTimerClick(); });
    connect(ButtonRemoveAll, &QPushButton::clicked, this, [this] { ButtonRemoveAllClick(); });
    connect(ButtonMoveUp, &QPushButton::clicked, this, [this] { ButtonMoveUpClick(); });
    connect(ButtonMoveDown, &QPushButton::clicked, this, [this] { ButtonMoveDownClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    // Opened before the user can add or remove an identifier, so that the End in FormClose covers
    // every change made from this window.
    m_identChanges.Begin(m_config);
    KeepRectIn(CListViewFormStates::Instance().GetState(QStringLiteral("Timers")));
    // Compacting has to come before the list is filled: rows are taken to be slot numbers from
    // here on, which holds only when the used slots have no gaps between them.
    Compact();
    FillList();
    UpdateButtons();
}

TFormTimers::~TFormTimers() = default;

// Moves the used records to the front, keeping their order, and sets Count to their number. With
// outputs 5, 0, 7 the record in slot 2 moves to slot 1, slot 2 is zeroed and Count becomes 2. The
// stored Count is not consulted; a slot is in use when its Output is above 0.
void TFormTimers::Compact()
{
    int free = 0;
    for (int i = 0; i < timer_section::kTimers; ++i) {
        if (m_section.Timers[i].Output <= 0)
            continue;
        // A record already in place is left alone. Without this test it would be copied onto
        // itself and then zeroed.
        if (i != free) {
            m_section.Timers[free] = m_section.Timers[i];
            std::memset(static_cast<void*>(&m_section.Timers[i]), 0, sizeof(TIMER_SETUP));
        }
        ++free;
    }
    m_section.Count = static_cast<std::int16_t>(free);
}

// Writes one row from its slot; the row index and the slot index are the same number, and the
// first column shows it counted from 1. The record must already be in m_section.
void TFormTimers::SetItem(int slot)
{
    ListViewSetCell(ListViewTimers, slot, 0, QString::number(slot + 1), ItemData(slot));
    ListViewSetCell(ListViewTimers, slot, 1, ChannelText(m_config, m_section.Timers[slot].Output), nullptr);
    ListViewSetCellImage(ListViewTimers, slot, 0, 0);
}

// Rebuilds every row from m_section. The selection goes with the old rows, and the blocked signals
// mean that UpdateButtons is not run by the list, so callers select again where they need to and
// update the buttons themselves.
void TFormTimers::FillList()
{
    ListViewTimers->setUpdatesEnabled(false);
    {
        const QSignalBlocker blocker(ListViewTimers);
        ListViewClear(ListViewTimers);
        for (int slot = 0; slot < m_section.Count; ++slot)
            SetItem(slot);
    }
    ListViewTimers->setUpdatesEnabled(true);
}

// Updates the buttons directly as well, so they are right even if the selection did not change and
// the list sent no signal.
void TFormTimers::SelectItem(int index)
{
    ListViewSelectIndex(ListViewTimers, index);
    UpdateButtons();
}

void TFormTimers::UpdateButtons()
{
    // The buttons follow the section's count and the selected row, with a negative row for no
    // selection. With three timers, rows 0 and 1 can move down and rows 1 and 2 can move up.
    const int count = m_section.Count;
    const int selected = ListViewSelectedIndex(ListViewTimers);
    ButtonAddTimer->setEnabled(count < timer_section::kTimers);
    ButtonEditTimer->setEnabled(selected >= 0);
    ButtonRemoveTimer->setEnabled(selected >= 0);
    ButtonRemoveAll->setEnabled(count > 0);
    ButtonMoveDown->setEnabled(selected >= 0 && selected <= count - 2);
    ButtonMoveUp->setEnabled(selected >= 1 && selected <= count - 1);
    // The section has room for 20 timers: the 7362 bytes less the 2002 after the array, divided by
    // 268 per record. Three in use therefore read "3 timers configured. 17 available."
    if (count == 0)
        LabelTableSpace->setText(QStringLiteral("%1 timers available.").arg(timer_section::kTimers));
    else
        LabelTableSpace->setText(QStringLiteral("%1%2%3 available.")
                                     .arg(count)
                                     .arg(count == 1 ? QStringLiteral(" timer configured. ")
                                                     : QStringLiteral(" timers configured. "))
                                     .arg(timer_section::kTimers - count));
}

// Tells whether the helper reports any reference to the channel. An empty slot has Output 0 and is
// answered with false, which lets Remove All ask about every slot without first testing whether it
// is used.
bool TFormTimers::HasUsers(std::int16_t id) const
{
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    if (helper == nullptr || id < 1)
        return false;
    std::map<std::int16_t, std::string> users;
    helper->GetChannelReference(id, users);
    return !users.empty();
}

void TFormTimers::ButtonAddTimerClick()
{
    const int count = m_section.Count;
    // The new record goes into the slot just after the last used one, so a full section has no
    // place for it and Count must be right before this runs.
    if (count < 0 || count >= timer_section::kTimers)
        return;
    TIMER_SETUP record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    // The detail window writes to this local record only when accepted. On Cancel it is dropped
    // and the section keeps its old count.
    TFormTimerDetail detail(&record, nullptr, m_config);
    if (ExecDialog(detail) == QDialog::Accepted) {
        m_section.Timers[count] = record;
        m_section.Count = static_cast<std::int16_t>(count + 1);
        SetItem(count);
        SelectItem(count);
    }
    // Checked outside the accepted branch, because channels can be changed from the detail window
    // even when it is then cancelled. Other rows may show those channels, so all of them are
    // rebuilt.
    if (detail.ChannelsChanged) {
        FillList();
        SelectItem(m_section.Count - 1);
    }
    UpdateButtons();
}

void TFormTimers::ButtonEditTimerClick()
{
    const int slot = ListViewSelectedIndex(ListViewTimers);
    if (slot < 0 || slot >= m_section.Count)
        return;
    // The window gets a pointer straight into m_section. The array must not be compacted or
    // reordered while it is open, or the accepted record would land in another timer's slot.
    TFormTimerDetail detail(&m_section.Timers[slot], nullptr, m_config);
    if (ExecDialog(detail) == QDialog::Accepted)
        SetItem(slot);
    // The order of the slots has not changed, so the same index selects the edited timer again
    // after the rebuild.
    if (detail.ChannelsChanged) {
        FillList();
        SelectItem(slot);
    }
    UpdateButtons();
}

void TFormTimers::ButtonRemoveTimerClick()
{
    const int slot = ListViewSelectedIndex(ListViewTimers);
    if (slot < 0 || slot >= m_section.Count)
        return;
    if (ShowMessageBox(QStringLiteral("Are you sure you want to remove the selected timer ?"), windowTitle(),
                       MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2)
        != IDYES)
        return;
    // Kept in a local because the slot is zeroed below. Both questions come before the identifier
    // is removed, so a refusal at either leaves the section as it was.
    const std::int16_t output = m_section.Timers[slot].Output;
    if (HasUsers(output) && !ConfirmClearChannel(this, output, m_config, true))
        return;
    if (m_config != nullptr)
        m_config->RemoveIdent(output);
    // Zeroing makes the slot count as unused, and Compact then closes the gap. Removing slot 1 of
    // three moves slot 2 into its place and leaves Count at 2.
    std::memset(static_cast<void*>(&m_section.Timers[slot]), 0, sizeof(TIMER_SETUP));
    Compact();
    FillList();
    UpdateButtons();
}

void TFormTimers::ButtonRemoveAllClick()
{
    if (ListViewItemCount(ListViewTimers) == 0)
        return;
    if (ShowMessageBox(QStringLiteral("Are you sure you want to remove all timers ?"), windowTitle(),
                       MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON3)
        != IDYES)
        return;
    // Every used channel is asked about before anything changes.
    for (const TIMER_SETUP& timer : m_section.Timers)
        if (HasUsers(timer.Output) && !ConfirmClearChannel(this, timer.Output, m_config, true))
            return;
    // The identifiers go first, while the records still hold the channel numbers; the array is
    // zeroed only afterwards.
    for (const TIMER_SETUP& timer : m_section.Timers)
        if (m_config != nullptr)
            m_config->RemoveIdent(timer.Output);
    std::memset(static_cast<void*>(m_section.Timers), 0, sizeof m_section.Timers);
    // No compacting is needed here, since every slot is now empty.
    m_section.Count = 0;
    FillList();
    UpdateButtons();
}

void TFormTimers::ButtonMoveUpClick()
{
    const int slot = ListViewSelectedIndex(ListViewTimers);
    // Slot 0 has nothing above it. The upper bound keeps a row without a used slot from being
    // swapped into the list.
    if (slot < 1 || slot > m_section.Count - 1)
        return;
    // Whole records change places, conditions and settings included. The rows are then rebuilt,
    // and the selection follows the timer to its new slot so that it can be moved again.
    std::swap(m_section.Timers[slot], m_section.Timers[slot - 1]);
    FillList();
    ListViewSelectItem(ListViewTimers, ListViewItemAt(ListViewTimers, slot - 1), ButtonMoveUp);
    UpdateButtons();
}

void TFormTimers::ButtonMoveDownClick()
{
    const int slot = ListViewSelectedIndex(ListViewTimers);
    // The last used slot, Count - 1, has no used neighbour below; swapping it down would open a
    // gap in the list.
    if (slot < 0 || slot > m_section.Count - 2)
        return;
    std::swap(m_section.Timers[slot], m_section.Timers[slot + 1]);
    FillList();
    ListViewSelectItem(ListViewTimers, ListViewItemAt(ListViewTimers, slot + 1), ButtonMoveDown);
    UpdateButtons();
}

// Writes the section to the image and closes only if the channel count check passes. On failure
// the image is put back but m_section is kept, so the user can correct the list and press OK
// again.
void TFormTimers::ButtonOkClick()
{
    m_section.Count = 0;
    // Searches from the end, so Count becomes one more than the highest used index, as the section
    // defines it. With slots 0 and 1 in use it stops at slot 2 and stores 2.
    for (int slot = timer_section::kTimers; slot > 0; --slot)
        if (m_section.Timers[slot - 1].Output > 0) {
            m_section.Count = static_cast<std::int16_t>(slot);
            break;
        }
    // The channel count check may keep the window open after the write.
    CImageRestorePoint before(m_config);
    timer_section::Write(m_config, m_section);
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    if (helper != nullptr && !helper->CheckChannelCount(true)) {
        before.Restore();
        return;
    }
    CloseAccepted();
}

// Ends the bracket opened in the constructor and passes on whether the window was accepted. The
// window's place and column widths are saved either way.
void TFormTimers::FormClose(bool ok)
{
    m_identChanges.End(ok);
    if (RectState() != nullptr) {
        RectState()->SaveWindowRect(this);
        RectState()->SaveColumnWidths(ListViewTimers);
        RectState()->Save();
    }
}

void TFormTimers::FormShow()
{
    PlaceWindow();
    if (RectState() != nullptr)
        RectState()->RestoreColumnWidths(ListViewTimers);
}

// Takes a copy of the caller's record and edits only that; the record itself is written at the end
// of a successful OK. The record must therefore outlive the window and must not be null, as it is
// read here at once.
TFormTimerDetail::TFormTimerDetail(TIMER_SETUP* record, QWidget* owner, CDeviceConfig* config)
    : TSetupDialog(owner), m_record(record), m_entry(*record), m_config(config), m_units(UnknownChannelUnits())
{
    HelpContext = 1010;
    setObjectName(QStringLiteral("TFormTimerDetail"));
    setWindowTitle(QStringLiteral("Change Timer"));

    PageControl1 = new TStdTabControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // The two pages are made without a parent; adding them to the tab control below gives them
    // their owner.
    TabSheetStartStop = new QWidget;
    TabSheetStartStop->setObjectName(QStringLiteral("TabSheetStartStop"));
    EditOutputChannel = MakeChannelField("EditOutputChannel", TabSheetStartStop);
    EditOutputChannel->setAccessibleName(QStringLiteral("Output Channel"));
    ButtonSelectOutputChannel =
        MakeDialogButton(QStringLiteral("&Select"), "ButtonSelectOutputChannel", TabSheetStartStop);
    PanelStartCondition = new QWidget(TabSheetStartStop);
    PanelStartCondition->setObjectName(QStringLiteral("PanelStartCondition"));
    PanelStartCondition->setMinimumSize(520, 140);
    PanelStopCondition = new QWidget(TabSheetStartStop);
    PanelStopCondition->setObjectName(QStringLiteral("PanelStopCondition"));
    PanelStopCondition->setMinimumSize(520, 140);
    auto* output = new QHBoxLayout;
    output->addWidget(new QLabel(QStringLiteral("Output Channel :"), TabSheetStartStop));
    output->addWidget(EditOutputChannel, 1);
    output->addWidget(ButtonSelectOutputChannel);
    auto* startStop = new QVBoxLayout(TabSheetStartStop);
    startStop->addLayout(output);
    startStop->addWidget(
        new QLabel(QStringLiteral("Start timer when any of the following conditions apply :"), TabSheetStartStop));
    startStop->addWidget(PanelStartCondition, 1);
    startStop->addWidget(
        new QLabel(QStringLiteral("Stop timer when any of the following conditions apply :"), TabSheetStartStop));
    startStop->addWidget(PanelStopCondition, 1);

    TabSheetSettings = new QWidget;
    TabSheetSettings->setObjectName(QStringLiteral("TabSheetSettings"));
    RadioGroupSequence = new QGroupBox(QStringLiteral("Sequence"), TabSheetSettings);
    RadioGroupSequence->setObjectName(QStringLiteral("RadioGroupSequence"));
    RadioButtonCountUp = new TStdRadioButton(QStringLiteral("Count up"), RadioGroupSequence);
    RadioButtonCountUp->setObjectName(QStringLiteral("RadioButtonCountUp"));
    RadioButtonCountDown = new TStdRadioButton(QStringLiteral("Count down"), RadioGroupSequence);
    RadioButtonCountDown->setObjectName(QStringLiteral("RadioButtonCountDown"));
    auto* sequence = new QVBoxLayout(RadioGroupSequence);
    sequence->addWidget(RadioButtonCountUp);
    sequence->addWidget(RadioButtonCountDown);

    // Builds one row of caption, edit and units. The widget pointers are taken by reference, so
    // the call also fills the members that RefreshUnits uses later.
    const auto valueRow = [](QGroupBox* box, QLabel*& label, const QString& caption, const char* labelName,
                             QLineEdit*& edit, const char* editName, QLabel*& units, const char* unitsName) {
        label = new QLabel(caption, box);
        label->setObjectName(QString::fromLatin1(labelName));
        edit = new TStdEdit(box);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setMinimumWidth(90);
        edit->setMaximumWidth(110);
        label->setBuddy(edit);
        units = new QLabel(box);
        units->setObjectName(QString::fromLatin1(unitsName));
        units->setMinimumWidth(50);
        auto* row = new QHBoxLayout;
        row->addWidget(label);
        row->addWidget(edit);
        row->addWidget(units);
        row->addStretch();
        return row;
    };
    auto* limit = new QGroupBox(QStringLiteral("Limit"), TabSheetSettings);
    CheckBoxRollOver = new TStdCheckBox(QStringLiteral("Roll over when limit exceeded"), limit);
    CheckBoxRollOver->setObjectName(QStringLiteral("CheckBoxRollOver"));
    auto* limitLayout = new QVBoxLayout(limit);
    limitLayout->addLayout(valueRow(limit, LabelLimitValue, QStringLiteral("Value :"), "LabelLimitValue",
                                    EditLimitValue, "EditLimitValue", LabelLimitValueUnits, "LabelLimitValueUnits"));
    limitLayout->addWidget(CheckBoxRollOver);
    auto* start = new QGroupBox(QStringLiteral("Start Setting"), TabSheetSettings);
    CheckBoxEnableStartSet = new TStdCheckBox(QStringLiteral("Enable start setting"), start);
    CheckBoxEnableStartSet->setObjectName(QStringLiteral("CheckBoxEnableStartSet"));
    auto* startLayout = new QVBoxLayout(start);
    startLayout->addWidget(CheckBoxEnableStartSet);
    startLayout->addLayout(valueRow(start, LabelStartSetValue, QStringLiteral("When started, set value to :"),
                                    "LabelStartSetValue", EditStartSet, "EditStartSet", LabelStartSetUnits,
                                    "LabelStartSetUnits"));
    auto* stop = new QGroupBox(QStringLiteral("Stop Setting"), TabSheetSettings);
    CheckBoxEnableStopSet = new TStdCheckBox(QStringLiteral("Enable stop setting"), stop);
    CheckBoxEnableStopSet->setObjectName(QStringLiteral("CheckBoxEnableStopSet"));
    auto* stopLayout = new QVBoxLayout(stop);
    stopLayout->addWidget(CheckBoxEnableStopSet);
    stopLayout->addLayout(valueRow(stop, LabelStopSetValue, QStringLiteral("When stopped, set value to :"),
                                   "LabelStopSetValue", EditStopSet, "EditStopSet", LabelStopSetUnits,
                                   "LabelStopSetUnits"));
    auto* settings = new QGridLayout(TabSheetSettings);
    settings->addWidget(RadioGroupSequence, 0, 0);
    settings->addWidget(limit, 0, 1);
    settings->addWidget(start, 1, 0);
    settings->addWidget(stop, 1, 1);
    settings->setRowStretch(2, 1);

    PageControl1->addTab(TabSheetStartStop, QStringLiteral("Start / Stop"));
    PageControl1->addTab(TabSheetSettings, QStringLiteral("Settings"));

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    CAuxOutputModeEditorForm::MarkCancelButton(ButtonCancel);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    connect(ButtonSelectOutputChannel, &QPushButton::clicked, this, [this] { ButtonSelectOutputChannelClick(); });
    OnDoubleClick(EditOutputChannel, [this] { ButtonSelectOutputChannelClick(); });
    // Ticking a box enables or disables its value field, which RefreshUnits works out. The clicked
    // signal comes from the user only, so the setChecked calls below do not set it off.
    connect(CheckBoxEnableStartSet, &QCheckBox::clicked, this, [this] { RefreshUnits(); });
    connect(CheckBoxEnableStopSet, &QCheckBox::clicked, this, [this] { RefreshUnits(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    // Must precede the first pick of an output channel, which changes identifiers in the
    // configuration straight away.
    m_identChanges.Begin(m_config);
    PageControl1->setCurrentWidget(TabSheetStartStop);
    ShowChannelName(m_config, EditOutputChannel, m_entry.Output);

    const int options = TFormConditionPanel::ButtonsRight | TFormConditionPanel::HideAvailable;
    StartPanel = new TFormConditionPanel(PanelStartCondition, timer_section::kConditions, options, m_config, false);
    (new QVBoxLayout(PanelStartCondition))->addWidget(StartPanel);
    StopPanel = new TFormConditionPanel(PanelStopCondition, timer_section::kConditions, options, m_config, false);
    (new QVBoxLayout(PanelStopCondition))->addWidget(StopPanel);
    StartPanel->Box->LoadComparisons(m_entry.Start);
    StopPanel->Box->LoadComparisons(m_entry.Stop);
    // Attached after the comparisons are loaded, so that a refresh during loading is not taken for
    // a change by the user. Afterwards a refresh from either panel updates the names in the whole
    // window and tells the list to rebuild its rows.
    for (TFormConditionPanel* panel : {StartPanel, StopPanel})
        panel->Box->OnRefresh = [this] {
            ChannelsChanged = true;
            RefreshNames();
        };

    CheckBoxEnableStartSet->setChecked(m_entry.StartEnabled != 0);
    CheckBoxEnableStopSet->setChecked(m_entry.StopEnabled != 0);
    // Stands between the check boxes and the values: it reads whether the boxes are checked to
    // enable the fields, and it sets m_units, which the conversions to text below need.
    RefreshUnits();
    // Only a stored 1 means counting down; any other value shows as counting up.
    RadioButtonCountDown->setChecked(m_entry.Direction == 1);
    RadioButtonCountUp->setChecked(m_entry.Direction != 1);
    CheckBoxRollOver->setChecked(m_entry.RollOver != 0);
    if (m_unitsKnown) {
        // A limit of 0 is left blank, because CheckValues accepts no limit below 1. For the start
        // and stop settings 0 is a valid value and is shown.
        if (m_entry.Limit != 0)
            EditLimitValue->setText(AnsiToUnicode(m_units.Raw16ToText(m_entry.Limit, true)));
        EditStartSet->setText(AnsiToUnicode(m_units.Raw16ToText(m_entry.StartValue, true)));
        EditStopSet->setText(AnsiToUnicode(m_units.Raw16ToText(m_entry.StopValue, true)));
    } else {
        EditLimitValue->clear();
        EditStartSet->setText(QStringLiteral("0"));
        EditStopSet->setText(QStringLiteral("0"));
    }
}

TFormTimerDetail::~TFormTimerDetail() = default;

// Looks up the display units of the chosen channel and enables the settings to match. Without a
// known channel all the settings are disabled, which makes CheckValues skip them and ButtonOkClick
// refuse. Call it after any change to the output channel or to the start and stop boxes.
void TFormTimerDetail::RefreshUnits()
{
    m_unitsKnown = false;
    const ChannelList* channels = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    CHANNEL_LIST_ENTRY channel {};
    if (m_entry.Output > 0 && channels != nullptr && channels->TryGetChannel(m_entry.Output, channel)) {
        try {
            m_units = DisplayUnits(channel.DataType, channel.Units, channel.DecimalExponent, -1);
            // Set only once the units have been built. If that throws, m_units keeps its former
            // value and must not be used, which this flag guards.
            m_unitsKnown = true;
        } catch (const Exception&) {
        }
    }
    const QString abbreviation =
        m_unitsKnown ? AnsiToUnicode(m_units.GetBracketedAbbreviation(false)) : QString();
    for (QLabel* label : {LabelLimitValueUnits, LabelStartSetUnits, LabelStopSetUnits})
        label->setText(abbreviation);
    EditLimitValue->setEnabled(m_unitsKnown);
    // The value can be edited only when there are units to read it in and its own box is checked.
    EditStartSet->setEnabled(m_unitsKnown && CheckBoxEnableStartSet->isChecked());
    EditStopSet->setEnabled(m_unitsKnown && CheckBoxEnableStopSet->isChecked());
    for (QCheckBox* box : {CheckBoxEnableStartSet, CheckBoxEnableStopSet, CheckBoxRollOver})
        box->setEnabled(m_unitsKnown);
    const std::pair<QLineEdit*, std::pair<QLabel*, QLabel*>> rows[] = {
        {EditLimitValue, {LabelLimitValue, LabelLimitValueUnits}},
        {EditStartSet, {LabelStartSetValue, LabelStartSetUnits}},
        {EditStopSet, {LabelStopSetValue, LabelStopSetUnits}},
    };
    // Captions and units follow the state of their edit, so this has to come after the edits are
    // enabled or disabled.
    for (const auto& [edit, labels] : rows) {
        labels.first->setEnabled(edit->isEnabled());
        labels.second->setEnabled(edit->isEnabled());
    }
}

// Shows the channel names anew in the output field and both panels. The flag stops the recursion
// that would follow if refreshing a panel called OnRefresh, which leads back here.
void TFormTimerDetail::RefreshNames()
{
    if (m_busy)
        return;
    m_busy = true;
    ShowChannelName(m_config, EditOutputChannel, m_entry.Output);
    StartPanel->Box->Refresh();
    StopPanel->Box->Refresh();
    m_busy = false;
}

void TFormTimerDetail::ButtonSelectOutputChannelClick()
{
    bool changed = false;
    // The picker works on a local, so the entry keeps its channel if the pick is cancelled.
    std::int16_t id = m_entry.Output;
    // The timer category is passed only while no output has been chosen; with one present, -1 is
    // passed instead. The data type restriction applies in both cases.
    if (PickChannelFilteredConfirm(this, id, -1, m_entry.Output > 0 ? -1 : kTimerCategory, m_config,
                                   {kTimeDataType}, {}, 0, &changed)) {
        if (m_config != nullptr) {
            // The old channel's identifier is given up before the new one is registered, and
            // before m_entry.Output is overwritten, as that still holds the old number.
            m_config->RemoveIdent(m_entry.Output);
            m_config->AddIdent(id);
        }
        m_entry.Output = id;
        ShowChannelName(m_config, EditOutputChannel, id);
        RefreshUnits();
    }
    // Channels may have been changed in the picker even when none was picked, so this does not
    // depend on the result above.
    if (changed) {
        RefreshNames();
        ChannelsChanged = true;
    }
}

// Validates the enabled fields in turn and stops at the first bad one. The limit must be from 1 to
// 32767, the start and stop settings from 0 to 32767, so that each fits the record's 16-bit
// fields.
bool TFormTimerDetail::CheckValues()
{
    const struct {
        QLineEdit* Edit;
        const char* Name;
        std::int16_t Lowest;
    } fields[] = {
        {EditLimitValue, "limit value", 1},
        {EditStartSet, "start setting", 0},
        {EditStopSet, "stop setting", 0},
    };
    for (const auto& field : fields) {
        if (!field.Edit->isEnabled())
            continue;
        // The settings page is brought forward first, so that the field in question is visible if
        // it is refused.
        PageControl1->setCurrentWidget(TabSheetSettings);
        if (!ValidateUnitsShortEdit(field.Edit, field.Lowest, 32767, QString::fromLatin1(field.Name), this, m_units,
                                    true, true))
            return false;
    }
    return true;
}

// Used for refusals that only another output channel can settle, hence the move to the first page
// and its Select button.
void TFormTimerDetail::Refuse(const QString& text)
{
    ShowMessageBox(text, windowTitle(), MB_OK | MB_ICONINFORMATION);
    PageControl1->setCurrentWidget(TabSheetStartStop);
    ButtonSelectOutputChannel->setFocus();
}

// Checks everything and fills m_entry, then copies it to the caller's record as the last step
// before accepting. A refusal on the way may leave m_entry partly updated, but the caller's record
// is untouched and the window stays open.
void TFormTimerDetail::ButtonOkClick()
{
    setResult(QDialog::Rejected);
    if (!CheckValues())
        return;
    // With no usable channel the fields are disabled and CheckValues has passed without looking at
    // them, so this case needs its own test.
    if (m_entry.Output <= 0 || !m_unitsKnown) {
        Refuse(QStringLiteral("You must select an output channel to proceed."));
        return;
    }
    StartPanel->Box->SaveComparisons(m_entry.Start, &m_entry.StartCount);
    StopPanel->Box->SaveComparisons(m_entry.Stop, &m_entry.StopCount);
    std::int32_t perCount = 0;
    // Turns the channel's decimal exponent into milliseconds per count: exponent -3 gives 1, 0
    // gives 1000 and 1 gives 10000. Exponent 2 would give 100000, which does not fit the 16-bit
    // field and is refused.
    if (ScaleByPowerOfTen(perCount, 1, m_units.GetDecimalExponent() + 3) != 0 || perCount < 1 || perCount > 65535) {
        Refuse(QStringLiteral("Channel data type is out of range for a timer.\n"
                              "You should choose a different channel to proceed."));
        return;
    }
    m_entry.MillisecondsPerCount = static_cast<std::uint16_t>(perCount);
    m_entry.Direction = RadioButtonCountDown->isChecked() ? 1 : 0;
    m_entry.RollOver = CheckBoxRollOver->isChecked() ? 1 : 0;
    m_entry.StartEnabled = CheckBoxEnableStartSet->isChecked() ? 1 : 0;
    m_entry.StopEnabled = CheckBoxEnableStopSet->isChecked() ? 1 : 0;
    // The limit needs no enabled test, unlike the two values below, because its field is enabled
    // whenever the units are known, and that was checked above.
    m_entry.Limit = m_units.TextToRaw16(UnicodeToAnsi(EditLimitValue->text()));
    // A disabled field is stored as 0, so text left in it from before its box was cleared does not
    // reach the record.
    m_entry.StartValue =
        EditStartSet->isEnabled() ? m_units.TextToRaw16(UnicodeToAnsi(EditStartSet->text())) : std::int16_t {0};
    m_entry.StopValue =
        EditStopSet->isEnabled() ? m_units.TextToRaw16(UnicodeToAnsi(EditStopSet->text())) : std::int16_t {0};
    *m_record = m_entry;
    accept();
}

void TFormTimerDetail::FormClose(bool ok)
{
    // The outcome is passed on because picking a channel has already changed identifiers in the
    // configuration, whether or not the record was accepted.
    m_identChanges.End(ok);
}
