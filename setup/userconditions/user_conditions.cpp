/*
 * Edits the user conditions of a configuration in two nested windows. The outer one loads the
 * section from the image into m_section, or starts from zeros when there is none, and lists the
 * slots in a grid. Change hands the address of one slot to the inner window, which works on its
 * own copy and writes back only when its OK passes the checks. The section in the image is written
 * only by the outer OK, which also restores the old image if the channel count check fails.
 */
#include "setup/userconditions/user_conditions.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view_states.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "device/image_restore_point.h"
#include "foundation/form_placement.h"
#include "foundation/grid_helpers.h"
#include "foundation/prompt.h"
#include "setup/conditions/condition_panels.h"
#include "setup/minmax/min_max_controls.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Finds the section inside the image and returns a pointer into it, not a copy. The result is null
// without a configuration, when the image ends before offset plus section size, or when the lookup
// fails. ButtonOkClick() uses a non-null result as its test that the section can be written.
const std::uint8_t* SectionOf(const CDeviceConfig* config)
{
    const std::uint8_t* block = nullptr;
    if (config == nullptr
        || config->GetImageSize()
               < static_cast<std::int32_t>(calc_sections::kUserConditionsOffset + sizeof(USER_CONDITIONS_SECTION)))
        return nullptr;
    return GetUserConditionSettings(config->GetConstImage(), block) ? block : nullptr;
}

// Lets ShowChannelName() fill a field that is never shown and reads the text back, so the grid has
// the same wording as the channel fields in the windows.
QString ChannelText(CDeviceConfig* config, std::int16_t id)
{
    QLineEdit field;
    ShowChannelName(config, &field, id);
    return field.text();
}

} // namespace

TFormUserConditions::TFormUserConditions(CDeviceConfig* config, QWidget* owner) : TSetupDialog(owner), m_config(config)
{
    HelpContext = 1027;
    EditConfiguration(m_config);
    setObjectName(QStringLiteral("TFormUserConditions"));
    setWindowTitle(QStringLiteral("User Conditions Setup"));
    resize(420, 688);
    std::memset(static_cast<void*>(&m_section), 0, sizeof m_section);
    if (const std::uint8_t* block = SectionOf(m_config))
        std::memcpy(&m_section, block, sizeof m_section);

    auto* group = new QGroupBox(QStringLiteral("Conditions"), this);
    SummaryLabel = new QLabel(QStringLiteral("<summary>"), group);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    // One row more than there are slots: row 0 holds the headings, so slot n stands in row n + 1.
    // Fill(), SelectSlot() and CurrentSlot() all depend on that shift.
    StringGridConditions = new QTableWidget(kSlots + 1, 2, group);
    StringGridConditions->setObjectName(QStringLiteral("StringGridConditions"));
    StringGridConditions->setAccessibleName(QStringLiteral("Conditions"));
    StringGridConditions->horizontalHeader()->hide();
    StringGridConditions->verticalHeader()->hide();
    StringGridConditions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridConditions->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGridConditions->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridConditions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetGridFixedRows(*StringGridConditions, 1);
    StringGridConditions->setColumnWidth(0, 60);
    StringGridConditions->setColumnWidth(1, 220);
    ButtonChange = MakeDialogButton(QStringLiteral("&Change..."), "ButtonChange", group);
    ButtonClear = MakeDialogButton(QStringLiteral("Cl&ear"), "ButtonClear", group);
    auto* groupButtons = new QHBoxLayout;
    groupButtons->addWidget(ButtonChange);
    groupButtons->addWidget(ButtonClear);
    groupButtons->addStretch();
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(SummaryLabel);
    groupLayout->addWidget(StringGridConditions, 1);
    groupLayout->addLayout(groupButtons);

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    connect(ButtonChange, &QPushButton::clicked, this, [this] { ButtonChangeClick(); });
    connect(StringGridConditions, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= 1)
            ButtonChangeClick();
    });
    connect(ButtonClear, &QPushButton::clicked, this, [this] { ButtonClearClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    KeepRectIn(CListViewFormStates::Instance().GetState(QStringLiteral("User Conditions")));
    if (m_config != nullptr)
        m_config->BeginIdentChanges();
    ScaleAndFitGrid(*StringGridConditions, false);
    SetGridCell(*StringGridConditions, 0, 0, QStringLiteral("Number"));
    SetGridCell(*StringGridConditions, 1, 0, QStringLiteral("Output Channel"));
    for (int slot = 0; slot < kSlots; ++slot)
        SetGridCell(*StringGridConditions, 0, slot + 1, QString::number(slot + 1));
    Fill();
    SelectSlot(0);
}

TFormUserConditions::~TFormUserConditions() = default;

// Rebuilds the channel column and the summary from m_section, so it has to run after a slot
// changes. A slot counts as used when Output is above 0, whatever its comparisons hold. With one
// slot of fifty used the label reads "1 condition configured. 49 available."
void TFormUserConditions::Fill()
{
    int used = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::int16_t output = m_section.Slots[slot].Output;
        SetGridCell(*StringGridConditions, 1, slot + 1, ChannelText(m_config, output));
        if (output > 0)
            ++used;
    }
    if (used == 0)
        SummaryLabel->setText(QStringLiteral("%1 conditions available. ").arg(kSlots));
    else
        SummaryLabel->setText(QStringLiteral("%1 %2%3 available. ")
                                  .arg(used)
                                  .arg(used == 1 ? QStringLiteral("condition configured. ")
                                                 : QStringLiteral("conditions configured. "))
                                  .arg(kSlots - used));
}

