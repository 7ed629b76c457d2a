/*
 * Runs the list of preserved channels and the dialog for one entry. TFormPreserves reads the
 * section into m_section once; Add, Change and Remove alter only that copy, and OK writes it to
 * the configuration. Add and Change hand a temporary record to TFormPreservesDetail, which edits
 * its own copy and fills the record when its OK passes Check. List rows carry slot numbers, since
 * empty slots have no row. After each change to m_section, FillList has to run before
 * UpdateButtons, which depends on the rows and on m_placeholder.
 */
#include "setup/preserves/preserves.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "device/image_restore_point.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "setup/conditions/condition_panels.h"
#include "setup/minmax/min_max_controls.h"
#include "setup/outputs/form_aux_output_mode_editor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// Packs a slot number into the row's data pointer. It is not an address and must not be
// dereferenced; SelectedSlot turns it back into a number, including the -1 of the placeholder row.
void* RowData(int slot)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(slot));
}

} // namespace

TFormPreserves::TFormPreserves(CDeviceConfig* config, QWidget* owner)
    : TSetupDialog(owner), m_config(config), m_section(preserves::Read(config))
{
    HelpContext = 1070;
    setObjectName(QStringLiteral("TFormPreserves"));
    setWindowTitle(QStringLiteral("Preserved Channels"));
    ListView1 = MakeReportListView(this, "ListView1", {QStringLiteral("Channel"), QStringLiteral("Condition")}, 160);
    ListView1->setAccessibleName(QStringLiteral("Preserved Channels"));
    ListView1->setMinimumSize(440, 240);
    ButtonAdd = MakeDialogButton(QStringLiteral("&Add..."), "ButtonAdd", this);
    ButtonChange = MakeDialogButton(QStringLiteral("C&hange..."), "ButtonChange", this);
    ButtonRemove = MakeDialogButton(QStringLiteral("&Remove"), "ButtonRemove", this);
    ButtonOK = MakeDialogButton(QStringLiteral("OK"), "ButtonOK", this);
    ButtonOK->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* listButtons = new QVBoxLayout;
    for (QPushButton* button : {ButtonAdd, ButtonChange, ButtonRemove})
        listButtons->addWidget(button);
    listButtons->addStretch();
    auto* list = new QHBoxLayout;
    list->addWidget(ListView1, 1);
    list->addLayout(listButtons);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOK, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(list, 1);
    layout->addLayout(buttons);

    connect(ButtonAdd, &QPushButton::clicked, this, [this] { ButtonAddClick(); });
    connect(ButtonChange, &QPushButton::clicked, this, [this] { ButtonChangeClick(); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ButtonChangeClick(); });
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(ButtonRemove, &QPushButton::clicked, this, [this] { ButtonRemoveClick(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    // FillList blocks the list's signals, so the row it selects does not trigger UpdateButtons
    // through the connection above. The explicit call sets the buttons for the first time.
    FillList();
    UpdateButtons();
}

// Gives the slot, not the row. When slots 0 and 2 are in use, row 1 yields slot 2. Both an empty
// selection and the placeholder row yield -1, so callers need one test for the two cases.
int TFormPreserves::SelectedSlot() const
{
    const int row = ListViewSelectedIndex(ListView1);
    if (row < 0)
        return -1;
    return static_cast<int>(reinterpret_cast<std::intptr_t>(ListViewItemData(ListView1, row)));
}

void TFormPreserves::FillList()
{
    // Taken before any row is rewritten, because the loop below replaces the row data it is read
    // from.
    const int remembered = SelectedSlot();
    // The count comes from the configuration image, so it is limited to the array before it bounds
    // the loop.
    const int count = std::clamp<int>(m_section.Count, 0, preserves::kSlots);
    const QSignalBlocker blocker(ListView1);
    const ChannelList* channels = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    int rows = 0;
    // The first row is the fallback when the remembered slot has no row any more, as after a
    // removal.
    int select = 0;
    for (int slot = 0; slot < count; ++slot) {
        const PRESERVE_ENTRY& entry = m_section.Slots[slot];
        if (entry.Channel.ID == 0)
            continue;
        const std::string name = channels != nullptr ? channels->GetChannelName(entry.Channel.ID, "Channel Not Found", "")
                                                     : std::string("Channel Not Found");
        const std::string condition = m_config != nullptr
            ? FormatConditionsText(*m_config, entry.Comparisons, std::clamp<int>(entry.Count, 0, preserves::kComparisons),
                                   false)
            : std::string();
        if (slot == remembered)
            select = rows;
        ListViewSetCell(ListView1, rows, 0, AnsiToUnicode(name), RowData(slot));
        ListViewSetCell(ListView1, rows, 1, AnsiToUnicode(condition), nullptr);
        ++rows;
    }
    // Rows are overwritten in place, so a shorter list leaves old rows at the end: with 5 rows
    // before and 4 now, the last one goes here.
    while (ListViewItemCount(ListView1) > rows)
        ListViewDeleteItem(ListView1, ListViewItemCount(ListView1) - 1);
    // An empty list shows one explanatory row. Its data is -1 and m_placeholder is set, so it can
    // be neither changed nor removed even if the user selects it.
    if (rows == 0) {
        ListViewClear(ListView1);
        ListViewSetCell(ListView1, 0, 0, QStringLiteral("No preserves configured"), RowData(-1));
        ListView1->clearSelection();
        ListView1->setCurrentItem(nullptr);
        m_placeholder = true;
        return;
    }
    ListViewSelectIndex(ListView1, select);
    m_placeholder = false;
}

// Updates the buttons itself, so they are right even when the row was already selected and the
// list reports no change.
void TFormPreserves::SelectRow(int row)
{
    ListViewSelectIndex(ListView1, row);
    UpdateButtons();
}

void TFormPreserves::UpdateButtons()
{
    int newCount = 0;
    // Only the question of a free slot matters here; the new count is thrown away. A gap left by a
    // removal keeps Add enabled even when the count stands at 36.
    ButtonAdd->setEnabled(preserves::FindFreeSlot(m_section, newCount) >= 0);
    const bool selected = !m_placeholder && ListViewSelectedIndex(ListView1) >= 0;
    ButtonChange->setEnabled(selected);
    ButtonRemove->setEnabled(selected);
}

void TFormPreserves::ButtonAddClick()
{
    int newCount = 0;
    const int slot = preserves::FindFreeSlot(m_section, newCount);
    if (slot < 0) {
        ShowMessageBox(QStringLiteral("There are no more free spaces for channel preserves"), windowTitle(),
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    PRESERVE_ENTRY record;
    // Clears the reserved bytes too, as the whole record is copied into the section. The zero
    // identifier makes the detail dialog open with no channel chosen.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    TFormPreservesDetail detail(m_config, nullptr, &record);
    const bool added = ExecDialog(detail) == QDialog::Accepted;
    // Slot and count change together and only after OK, so a cancelled Add leaves the section as
    // it was.
    if (added) {
        m_section.Slots[slot] = record;
        m_section.Count = static_cast<std::int16_t>(newCount);
    }
    // Channel names may have changed even if the dialog was cancelled, so the list is also rebuilt
    // when only DictionaryChanged is set.
    if (added || detail.DictionaryChanged)
        FillList();
    UpdateButtons();
}

void TFormPreserves::ButtonChangeClick()
{
    const int slot = SelectedSlot();
    // A double click comes here without passing the button's enabled state, so the placeholder
    // row, with slot -1, has to be turned away here.
    if (slot < 0 || slot >= std::min<int>(m_section.Count, preserves::kSlots) || m_section.Slots[slot].Channel.ID == 0)
        return;
    PRESERVE_ENTRY record = m_section.Slots[slot];
    TFormPreservesDetail detail(m_config, nullptr, &record);
    const bool accepted = ExecDialog(detail) == QDialog::Accepted;
    if (accepted)
        m_section.Slots[slot] = record;
    if (accepted || detail.DictionaryChanged)
        FillList();
    UpdateButtons();
}

void TFormPreserves::ButtonRemoveClick()
{
    const int slot = SelectedSlot();
    if (slot < 0 || slot >= std::min<int>(m_section.Count, preserves::kSlots))
        return;
    if (ShowMessageBox(QStringLiteral("Are you sure you want to delete this entry ?"), windowTitle(),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1)
        != IDYES)
        return;
    // The other entries stay where they are, because a slot's position is also the index of its
    // stored value. With a count of 5, removing slot 2 leaves a gap that the next Add fills first;
    // removing slot 4 makes the count 4.
    std::memset(static_cast<void*>(&m_section.Slots[slot]), 0, sizeof(PRESERVE_ENTRY));
    // Only a trailing slot shrinks the count, and by that slot alone.
    if (slot >= m_section.Count - 1)
        m_section.Count = static_cast<std::int16_t>(slot);
    FillList();
    UpdateButtons();
}

void TFormPreserves::ButtonOKClick()
{
    // The channel count check may keep the window open after the write.
    CImageRestorePoint before(m_config);
    preserves::Write(m_config, m_section);
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    // The check looks at the configuration, so the section has to be written first. On refusal the
    // image goes back to the restore point, while m_section keeps the edits for another try.
    if (helper != nullptr && !helper->CheckChannelCount(true)) {
        before.Restore();
        return;
    }
    CloseAccepted();
}

// The record must not be null and must outlive the dialog: it is copied at once into m_entry, and
// its address is kept for OK.
TFormPreservesDetail::TFormPreservesDetail(CDeviceConfig* config, QWidget* owner, PRESERVE_ENTRY* record)
    : TSetupDialog(owner), m_config(config), m_record(record), m_entry(*record)
{
    HelpContext = 1062;
    setObjectName(QStringLiteral("TFormPreservesDetail"));
    setWindowTitle(QStringLiteral("Change Preserved Channel"));
    auto* channel = new QGroupBox(QStringLiteral("Channel"), this);
    PreserveChanEdit = MakeChannelField("PreserveChanEdit", channel);
    ButtonSelectChan = MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectChan", channel);
    auto* channelLayout = new QHBoxLayout(channel);
    channelLayout->addWidget(new QLabel(QStringLiteral("Preserve Channel :"), channel));
    channelLayout->addWidget(PreserveChanEdit, 1);
    channelLayout->addWidget(ButtonSelectChan);
    auto* configuration = new QGroupBox(QStringLiteral("Configuration"), this);
    PanelPlaceholder = new QWidget(configuration);
    PanelPlaceholder->setObjectName(QStringLiteral("PanelPlaceholder"));
    PanelPlaceholder->setMinimumSize(520, 130);
    LabelStore1 = new QLabel(
        QStringLiteral("Store channel value whenever the following condition changes, or &every "), configuration);
    LabelStore1->setObjectName(QStringLiteral("LabelStore1"));
    EditSaveRate = new TStdEdit(configuration);
    EditSaveRate->setObjectName(QStringLiteral("EditSaveRate"));
    EditSaveRate->setMaximumWidth(60);
    // The buddy makes the label's "&every" shortcut move the focus to the edit field.
    LabelStore1->setBuddy(EditSaveRate);
    LabelStore2 = new QLabel(QStringLiteral("minutes."), configuration);
    LabelStore2->setObjectName(QStringLiteral("LabelStore2"));
    auto* store = new QHBoxLayout;
    store->addWidget(LabelStore1);
    store->addWidget(EditSaveRate);
    store->addWidget(LabelStore2);
    store->addStretch();
    auto* configurationLayout = new QVBoxLayout(configuration);
    configurationLayout->addWidget(PanelPlaceholder, 1);
    configurationLayout->addLayout(store);

    ButtonOK = MakeDialogButton(QStringLiteral("OK"), "ButtonOK", this);
    ButtonOK->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    // The mark lets eventFilter recognise this button, so that leaving the interval field for
    // Cancel does not run the check.
    CAuxOutputModeEditorForm::MarkCancelButton(ButtonCancel);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOK, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(channel);
    layout->addWidget(configuration, 1);
    layout->addLayout(buttons);

    connect(ButtonSelectChan, &QPushButton::clicked, this, [this] { ButtonSelectChanClick(); });
    OnDoubleClick(PreserveChanEdit, [this] { ButtonSelectChanClick(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    EditSaveRate->installEventFilter(this);

    // Brings the working copy into range before it is shown: the 0 of a new entry becomes 1, and
    // 600 would become 540. The caller's record stays unchanged until OK.
    m_entry.Interval = std::clamp(m_entry.Interval, preserves::kMinInterval, preserves::kMaxInterval);
    ShowChannelName(m_config, PreserveChanEdit, m_entry.Channel.ID);
    EditSaveRate->setText(QString::number(m_entry.Interval));
    ConditionPanel = new TFormConditionPanel(PanelPlaceholder, preserves::kComparisons, 0, m_config, false);
    (new QVBoxLayout(PanelPlaceholder))->addWidget(ConditionPanel);
    ConditionPanel->Box->LoadComparisons(m_entry.Comparisons);
    ConditionPanel->Box->OnRefresh = [this] { RefreshNames(); };
    // Has to follow the creation of ConditionPanel, which it dereferences.
    ApplyEnableRule();
}

// Without a channel, the condition and the interval cannot be edited. It must run again whenever
// the identifier in m_entry changes.
void TFormPreservesDetail::ApplyEnableRule()
{
    const bool selected = m_entry.Channel.ID != 0;
    ConditionPanel->SetEditable(selected, false);
    LabelStore1->setEnabled(selected);
    LabelStore2->setEnabled(selected);
    EditSaveRate->setEnabled(selected);
}

void TFormPreservesDetail::RefreshNames()
{
    // Set ahead of the guard and kept after a cancel, because the list dialog reads it once this
    // dialog has closed.
    DictionaryChanged = true;
    if (m_refreshing)
        return;
    // Refreshing the box may call OnRefresh, which leads back here; the flag ends such a nested
    // call at once.
    m_refreshing = true;
    ShowChannelName(m_config, PreserveChanEdit, m_entry.Channel.ID);
    ConditionPanel->Box->Refresh();
    m_refreshing = false;
}

void TFormPreservesDetail::ButtonSelectChanClick()
{
    bool changed = false;
    if (PickChannel(this, m_entry.Channel.ID, 0, 0, m_config, &changed)) {
        ShowChannelName(m_config, PreserveChanEdit, m_entry.Channel.ID);
        ApplyEnableRule();
    }
    // Tested apart from the result of the pick, since names can have changed although no channel
    // was chosen.
    if (changed)
        RefreshNames();
}

namespace {

// Whole minutes, read as the 16-bit word the record holds, so a negative
// number reads as a large one; text that cannot be read counts as 0.
std::uint16_t IntervalOf(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? static_cast<std::uint16_t>(value) : std::uint16_t {0};
}

} // namespace

// Tests the channel first, then whether it is generated, then the interval, and stops at the first
// failure. It serves both OK and leaving the interval field, so it may show messages and correct
// the field but does not touch m_entry.
bool TFormPreservesDetail::Check()
{
    if (m_entry.Channel.ID < 1) {
        ShowMessageBox(QStringLiteral("You must select a Preserve Channel to proceed."), windowTitle(),
                       MB_OK | MB_ICONINFORMATION);
        return false;
    }
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    // Answering Yes counts as a failed check and keeps the dialog open for a new choice. Any other
    // answer accepts the channel as it is and goes on to the interval.
    if (helper != nullptr && !helper->IsChannelAvailable(m_entry.Channel.ID)
        && ShowMessageBox(QStringLiteral("The Preserve Channel is not being generated.\n\n"
                                         "Do you want to change your selection now ?"),
                          windowTitle(), MB_YESNO | MB_ICONWARNING)
               == IDYES)
        return false;
    const std::uint16_t value = IntervalOf(EditSaveRate->text());
    if (value >= preserves::kMinInterval && value <= preserves::kMaxInterval)
        return true;
    ShowMessageBox(QStringLiteral("The Channel Preserve interval must be between 1 and 540 minutes."), windowTitle(),
                   MB_OK | MB_ICONINFORMATION);
    // Puts the nearer limit in the field but still fails, so the user sees the new value before
    // pressing OK again. Text such as "abc" counts as 0 and becomes 1; 600 becomes 540, and so
    // does -5, which reads as 65531.
    EditSaveRate->setText(value < preserves::kMinInterval ? QStringLiteral("1") : QStringLiteral("540"));
    EditSaveRate->setFocus();
    return false;
}

void TFormPreservesDetail::EditSaveRateExit()
{
    // The result is not needed: Check has already shown its message and moved the focus back if
    // the interval was refused.
    Check();
}

void TFormPreservesDetail::ButtonOKClick()
{
    if (!Check())
        return;
    // Everything is gathered in m_entry and then copied as a whole. The caller's record must be
    // complete before accept, because the caller reads it as soon as the dialog returns.
    ConditionPanel->Box->SaveComparisons(m_entry.Comparisons, &m_entry.Count);
    m_entry.Interval = IntervalOf(EditSaveRate->text());
    *m_record = m_entry;
    accept();
}

bool TFormPreservesDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditSaveRate && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching windows or opening a popup is not leaving the field, and this also keeps a
        // message box that takes the focus from starting a second check. An empty field may be
        // left without a message; OK still refuses it, as it counts as 0.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !EditSaveRate->text().isEmpty()
            && !CAuxOutputModeEditorForm::IsCancelButton(QApplication::focusWidget()))
            EditSaveRateExit();
    }
    // The event is passed on in every case, so the field still handles its own loss of focus.
    return QDialog::eventFilter(watched, event);
}
