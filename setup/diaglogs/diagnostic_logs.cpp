/*
 * Holds two dialogs: one sets up the list of diagnostic log conditions and its two channels, the
 * other edits a single condition. The first works on m_section, a copy read from the
 * configuration, and writes it back on OK. To add or change a condition it passes a local record
 * to the second dialog, which edits its own copy, m_entry, and hands it back when accepted.
 * Channel identifiers are registered with the configuration while the dialogs are still open, so
 * both begin tracking those changes in their constructors.
 */
#include "setup/diaglogs/diagnostic_logs.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "device/image_restore_point.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "setup/conditions/condition_panels.h"
#include "setup/enginelog/default_output_channel.h"
#include "setup/minmax/min_max_controls.h"
#include "setup/outputs/form_aux_output_mode_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>

namespace {

constexpr std::int32_t kTimeDataType = 2;
constexpr std::int16_t kSeconds = 2;

// Stores the index itself in the pointer-sized item data; the result points to nothing and must
// not be dereferenced. SelectedCondition converts it back.
void* RowData(int index)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(index));
}

} // namespace

// Built on first use and shared afterwards. The detail dialog uses it both to show the delay and
// to read it back, so the two conversions match.
const DisplayUnits& SeparationDelayUnits()
{
    static const DisplayUnits units(kTimeDataType, kSeconds, 0, 0);
    return units;
}