void TFormUserConditions::SelectSlot(int slot)
{
    StringGridConditions->setCurrentCell(slot + 1, 0);
}

// Turns the grid's current row into a slot index, with -1 for no usable selection. Row 1 gives 0
// and row 50 gives 49; the heading row gives -1, and so does a grid with no current cell, where
// currentRow() is -1.
int TFormUserConditions::CurrentSlot() const
{
    const int row = StringGridConditions->currentRow() - 1;
    return row >= 0 && row < kSlots ? row : -1;
}

void TFormUserConditions::ButtonChangeClick()
{
    const int slot = CurrentSlot();
    if (slot < 0)
        return;
    // The inner window gets a pointer into m_section, so its OK alters the copy held here and the
    // section in the image stays as it is until ButtonOkClick(). Fill() runs whatever the result;
    // after a Cancel the slot is simply unchanged.
    TFormUserConditionDetail detail(&m_section.Slots[slot], this, m_config);
    ExecDialog(detail);
    Fill();
}

// Empties the selected slot after a question whose default answer is No, so a stray Enter keeps
// it. Later slots do not move up: clearing slot 2 of 3 leaves slot 3 with its number.
void TFormUserConditions::ButtonClearClick()
{
    const int slot = CurrentSlot();
    if (slot < 0)
        return;
    const QString question =
        QStringLiteral("Are you sure you want to remove all settings for user condition %1 ?").arg(slot + 1);
    if (ShowMessageBox(question, windowTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    // The ident has to be released while the slot still holds it; the memset below sets Output to
    // 0.
    if (m_config != nullptr)
        m_config->RemoveIdent(m_section.Slots[slot].Output);
    std::memset(static_cast<void*>(&m_section.Slots[slot]), 0, sizeof(USER_CONDITION_SETUP));
    Fill();
}

void TFormUserConditions::ButtonOkClick()
{
    // Searches from the top down for the last slot in use and stores its one-based number, so gaps
    // count. With only slots 1 and 4 in use Count becomes 4; with none it stays 0.
    m_section.Count = 0;
    for (int slot = kSlots; slot > 0; --slot)
        if (m_section.Slots[slot - 1].Output > 0) {
            m_section.Count = static_cast<std::int16_t>(slot);
            break;
        }
    const bool fits = SectionOf(m_config) != nullptr;
    CImageRestorePoint before(fits ? m_config : nullptr);
    if (fits) {
        m_config->WriteImage().Edit([this](std::span<std::uint8_t> image) {
            std::uint8_t* block = nullptr;
            GetUserConditionSettings(image, block);
            std::memcpy(block, &m_section, sizeof m_section);
        });
    }
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    // The check follows the write, so a failure has to put the old image back. The window then
    // stays open with m_section intact, and the user can clear a slot and press OK again.
    if (helper != nullptr && !helper->CheckChannelCount(true)) {
        before.Restore();
        return;
    }
    CloseAccepted();
}

// The window rectangle is saved after Cancel as well as after OK, which is why the argument is
// ignored.
void TFormUserConditions::FormClose(bool)
{
    if (RectState() != nullptr) {
        RectState()->SaveWindowRect(this);
        RectState()->Save();
    }
}

void TFormUserConditions::FormShow()
{
    PlaceWindow();
}

// Copies the caller's record into m_entry and builds both editors at once: a momentary panel and
// an activate-deactivate panel, of which RadioButtonClick() shows one. The record pointer must
// stay valid while the window is open, since ButtonOkClick() writes through it.
TFormUserConditionDetail::TFormUserConditionDetail(USER_CONDITION_SETUP* record, QWidget* owner, CDeviceConfig* config)
    : TSetupDialog(owner), m_record(record), m_entry(*record), m_config(config)
{
    HelpContext = 1011;
    setObjectName(QStringLiteral("TFormUserConditionDetail"));
    setWindowTitle(QStringLiteral("Change User Condition"));

    auto* conditionBox = new QGroupBox(QStringLiteral("Condition"), this);
    RadioButtonMomentary = new TStdRadioButton(QStringLiteral("Momentary"), conditionBox);
    RadioButtonMomentary->setObjectName(QStringLiteral("RadioButtonMomentary"));
    RadioButtonSetReset = new TStdRadioButton(QStringLiteral("Activate - Deactivate"), conditionBox);
    RadioButtonSetReset->setObjectName(QStringLiteral("RadioButtonSetReset"));
    PanelMomentaryGroup = new QWidget(conditionBox);
    PanelMomentaryGroup->setObjectName(QStringLiteral("PanelMomentaryGroup"));
    LabelMomentaryDesc = new QLabel(
        QStringLiteral("Activate the output channel while any of the following conditions apply :"), PanelMomentaryGroup);
    LabelMomentaryDesc->setObjectName(QStringLiteral("LabelMomentaryDesc"));
    PanelMomentary = new QWidget(PanelMomentaryGroup);
    PanelMomentary->setObjectName(QStringLiteral("PanelMomentary"));
    PanelMomentary->setMinimumSize(560, 190);
    // Fills the lower half of the momentary page with a second, read-only panel that is loaded
    // with eight empty comparisons; ButtonOkClick() does not read it.
    PanelDummyCondition = new QWidget(PanelMomentaryGroup);
    PanelDummyCondition->setObjectName(QStringLiteral("PanelDummyCondition"));
    PanelDummyCondition->setMinimumSize(560, 190);
    auto* momentary = new QVBoxLayout(PanelMomentaryGroup);
    momentary->setContentsMargins(0, 0, 0, 0);
    momentary->addWidget(LabelMomentaryDesc);
    momentary->addWidget(PanelMomentary, 1);
    momentary->addWidget(PanelDummyCondition, 1);
    PanelSetReset = new QWidget(conditionBox);
    PanelSetReset->setObjectName(QStringLiteral("PanelSetReset"));
    PanelSetReset->setMinimumSize(560, 400);
    auto* radios = new QHBoxLayout;
    radios->addWidget(RadioButtonMomentary);
    radios->addWidget(RadioButtonSetReset);
    radios->addStretch();
    auto* condition = new QVBoxLayout(conditionBox);
    condition->addLayout(radios);
    condition->addWidget(PanelMomentaryGroup, 1);
    condition->addWidget(PanelSetReset, 1);

    auto* outputBox = new QGroupBox(QStringLiteral("Output Channel"), this);
    EditOutputChannel = MakeChannelField("EditOutputChannel", outputBox);
    ButtonSelectOutputChannel = MakeDialogButton(QStringLiteral("&Select"), "ButtonSelectOutputChannel", outputBox);
    auto* output = new QHBoxLayout(outputBox);
    output->addWidget(EditOutputChannel, 1);
    output->addWidget(ButtonSelectOutputChannel);

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(conditionBox, 1);
    layout->addWidget(outputBox);
    layout->addLayout(buttons);

    connect(RadioButtonMomentary, &QRadioButton::clicked, this, [this] { RadioButtonClick(); });
    connect(RadioButtonSetReset, &QRadioButton::clicked, this, [this] { RadioButtonClick(); });
    connect(ButtonSelectOutputChannel, &QPushButton::clicked, this, [this] { ButtonSelectOutputChannelClick(); });
    OnDoubleClick(EditOutputChannel, [this] { ButtonSelectOutputChannelClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    m_identChanges.Begin(m_config);
    ShowChannelName(m_config, EditOutputChannel, m_entry.Output);

    MomentaryPanel = new TFormConditionPanel(PanelMomentary, 8, TFormConditionPanel::ButtonsRight, m_config, false);
    (new QVBoxLayout(PanelMomentary))->addWidget(MomentaryPanel);
    MomentaryPanel->Box->OnRefresh = [this] { RefreshNames(); };
    SetResetPanel = new TFormConditionPanelSetReset(PanelSetReset, m_config, 8);
    (new QVBoxLayout(PanelSetReset))->addWidget(SetResetPanel);
    SetResetPanel->OnRefresh = [this] { RefreshNames(); };
    DummyPanel = new TFormConditionPanel(PanelDummyCondition, 8, TFormConditionPanel::ButtonsRight, m_config, false);
    (new QVBoxLayout(PanelDummyCondition))->addWidget(DummyPanel);
    const COMPARISON none[8] = {};
    DummyPanel->Box->LoadComparisons(none);
    DummyPanel->SetEditable(false, false);

    const USER_CONDITION_SETUP empty {};
    // Bit 15 selects the kind and the lower bits count activate comparisons: 0x8003 means
    // activate-deactivate with 3 of them, while 0 means momentary. Only the matching panel gets
    // the stored comparisons; the other starts empty, so one kind's list is not shown as the
    // other's.
    const bool setReset = (static_cast<std::uint16_t>(m_entry.SetReset) & 0x8000) != 0;
    MomentaryPanel->Box->LoadComparisons(setReset ? none : m_entry.Comparisons);
    SetResetPanel->LoadComparisons(reinterpret_cast<const std::uint8_t*>(setReset ? &m_entry : &empty));
    RadioButtonMomentary->setChecked(!setReset);
    RadioButtonSetReset->setChecked(setReset);
    RadioButtonClick();
}

TFormUserConditionDetail::~TFormUserConditionDetail() = default;

// Only swaps what is visible. Each panel keeps its entries, so switching to the other kind and
// back loses nothing until OK, which stores the kind then selected.
void TFormUserConditionDetail::RadioButtonClick()
{
    const bool momentary = RadioButtonMomentary->isChecked();
    PanelMomentaryGroup->setVisible(momentary);
    PanelSetReset->setVisible(!momentary);
}

// m_busy stops recursion: refreshing the momentary box can come back here through its OnRefresh
// callback, and the second call then returns at once.
void TFormUserConditionDetail::RefreshNames()
{
    if (m_busy)
        return;
    m_busy = true;
    ShowChannelName(m_config, EditOutputChannel, m_entry.Output);
    MomentaryPanel->Box->Refresh();
    m_busy = false;
}

// The picker works on a local id, so m_entry.Output still names the old channel when its ident is
// removed. The changed flag is tested outside the branch, so it also counts when no channel was
// picked; RefreshNames() then redraws the output name too.
void TFormUserConditionDetail::ButtonSelectOutputChannelClick()
{
    bool changed = false;
    std::int16_t id = m_entry.Output;
    if (PickChannelConfirm(this, id, -1, m_entry.Output > 0 ? -1 : 157, m_config, &changed)) {
        if (m_config != nullptr) {
            m_config->RemoveIdent(m_entry.Output);
            m_config->AddIdent(id);
        }
        m_entry.Output = id;
        if (!changed)
            ShowChannelName(m_config, EditOutputChannel, id);
    }
    if (changed)
        RefreshNames();
}

// Moves the selected panel's entries into m_entry, then checks it, and only a record with an
// output and at least one comparison reaches the caller. A refused OK leaves m_record as it was
// and the window open.
void TFormUserConditionDetail::ButtonOkClick()
{
    if (RadioButtonMomentary->isChecked()) {
        MomentaryPanel->Box->SaveComparisons(m_entry.Comparisons, &m_entry.Count);
        // Clears bit 15 and the activate count, so a record that used to be activate-deactivate
        // opens as momentary next time.
        m_entry.SetReset = 0;
    } else {
        SetResetPanel->SaveComparisons(reinterpret_cast<std::uint8_t*>(&m_entry));
    }
    if (m_entry.Output <= 0) {
        ShowMessageBox(QStringLiteral("You must select an output channel to proceed."), windowTitle(),
                       MB_OK | MB_ICONWARNING);
        ButtonSelectOutputChannel->setFocus();
        return;
    }
    if (m_entry.Count == 0) {
        ShowMessageBox(QStringLiteral("You must define at least one condition to proceed."), windowTitle(),
                       MB_OK | MB_ICONWARNING);
        return;
    }
    *m_record = m_entry;
    accept();
}

void TFormUserConditionDetail::FormClose(bool ok)
{
    m_identChanges.End(ok);
}