// Builds the pages, connects the signals and then fills in the data. The last part relies on the
// order, because FillList and the check box handler need the widgets and the tracking of
// identifier changes in place.
TFormDiagnosticLogs::TFormDiagnosticLogs(QWidget* owner, CDeviceConfig* config)
    : TSetupDialog(owner), m_config(config), m_section(diag_log::Read(config))
{
    HelpContext = 1065;
    EditConfiguration(m_config);
    setObjectName(QStringLiteral("TFormDiagnosticLogs"));
    setWindowTitle(QStringLiteral("Diagnostic Log Setup"));

    PageControl1 = new TStdTabControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheetConditions = new QWidget;
    TabSheetConditions->setObjectName(QStringLiteral("TabSheetConditions"));
    auto* conditions = new QGroupBox(QStringLiteral("Diagnostic Conditions"), TabSheetConditions);
    ListView1 = MakeReportListView(conditions, "ListView1", {QStringLiteral("No."), QStringLiteral("Condition")}, 50);
    ListView1->setMinimumSize(420, 240);
    ButtonAdd = MakeDialogButton(QStringLiteral("&Add..."), "ButtonAdd", conditions);
    ButtonChange = MakeDialogButton(QStringLiteral("&Change..."), "ButtonChange", conditions);
    ButtonRemove = MakeDialogButton(QStringLiteral("&Remove"), "ButtonRemove", conditions);
    auto* listButtons = new QHBoxLayout;
    for (QPushButton* button : {ButtonAdd, ButtonChange, ButtonRemove})
        listButtons->addWidget(button);
    listButtons->addStretch();
    auto* conditionsLayout = new QVBoxLayout(conditions);
    conditionsLayout->addWidget(ListView1, 1);
    conditionsLayout->addLayout(listButtons);
    (new QVBoxLayout(TabSheetConditions))->addWidget(conditions);

    TabSheetChannels = new QWidget;
    TabSheetChannels->setObjectName(QStringLiteral("TabSheetChannels"));
    auto* inputs = new QGroupBox(QStringLiteral("Input Channels"), TabSheetChannels);
    EditRPM = MakeChannelField("EditRPM", inputs);
    ButtonSelectRPM = MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectRPM", inputs);
    auto* inputsLayout = new QHBoxLayout(inputs);
    inputsLayout->addWidget(new QLabel(QStringLiteral("Engine RPM :"), inputs));
    inputsLayout->addWidget(EditRPM, 1);
    inputsLayout->addWidget(ButtonSelectRPM);
    auto* outputs = new QGroupBox(QStringLiteral("Output Channels"), TabSheetChannels);
    CheckBoxEngHrs = new TStdCheckBox(QStringLiteral("Engine &Hours :"), outputs);
    CheckBoxEngHrs->setObjectName(QStringLiteral("CheckBoxEngHrs"));
    EditEngHours = MakeChannelField("EditEngHours", outputs);
    ButtonSelectEngHours = MakeDialogButton(QStringLiteral("S&elect..."), "ButtonSelectEngHours", outputs);
    auto* outputsLayout = new QHBoxLayout(outputs);
    outputsLayout->addWidget(CheckBoxEngHrs);
    outputsLayout->addWidget(EditEngHours, 1);
    outputsLayout->addWidget(ButtonSelectEngHours);
    auto* channels = new QVBoxLayout(TabSheetChannels);
    channels->addWidget(inputs);
    channels->addWidget(outputs);
    channels->addStretch();
    PageControl1->addTab(TabSheetConditions, QStringLiteral("Conditions"));
    PageControl1->addTab(TabSheetChannels, QStringLiteral("Channels"));

    ButtonOK = MakeDialogButton(QStringLiteral("OK"), "ButtonOK", this);
    ButtonOK->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOK, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    connect(ButtonAdd, &QPushButton::clicked, this, [this] { ButtonAddClick(); });
    connect(ButtonChange, &QPushButton::clicked, this, [this] { ButtonChangeClick(); });
    // Double-clicking the "No diagnostic logs configured" row is harmless: SelectedCondition gives
    // -1 and ButtonChangeClick returns.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ButtonChangeClick(); });
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(ButtonRemove, &QPushButton::clicked, this, [this] { ButtonRemoveClick(); });
    connect(ButtonSelectRPM, &QPushButton::clicked, this, [this] { ButtonSelectRPMClick(); });
    OnDoubleClick(EditRPM, [this] { ButtonSelectRPMClick(); });
    // clicked comes from the user and not from setChecked, so code that ticks the box decides for
    // itself whether the handler runs.
    connect(CheckBoxEngHrs, &QCheckBox::clicked, this, [this] { CheckBoxEngHrsClick(); });
    connect(ButtonSelectEngHours, &QPushButton::clicked, this, [this] { ButtonSelectEngHoursClick(); });
    OnDoubleClick(EditEngHours, [this] { ButtonSelectEngHoursClick(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    // Has to precede the check box handler below, which may already register the engine hours
    // channel.
    if (m_config != nullptr)
        m_config->BeginIdentChanges();
    ShowNames();
    FillList();
    // A stored channel means that the output is in use. setChecked does not emit clicked, so the
    // handler is called by hand to register the channel and show its name.
    if (m_section.EngineHours.ID > 0) {
        CheckBoxEngHrs->setChecked(true);
        CheckBoxEngHrsClick();
    }
    // FillList blocks the list's signals, so the buttons have to be set explicitly.
    UpdateButtons();
    PageControl1->setCurrentWidget(TabSheetConditions);
}

TFormDiagnosticLogs::~TFormDiagnosticLogs() = default;

void TFormDiagnosticLogs::ShowNames()
{
    ShowChannelName(m_config, EditRPM, m_section.Rpm.ID);
    ShowChannelName(m_config, EditEngHours, m_section.EngineHours.ID);
}

// Gives -1 both for no selection and for the placeholder row, whose item data is -1, so callers
// have one value to test.
int TFormDiagnosticLogs::SelectedCondition() const
{
    const int row = ListViewSelectedIndex(ListView1);
    if (row < 0)
        return -1;
    return static_cast<int>(reinterpret_cast<std::intptr_t>(ListViewItemData(ListView1, row)));
}

void TFormDiagnosticLogs::FillList()
{
    // Read before the rows are rewritten, so that the selection can be restored at the end.
    const int remembered = SelectedCondition();
    const int count = diag_log::ConditionsInUse(m_section);
    // Keeps itemSelectionChanged from running UpdateButtons while the list is half filled.
    const QSignalBlocker blocker(ListView1);
    if (count == 0) {
        ListViewClear(ListView1);
        // The -1 marks this row as no condition, which keeps Change and Remove disabled even if
        // the user selects it.
        ListViewSetCell(ListView1, 0, 0, QString(), RowData(-1));
        ListViewSetCell(ListView1, 0, 1, QStringLiteral("No diagnostic logs configured"), nullptr);
        ListView1->clearSelection();
        ListView1->setCurrentItem(nullptr);
        return;
    }
    // Rows are overwritten in place and added as needed; the placeholder row becomes condition 0
    // when the first one is added.
    for (int i = 0; i < count; ++i) {
        const DIAG_LOG_CONDITION& condition = m_section.Conditions[i];
        const std::string text = m_config != nullptr
            ? FormatConditionsText(*m_config, condition.Comparisons, diag_log::ComparisonsInUse(condition), false)
            : std::string();
        ListViewSetCell(ListView1, i, 0, QString::number(i + 1), RowData(i));
        ListViewSetCell(ListView1, i, 1, AnsiToUnicode(text), nullptr);
    }
    // Deletes surplus rows from the end: with 5 rows and 3 conditions, row 4 goes first and then
    // row 3.
    while (ListViewItemCount(ListView1) > count)
        ListViewDeleteItem(ListView1, ListViewItemCount(ListView1) - 1);
    // Keeps the selection if that index still exists, and otherwise takes the first row. After the
    // last of 5 conditions is removed, the remembered 4 is not below the new count of 4, so row 0
    // is selected.
    ListViewSelectIndex(ListView1, remembered >= 0 && remembered < count ? remembered : 0);
}

void TFormDiagnosticLogs::SelectRow(int row)
{
    ListViewSelectIndex(ListView1, row);
    UpdateButtons();
}

void TFormDiagnosticLogs::UpdateButtons()
{
    EditEngHours->setEnabled(CheckBoxEngHrs->isChecked());
    ButtonSelectEngHours->setEnabled(CheckBoxEngHrs->isEnabled());
    const int count = m_section.Count;
    const bool selected = SelectedCondition() >= 0;
    // A Count outside 0 to kAddLimit disables all three buttons. At kAddLimit itself Add is
    // disabled, while Change and Remove still follow the selection.
    ButtonAdd->setEnabled(count >= 0 && count < diag_log::kAddLimit);
    ButtonChange->setEnabled(count >= 1 && count <= diag_log::kAddLimit && selected);
    ButtonRemove->setEnabled(count >= 1 && count <= diag_log::kAddLimit && selected);
}

void TFormDiagnosticLogs::ButtonAddClick()
{
    const int count = m_section.Count;
    // Count is the index the new record is written to, so it must lie inside the slots.
    if (count < 0 || count >= diag_log::kSlots)
        return;
    DIAG_LOG_CONDITION record;
    // A zeroed record opens as an empty condition, since LoadComparisons skips entries whose
    // Channel is 0.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    TFormDiagnosticLogsDetail detail(this, m_config, false, &record);
    const bool added = ExecDialog(detail) == QDialog::Accepted;
    if (added) {
        m_section.Conditions[count] = record;
        m_section.Count = static_cast<std::int16_t>(count + 1);
    }
    // The channel list may have been edited even though the dialog was cancelled, and the
    // condition texts depend on it.
    if (added || detail.ChannelsChanged)
        FillList();
    // FillList restores the earlier selection, so the new row has to be selected afterwards.
    if (added)
        ListViewSelectIndex(ListView1, count);
    UpdateButtons();
}

void TFormDiagnosticLogs::ButtonChangeClick()
{
    const int index = SelectedCondition();
    if (m_section.Count < 1 || index < 0 || index >= diag_log::ConditionsInUse(m_section))
        return;
    // The dialog gets a copy, so m_section stays as it was unless the change is accepted.
    DIAG_LOG_CONDITION record = m_section.Conditions[index];
    TFormDiagnosticLogsDetail detail(this, m_config, false, &record);
    const bool accepted = ExecDialog(detail) == QDialog::Accepted;
    if (accepted)
        m_section.Conditions[index] = record;
    if (accepted || detail.ChannelsChanged)
        FillList();
    UpdateButtons();
}

void TFormDiagnosticLogs::ButtonRemoveClick()
{
    const int index = SelectedCondition();
    const int count = diag_log::ConditionsInUse(m_section);
    if (count < 1 || index < 0 || index >= count)
        return;
    if (ShowMessageBox(QStringLiteral("Are you sure you want to delete this entry ?"), windowTitle(),
                       MB_YESNO | MB_ICONWARNING)
        != IDYES)
        return;
    // Closes the gap by moving the later slots down by one: removing index 1 moves slot 2 to 1,
    // slot 3 to 2 and so on. All slots are moved, not just those in use.
    for (int i = index; i + 1 < diag_log::kSlots; ++i)
        m_section.Conditions[i] = m_section.Conditions[i + 1];
    // The shift leaves the last slot as a duplicate of the one before it, so it is cleared.
    std::memset(static_cast<void*>(&m_section.Conditions[diag_log::kSlots - 1]), 0, sizeof(DIAG_LOG_CONDITION));
    m_section.Count = static_cast<std::int16_t>(count - 1);
    FillList();
    UpdateButtons();
}

void TFormDiagnosticLogs::ButtonSelectRPMClick()
{
    bool changed = false;
    // The result tells whether a channel was picked, and changed tells separately whether the
    // channel list was edited. An edit can rename channels used anywhere in the dialog, so both
    // fields and the condition texts are then shown again.
    if (PickChannel(this, m_section.Rpm.ID, 1, 35, m_config, &changed)) {
        ShowChannelName(m_config, EditRPM, m_section.Rpm.ID);
        UpdateButtons();
    }
    if (changed) {
        ShowNames();
        FillList();
    }
}

void TFormDiagnosticLogs::ButtonSelectEngHoursClick()
{
    bool changed = false;
    if (PickChannelConfirm(this, m_section.EngineHours.ID, kEngineHoursChannel, 256, m_config, &changed)) {
        // The engine hours channel is an output, so its identifier is registered; the RPM input
        // above is picked without this step.
        if (m_config != nullptr)
            m_config->AddIdent(m_section.EngineHours.ID);
        ShowChannelName(m_config, EditEngHours, m_section.EngineHours.ID);
        UpdateButtons();
    }
    if (changed) {
        ShowNames();
        FillList();
    }
}

void TFormDiagnosticLogs::CheckBoxEngHrsClick()
{
    // A reference into m_section, so the calls below that change id change the section directly.
    std::int16_t& id = m_section.EngineHours.ID;
    // The box has already switched when clicked arrives, so this is the state the user asked for.
    if (CheckBoxEngHrs->isChecked()) {
        AssignDefaultOutputChannel(this, m_config, QStringLiteral("Engine Hours"), kEngineHoursChannel, id);
        if (m_config != nullptr)
            m_config->AddIdent(id);
    } else if (ConfirmClearChannel(this, id, m_config, true)) {
        // Must come before the reset below: id refers to the field being cleared, and the old
        // identifier would be lost.
        if (m_config != nullptr)
            m_config->RemoveIdent(id);
        m_section.EngineHours = CHANX {};
    } else {
        // The user kept the channel, so the tick is put back without running this handler again.
        SetCheckedNoClick(CheckBoxEngHrs, true);
    }
    ShowChannelName(m_config, EditEngHours, id);
    UpdateButtons();
}

void TFormDiagnosticLogs::ButtonOKClick()
{
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    // Takes the identifier out of the configuration before the field holding it is reset. Calling
    // it twice does no harm, because the second call finds no ID.
    const auto clearHours = [this] {
        if (m_section.EngineHours.ID > 0) {
            if (m_config != nullptr)
                m_config->RemoveIdent(m_section.EngineHours.ID);
            m_section.EngineHours = CHANX {};
        }
    };
    // UpdateButtons ties this field to the check box, so a disabled field means that the output
    // was not wanted.
    if (!EditEngHours->isEnabled())
        clearHours();
    // Without conditions nothing is logged, so both channels are dropped and none of the questions
    // below is asked.
    if (m_section.Count < 1) {
        m_section.Rpm = CHANX {};
        clearHours();
    } else {
        // True means that the user wants to go back and choose a channel; the Channels page is
        // then in front and the caller returns without saving. On No the check is passed over and
        // saving goes on.
        const auto ask = [this](const QString& question) {
            if (ShowMessageBox(question, windowTitle(), MB_YESNO | MB_ICONINFORMATION) != IDYES)
                return false;
            PageControl1->setCurrentWidget(TabSheetChannels);
            return true;
        };
        const std::int16_t rpm = m_section.Rpm.ID;
        if (rpm < 1
            && ask(QStringLiteral("There is no Input channel selected for the Engine RPM input.\nYou must select an "
                                  "Engine RPM channel for diagnostic logging to work\n\nDo you want to select a "
                                  "channel now ?")))
            return;
        // Needs the helper to tell whether the channel is generated, so the question is left out
        // without one. It cannot follow the question above in the same run, since that one
        // requires an rpm below 1.
        if (rpm > 0 && helper != nullptr && !helper->IsChannelAvailable(rpm)
            && ask(QStringLiteral("The Input channel for the Engine RPM input is not being generated.\nYou must "
                                  "select a valid Engine RPM channel for diagnostic logging to work\n\nDo you want "
                                  "to change your selection now ?")))
            return;
        if (EditEngHours->isEnabled() && m_section.EngineHours.ID < 1
            && ask(QStringLiteral("There is no Output channel selected for the Engine Hours output.\n\nDo you want "
                                  "to select a channel now ?"))) {
            ButtonSelectEngHours->setFocus();
            return;
        }
    }
    // The channel count check may keep the window open after the write.
    CImageRestorePoint before(m_config);
    diag_log::Write(m_config, m_section);
    // The check comes after the write so that it takes the new channels into account. If it fails,
    // the image is put back and the dialog stays open with m_section intact.
    if (helper != nullptr && !helper->CheckChannelCount(true)) {
        before.Restore();
        return;
    }
    CloseAccepted();
}

// m_entry is a copy of the caller's record, and m_record is kept for handing the result back, so
// cancelling leaves the caller's data unchanged.
TFormDiagnosticLogsDetail::TFormDiagnosticLogsDetail(QWidget* owner, CDeviceConfig* config, bool viewOnly,
                                                     DIAG_LOG_CONDITION* record)
    : TSetupDialog(owner), m_config(config), m_record(record), m_entry(*record), m_viewOnly(viewOnly)
{
    HelpContext = 1058;
    setObjectName(QStringLiteral("TFormDiagnosticLogsDetail"));
    setWindowTitle(QStringLiteral("Change Diagnostic Log"));

    auto* conditions = new QGroupBox(QStringLiteral("Log Conditions"), this);
    PanelConditions = new QWidget(conditions);
    PanelConditions->setObjectName(QStringLiteral("PanelConditions"));
    PanelConditions->setMinimumSize(520, 130);
    auto* conditionsLayout = new QVBoxLayout(conditions);
    conditionsLayout->addWidget(new QLabel(
        QStringLiteral("Log a diagnostic event when any of the following conditions are true :"), conditions));
    conditionsLayout->addWidget(PanelConditions, 1);
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    EditSepDelay = new TStdEdit(options);
    EditSepDelay->setObjectName(QStringLiteral("EditSepDelay"));
    EditSepDelay->setMaximumWidth(60);
    auto* label = new QLabel(QStringLiteral("Condition must be &false for a minimum of "), options);
    label->setBuddy(EditSepDelay);
    auto* optionsLayout = new QHBoxLayout(options);
    optionsLayout->addWidget(label);
    optionsLayout->addWidget(EditSepDelay);
    optionsLayout->addWidget(new QLabel(QStringLiteral("seconds between log events."), options));
    optionsLayout->addStretch();

    ButtonOK = MakeDialogButton(QStringLiteral("OK"), "ButtonOK", this);
    ButtonOK->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    // EditSepDelayExit looks for this mark, so that moving to Cancel does not trigger the field
    // check.
    CAuxOutputModeEditorForm::MarkCancelButton(ButtonCancel);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOK, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(conditions, 1);
    layout->addWidget(options);
    layout->addLayout(buttons);

    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    // Routes the edit's FocusOut to eventFilter, which checks the field when the user leaves it.
    EditSepDelay->installEventFilter(this);

    // Started before the condition panel exists, so that channel changes made through it are
    // covered. FormClose ends it.
    m_identChanges.Begin(m_config);
    EditSepDelay->setText(AnsiToUnicode(SeparationDelayUnits().Raw16ToText(m_entry.SeparationDelay, false)));
    ConditionPanel = new TFormConditionPanel(PanelConditions, diag_log::kComparisons,
                                             m_viewOnly ? TFormConditionPanel::ReadOnlyList : 0, m_config, false);
    (new QVBoxLayout(PanelConditions))->addWidget(ConditionPanel);
    ConditionPanel->Box->LoadComparisons(m_entry.Comparisons);
    // Runs when a comparison editor has changed the channel list. ChannelsChanged tells the
    // calling dialog to refill its list even if this one is cancelled, and m_refreshing keeps a
    // refresh that leads back here from recursing.
    ConditionPanel->Box->OnRefresh = [this] {
        ChannelsChanged = true;
        if (m_refreshing)
            return;
        m_refreshing = true;
        ConditionPanel->Box->Refresh();
        m_refreshing = false;
    };
    // In view mode one button is left: OK becomes Close, and ButtonOKClick then returns without
    // storing anything.
    if (m_viewOnly) {
        setWindowTitle(QStringLiteral("View ") + windowTitle());
        ButtonCancel->hide();
        ButtonOK->setText(QStringLiteral("&Close"));
        CAuxOutputModeEditorForm::MarkCancelButton(ButtonOK);
        EditSepDelay->setReadOnly(true);
        EditSepDelay->setBackgroundRole(QPalette::Button);
        EditSepDelay->setAutoFillBackground(true);
    }
}

TFormDiagnosticLogsDetail::~TFormDiagnosticLogsDetail() = default;

// With null it checks the whole form; with a control it checks that field and does not insist on a
// condition, so the user can leave the delay field while the list is still empty.
bool TFormDiagnosticLogsDetail::Validate(QWidget* control)
{
    if ((control == nullptr || control == EditSepDelay)
        && !ValidateIntegerEdit(EditSepDelay, 0, 999, QStringLiteral("Separation Delay"), this, true))
        return false;
    // Brings m_entry up to date from the box, so that the Count tested below is the one on screen.
    ConditionPanel->Box->SaveComparisons(m_entry.Comparisons, &m_entry.Count);
    if (control != nullptr)
        return true;
    if (m_entry.Count <= 0) {
        ShowMessageBox(QStringLiteral("You must enter at least one diagnostic condition to proceed."), windowTitle(),
                       MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return true;
}

void TFormDiagnosticLogsDetail::ButtonOKClick()
{
    // Closes before any checks, so a record that would fail them can still be viewed and closed.
    if (m_viewOnly) {
        CloseAccepted();
        return;
    }
    if (!Validate(nullptr))
        return;
    ConditionPanel->Box->SaveComparisons(m_entry.Comparisons, &m_entry.Count);
    // Converted after Validate has accepted the text as a whole number from 0 to 999. The caller's
    // record is then replaced in one step, so it is not left half updated.
    m_entry.SeparationDelay = SeparationDelayUnits().TextToRaw16(UnicodeToAnsi(EditSepDelay->text()));
    *m_record = m_entry;
    accept();
}

void TFormDiagnosticLogsDetail::EditSepDelayExit()
{
    // When FocusOut arrives, focusWidget() is already the widget receiving the focus. This lets
    // the user reach Cancel with an invalid delay in the field.
    if (m_viewOnly || CAuxOutputModeEditorForm::IsCancelButton(QApplication::focusWidget()))
        return;
    Validate(EditSepDelay);
}

bool TFormDiagnosticLogsDetail::eventFilter(QObject* watched, QEvent* event)
{
    // An empty field may be left without a message; the check on OK still covers it.
    if (watched == EditSepDelay && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the window or opening a menu is not leaving the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && !EditSepDelay->text().isEmpty())
            EditSepDelayExit();
    }
    // The event is passed on after the check, so that the edit handles its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

void TFormDiagnosticLogsDetail::FormClose(bool ok)
{
    // End receives true just for an accepted, editable form; cancelling or closing a view passes
    // false.
    m_identChanges.End(ok && !m_viewOnly);
}
