/*
 * Lets the user edit a device's logging setup: logged channels, start and stop conditions, status
 * output channels and base rate. FormCreate copies the logging block out of the configuration
 * image into m_block, and the handlers work on that copy. Output channels and the base rate are
 * written to m_block at once, while the channel list lives in m_channels and the conditions in
 * their panels until OK. ButtonOkClick gathers everything into m_block, runs its checks in a fixed
 * order and only then writes the block to the image. Channel use counted through AddIdent and
 * RemoveIdent reaches the configuration right away, so FormCreate opens a tracked span that
 * FormClose ends with the outcome.
 */
#include "logging/windows/form_logging.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "app/controls/list_view_states.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/config_messages.h"
#include "config/document/device_config_helper_t.h"
#include "config/document/device_config_t.h"
#include "config/tree/device_config_tree.h"
#include "config/tree/rqv_channel.h"
#include "device/image_restore_point.h"
#include "device/kvr/dev_wft.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/registry_keys.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "setup/calculations/calculation_controls.h"
#include "setup/conditions/condition_panels.h"
#include "setup/minmax/min_max_controls.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The channel id that CheckBeaconRate searches the list for.
constexpr std::int16_t kBeaconChannel = 110;
constexpr int kConditions = 6;
// A byte offset into m_block, as are kClearedArea and kNormalExtra. The word here is set to 1 when
// OK has passed the rate and load checks. It lies between the CPU Usage output at 19844 and the
// Logging Memory Busy output at 19852, so those slots cannot be walked with a fixed stride.
constexpr std::int32_t kSaved = 19850;
constexpr std::int32_t kClearedArea = 19268;
// With kClearedArea this spans bytes 19268 to 19811, which ends short of the first status output
// at 19828. A larger count would start to wipe the output channels.
constexpr std::int32_t kClearedBytes = 544;
constexpr std::int32_t kNormalExtra = 18354;
constexpr std::int32_t kFastestListBytes = 900;
// The largest words value that TimeAvailableText stores in the block; above it the earlier figures
// stay.
constexpr std::int32_t kMaxWordsPerFrame = 262144;
// A mask for a tree node's flags, not a size: a channel with this bit set counts as 4 bytes per
// sample in ListDataRate, any other as 2.
constexpr std::int32_t kFlag4Byte = 2;

// Copies the two bytes instead of casting the pointer, so an odd offset or the buffer's byte type
// does no harm. The value is taken in the machine's own byte order. There is no range check:
// offset + 2 must not exceed the block's size.
std::int16_t Int16At(const std::vector<std::uint8_t>& block, std::int32_t offset)
{
    std::int16_t value = 0;
    std::memcpy(&value, block.data() + offset, sizeof value);
    return value;
}

// The counterpart of Int16At, with the same demand on the offset. Values wider than 16 bits have
// to be narrowed by the caller.
void SetInt16At(std::vector<std::uint8_t>& block, std::int32_t offset, std::int16_t value)
{
    std::memcpy(block.data() + offset, &value, sizeof value);
}

// The filter legend's picture, also the list's image 0.
QIcon FilterIcon()
{
    QPixmap picture(16, 16);
    // A new pixmap's contents are undefined, so it has to be filled before anything is drawn on
    // it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(0, 0, 160));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(13);
    painter.setFont(font);
    // The outline of a rectangle drawn with a one pixel pen is one pixel larger than its size, so
    // 15 by 15 reaches the last row and column of the 16 by 16 picture.
    painter.drawRect(0, 0, 15, 15);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("F"));
    return QIcon(picture);
}


} // namespace

// Each row holds the output's name, default channel, picker category, byte offset of its channel
// id in m_block, one-based row on the page and object name suffix. The position in this table is
// the index used by CheckBoxOut, EditOut and ButtonSelectOut. Display order is separate: CPU Usage
// is entry 4 but stands in row 6, below Logging Memory Busy in row 5.
const std::array<TFormLogging::StatusOutput, TFormLogging::kStatusOutputs> TFormLogging::kOutputs = {{
    {"Log Time Remaining", 7429, 165, 19828, 1, "TimeRemain"},
    {"Log Data Available", 7425, 165, 19832, 2, "DataAvail"},
    {"Log Data Unloading", 7426, 165, 19836, 3, "LogUnloading"},
    {"Logging Running", 7427, 165, 19840, 4, "LogRunning"},
    {"CPU Usage", 7431, 166, 19844, 6, "CPU"},
    {"Logging Memory Busy", 2083, 165, 19852, 5, "LogMemBusy"},
    {"Device Uptime", 8345, 166, 19856, 7, "UpTime"},
    {"USB Drive Busy", 9131, 165, 19886, 8, "USBBusy"},
}};

// A configuration of another device family makes the cast yield null, and so does a null argument.
// The dialog then opens on a block of zeros, which means no channels and no outputs, and
// ButtonOkClick returns without saving. Code that uses m_config therefore has to test it first.
TFormLogging::TFormLogging(CDeviceConfig* config, QWidget* owner)
    : TSetupDialog(owner), m_config(dynamic_cast<CDeviceConfigT<Dev_WFT>*>(config)),
      m_block(static_cast<std::size_t>(logging_block::kBytes), 0)
{
    HelpContext = 1069;
    setObjectName(QStringLiteral("TFormLogging"));
    setWindowTitle(QStringLiteral("Logging Setup"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Must come before BuildNormalPage, which takes the legend's picture from the front of
    // m_images and hands the list to the channel view.
    m_images.append(FilterIcon());

    PageControl1 = new TStdTabControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    BuildNormalPage();
    BuildConditionPage();
    BuildStatusPage();
    BuildOptionsPage();
    BuildBottomPanel();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(ButtonBottomPanel);

    setMinimumWidth(605);
    setMaximumWidth(605);
    setMinimumHeight(400);
    resize(605, 654);
    // Has to be last: it fills the controls that the Build methods create.
    FormCreate();
}

TFormLogging::~TFormLogging()
{
    // The destructor's body runs before the members and child widgets are destroyed, so the flag
    // is already set while they go.
    m_closing = true;
}

void TFormLogging::BuildNormalPage()
{
    TabSheetNormal = new QWidget;
    TabSheetNormal->setObjectName(QStringLiteral("TabSheetNormal"));
    ListViewNormalChannels = new TListView(TabSheetNormal);
    ListViewNormalChannels->setObjectName(QStringLiteral("ListViewNormalChannels"));
    ListViewNormalChannels->setAccessibleName(QStringLiteral("Logged Channels"));
    ListViewNormalChannels->setColumnCount(3);
    ListViewNormalChannels->setHeaderLabels({QStringLiteral("Channel"), QStringLiteral("Rate"), QStringLiteral(" ")});
    ListViewNormalChannels->setColumnWidth(0, 315);
    ListViewNormalChannels->setColumnWidth(1, 108);
    // Room for the filter icon with the cell's padding.
    ListViewNormalChannels->setColumnWidth(2, 24);
    ListViewNormalChannels->setRootIsDecorated(false);
    ListViewNormalChannels->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewNormalChannels->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListViewNormalChannels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewNormalChannels->header()->setSectionsClickable(true);
    ListViewNormalChannels->SetSmallImages(&m_images);

    ButtonAddNormalChannel = MakeDialogButton(QStringLiteral("&Add..."), "ButtonAddNormalChannel", TabSheetNormal);
    ButtonChangeNormalChannel =
        MakeDialogButton(QStringLiteral("&Rate..."), "ButtonChangeNormalChannel", TabSheetNormal);
    ButtonRemoveNormalChannel =
        MakeDialogButton(QStringLiteral("R&emove"), "ButtonRemoveNormalChannel", TabSheetNormal);
    ButtonRemoveAllNormalChannels =
        MakeDialogButton(QStringLiteral("Re&move All"), "ButtonRemoveAllNormalChannels", TabSheetNormal);
    ButtonLoadNormalChannels = MakeDialogButton(QStringLiteral("&Load..."), "ButtonLoadNormalChannels", TabSheetNormal);
    ButtonSaveNormalChannels =
        MakeDialogButton(QStringLiteral("&Save As..."), "ButtonSaveNormalChannels", TabSheetNormal);
    CheckBoxNormalFilterAllowed = new TStdCheckBox(QStringLiteral("Use Anti Aliasing filter"), TabSheetNormal);
    CheckBoxNormalFilterAllowed->setObjectName(QStringLiteral("CheckBoxNormalFilterAllowed"));
    CheckBoxNormalCycle = new TStdCheckBox(QStringLiteral("Cycle through available logging &memory"), TabSheetNormal);
    CheckBoxNormalCycle->setObjectName(QStringLiteral("CheckBoxNormalCycle"));
    LabelChannelsUsed = new QLabel(QStringLiteral("x of y channels in use."), TabSheetNormal);
    LabelChannelsUsed->setObjectName(QStringLiteral("LabelChannelsUsed"));
    ImageNormalF = new QLabel(TabSheetNormal);
    ImageNormalF->setObjectName(QStringLiteral("ImageNormalF"));
    ImageNormalF->setPixmap(m_images.front().pixmap(16, 16));
    LabelNormalF = new QLabel(QStringLiteral("= Anti Aliasing filter applied"), TabSheetNormal);
    LabelNormalF->setObjectName(QStringLiteral("LabelNormalF"));

    auto* buttons = new QVBoxLayout;
    for (TStdButton* button : {ButtonAddNormalChannel, ButtonChangeNormalChannel, ButtonRemoveNormalChannel,
                               ButtonRemoveAllNormalChannels, ButtonLoadNormalChannels, ButtonSaveNormalChannels})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* list = new QHBoxLayout;
    list->addWidget(ListViewNormalChannels, 1);
    list->addLayout(buttons);
    auto* legend = new QHBoxLayout;
    legend->addWidget(LabelChannelsUsed);
    legend->addStretch();
    legend->addWidget(ImageNormalF);
    legend->addWidget(LabelNormalF);
    auto* page = new QVBoxLayout(TabSheetNormal);
    page->addLayout(list, 1);
    page->addWidget(CheckBoxNormalFilterAllowed);
    page->addWidget(CheckBoxNormalCycle);
    page->addLayout(legend);
    PageControl1->addTab(TabSheetNormal, QStringLiteral("Normal"));

    connect(ButtonAddNormalChannel, &QPushButton::clicked, this, [this] { ButtonAddNormalChannelClick(); });
    // The Rate button and a double click on a row share one handler, so both ways of changing a
    // rate behave alike.
    connect(ButtonChangeNormalChannel, &QPushButton::clicked, this, [this] { ListViewNormalChannelsDblClick(); });
    connect(ListViewNormalChannels, &QTreeWidget::itemDoubleClicked, this,
            [this] { ListViewNormalChannelsDblClick(); });
    connect(ButtonRemoveNormalChannel, &QPushButton::clicked, this, [this] { ButtonRemoveNormalChannelClick(); });
    connect(ButtonRemoveAllNormalChannels, &QPushButton::clicked, this,
            [this] { ButtonRemoveAllNormalChannelsClick(); });
    connect(ButtonLoadNormalChannels, &QPushButton::clicked, this, [this] { ButtonLoadNormalChannelsClick(); });
    connect(ButtonSaveNormalChannels, &QPushButton::clicked, this, [this] { ButtonSaveNormalChannelsClick(); });
    connect(ListViewNormalChannels, &QTreeWidget::itemSelectionChanged, this,
            [this] { ListViewNormalChannelsSelectItem(); });
    connect(ListViewNormalChannels, &QTreeWidget::itemClicked, this, [this] { UpdateButtons(); });
    connect(ListViewNormalChannels->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ListViewNormalChannelsColumnClick(column); });
    connect(CheckBoxNormalFilterAllowed, &QCheckBox::clicked, this, [this] { CheckBoxNormalFilterAllowedClick(); });
}

void TFormLogging::BuildConditionPage()
{
    TabSheetStartLogging = new QWidget;
    TabSheetStartLogging->setObjectName(QStringLiteral("TabSheetStartLogging"));
    LabelStartCondition =
        new QLabel(QStringLiteral("Start logging if any of the following conditions apply :"), TabSheetStartLogging);
    LabelStartCondition->setObjectName(QStringLiteral("LabelStartCondition"));
    PanelStartCondition = new QWidget(TabSheetStartLogging);
    PanelStartCondition->setObjectName(QStringLiteral("PanelStartCondition"));
    LabelStopCondition =
        new QLabel(QStringLiteral("Stop logging if any of the following conditions apply :"), TabSheetStartLogging);
    LabelStopCondition->setObjectName(QStringLiteral("LabelStopCondition"));
    PanelStopCondition = new QWidget(TabSheetStartLogging);
    PanelStopCondition->setObjectName(QStringLiteral("PanelStopCondition"));
    auto* page = new QVBoxLayout(TabSheetStartLogging);
    page->addWidget(LabelStartCondition);
    page->addWidget(PanelStartCondition, 1);
    page->addWidget(LabelStopCondition);
    page->addWidget(PanelStopCondition, 1);
    PageControl1->addTab(TabSheetStartLogging, QStringLiteral("Start/Stop Condition"));
}

void TFormLogging::BuildStatusPage()
{
    TabSheetStatusChannels = new QWidget;
    TabSheetStatusChannels->setObjectName(QStringLiteral("TabSheetStatusChannels"));
    GroupBoxOutputChannels = new QGroupBox(QStringLiteral("Output Channels"), TabSheetStatusChannels);
    GroupBoxOutputChannels->setObjectName(QStringLiteral("GroupBoxOutputChannels"));
    auto* grid = new QGridLayout(GroupBoxOutputChannels);
    for (int i = 0; i < kStatusOutputs; ++i) {
        // The suffix completes the object names, so entry 0 gets CheckBoxOutTimeRemain,
        // EditOutTimeRemain and ButtonSelectOutTimeRemain.
        const QString suffix = QString::fromLatin1(kOutputs[static_cast<std::size_t>(i)].suffix);
        CheckBoxOut[i] = new TStdCheckBox(GroupBoxOutputChannels);
        CheckBoxOut[i]->setObjectName(QStringLiteral("CheckBoxOut") + suffix);
        EditOut[i] = new TStdChannelField(GroupBoxOutputChannels);
        EditOut[i]->setObjectName(QStringLiteral("EditOut") + suffix);
        EditOut[i]->setMinimumWidth(220);
        ButtonSelectOut[i] = MakeDialogButton(QStringLiteral("Select..."), "", GroupBoxOutputChannels);
        ButtonSelectOut[i]->setObjectName(QStringLiteral("ButtonSelectOut") + suffix);
        // The table counts rows from 1 and the grid from 0.
        const int row = kOutputs[static_cast<std::size_t>(i)].row - 1;
        grid->addWidget(CheckBoxOut[i], row, 0);
        grid->addWidget(EditOut[i], row, 1);
        grid->addWidget(ButtonSelectOut[i], row, 2);
        // The index is captured by value because the loop variable is gone by the time a click
        // arrives. The signal used is clicked, which Qt does not emit when code sets the check
        // state.
        connect(CheckBoxOut[i], &QCheckBox::clicked, this, [this, i] { CheckBoxOutChannelClick(CheckBoxOut[i]); });
        connect(ButtonSelectOut[i], &QPushButton::clicked, this,
                [this, i] { ButtonSelectOutChannelClick(ButtonSelectOut[i]); });
        OnDoubleClick(EditOut[i], [this, i] { ButtonSelectOutChannelClick(EditOut[i]); });
    }
    grid->setColumnStretch(1, 1);
    auto* page = new QVBoxLayout(TabSheetStatusChannels);
    page->addWidget(GroupBoxOutputChannels);
    page->addStretch();
    PageControl1->addTab(TabSheetStatusChannels, QStringLiteral("Status Channels"));
}

void TFormLogging::BuildOptionsPage()
{
    TabSheetOptions = new QWidget;
    TabSheetOptions->setObjectName(QStringLiteral("TabSheetOptions"));
    auto* group = new QGroupBox(QStringLiteral("Logging Settings"), TabSheetOptions);
    StdCbBxLogRatesScale = new TStdComboBox(group);
    StdCbBxLogRatesScale->setObjectName(QStringLiteral("StdCbBxLogRatesScale"));
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("Base Rate"), group));
    row->addWidget(StdCbBxLogRatesScale);
    row->addStretch();
    auto* page = new QVBoxLayout(TabSheetOptions);
    page->addWidget(group);
    page->addStretch();
    PageControl1->addTab(TabSheetOptions, QStringLiteral("Options"));
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so filling
    // the box does not run the handler. It also comes when the same entry is chosen again, which
    // is why the handler compares with the stored rate.
    connect(StdCbBxLogRatesScale, &QComboBox::activated, this, [this] { StdCbBxLogRatesScaleChange(); });
}

void TFormLogging::BuildBottomPanel()
{
    ButtonBottomPanel = new QWidget(this);
    ButtonBottomPanel->setObjectName(QStringLiteral("ButtonBottomPanel"));
    ButtonBottomPanel->setFixedHeight(39);
    LogMemEdit = new TStdEdit(ButtonBottomPanel);
    LogMemEdit->setObjectName(QStringLiteral("LogMemEdit"));
    LogMemEdit->setAccessibleName(QStringLiteral("Logging Memory (MB)"));
    LogMemEdit->setFixedWidth(48);
    // Routes the box's key presses through eventFilter, which applies LogMemEditKeyPress.
    LogMemEdit->installEventFilter(this);
    LabelMB = new QLabel(QStringLiteral("MB"), ButtonBottomPanel);
    LabelMB->setObjectName(QStringLiteral("LabelMB"));
    LabelAvailableTime = new QLabel(QStringLiteral("HH:MM SS"), ButtonBottomPanel);
    LabelAvailableTime->setObjectName(QStringLiteral("LabelAvailableTime"));
    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", ButtonBottomPanel);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", ButtonBottomPanel);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", ButtonBottomPanel);
    auto* row = new QHBoxLayout(ButtonBottomPanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* memory = new QLabel(QStringLiteral("Logging memory :"), ButtonBottomPanel);
    auto* time = new QLabel(QStringLiteral("Time available :"), ButtonBottomPanel);
    // The texts keep their whole width; the buttons give way first.
    for (QLabel* label : {memory, LabelMB, time, LabelAvailableTime})
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Reserves the width of a long time text, so the controls to the right do not move while the
    // time changes with each keystroke.
    LabelAvailableTime->setMinimumWidth(LabelAvailableTime->fontMetrics().horizontalAdvance(QStringLiteral("0000d00h00m00s")) + 4);
    row->addWidget(memory);
    row->addWidget(LogMemEdit);
    row->addWidget(LabelMB);
    row->addSpacing(6);
    row->addWidget(time);
    row->addWidget(LabelAvailableTime);
    row->addStretch();
    for (TStdButton* button : {ButtonOk, ButtonCancel, ButtonHelp}) {
        button->setMinimumWidth(56);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        row->addWidget(button);
    }
    // This signal also fires when code sets the text, so loading the stored size or the default
    // refreshes the summary as typing does.
    connect(LogMemEdit, &QLineEdit::textChanged, this, [this] { LogMemEditChange(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    // Cancel bypasses ButtonOkClick, so the edited block is dropped and the image keeps its old
    // logging settings.
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
}

// Loads the dialog from the configuration. The block is copied first because all the later steps
// read it: the base rate, the channel slots, the conditions and the output ids.
void TFormLogging::FormCreate()
{
    if (m_config != nullptr) {
        const std::uint8_t* logging = nullptr;
        GetLoggingSettings(m_config->GetConstImage(), &logging);
        // Copies exactly the block's size from the image, so the image must hold that many bytes
        // from the start of the logging settings. From here on the dialog edits its own copy.
        std::memcpy(m_block.data(), logging, m_block.size());
    }
    // Opened before the first AddIdent below, so that the idents counted while the dialog loads
    // lie inside the span that FormClose ends.
    m_identChanges.Begin(m_config);
    FillBaseRateCombo();
    PageControl1->setCurrentWidget(TabSheetNormal);

    const ChannelList* dictionary = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    for (int i = 0; i < logging_block::kNormalSlots; ++i) {
        const std::int32_t entry = logging_block::kNormalEntries + i * logging_block::kEntryBytes;
        // A slot with a channel id of 0 or less is empty and is skipped wherever it stands. If
        // slots 0 and 2 are used, m_channels gets two entries, and WriteListToBlock later stores
        // them in slots 0 and 1.
        if (Int16At(m_block, entry + logging_block::kEntryChannel) > 0)
            m_channels.push_back(std::make_unique<LoggedChannel>(m_block.data() + entry, dictionary));
    }
    RefreshList();
    UpdateButtons();

    COMPARISON start[kConditions];
    COMPARISON stop[kConditions];
    // The conditions are stored as raw COMPARISON records, so the type's layout and kConditions
    // must match the block. Changing either would shift every condition after the first.
    std::memcpy(static_cast<void*>(start), m_block.data() + logging_block::kStartConditions, sizeof start);
    std::memcpy(static_cast<void*>(stop), m_block.data() + logging_block::kStopConditions, sizeof stop);
    const int options = TFormConditionPanel::ButtonsRight;
    // The panel is given RefreshOutputsAndConditions as its callback, so a change made there can
    // also renew the channel names shown on the other pages.
    StartPanel = PlaceConditionPanel(this, kConditions, options, m_config, PanelStartCondition, start,
                                     [this] { RefreshOutputsAndConditions(); });
    StartPanel->setObjectName(QStringLiteral("StartPanel"));
    StopPanel = PlaceConditionPanel(this, kConditions, options, m_config, PanelStopCondition, stop,
                                    [this] { RefreshOutputsAndConditions(); });
    StopPanel->setObjectName(QStringLiteral("StopPanel"));

    CheckBoxNormalCycle->setChecked(Int16At(m_block, logging_block::kCycleMemory) != 0);
    LoadMemorySetting();
    // The default is used only when LoadMemorySetting has left the box empty, so the order of
    // these two steps matters.
    if (LogMemEdit->text().trimmed().isEmpty())
        LogMemEdit->setText(Dev_WFT::GetDefaultLogMemory());

    for (int i = 0; i < kStatusOutputs; ++i) {
        CheckBoxOut[i]->setText(QString::fromLatin1(kOutputs[static_cast<std::size_t>(i)].name) + QStringLiteral(" :"));
        const std::int16_t id = OutputId(i);
        // Ticks the box without running CheckBoxOutChannelClick, which would assign default
        // channels or ask the user questions while the dialog is still loading.
        SetCheckedNoClick(CheckBoxOut[i], id > 0);
        // As the box's own click would: the channel counts as added here.
        if (id > 0 && m_config != nullptr)
            m_config->AddIdent(id);
        ShowChannelName(m_config, EditOut[i], id);
    }
    // Follows the loop because it derives the enabled state from the ticks set there.
    EnableOutputControls();
    UpdateSummary();
    UpdateFilterCheckBox();
    m_state = CListViewFormStates::Instance().GetState(QStringLiteral("Logging"));
}

void TFormLogging::FormShow()
{
    // Gives the window a position even when there is no saved state, in which case
    // RestoreListState returns at once. A saved rectangle then replaces it.
    CenterFormOnOwner(this);
    RestoreListState();
}

void TFormLogging::RestoreListState()
{
    if (m_state == nullptr)
        return;
    if (!m_state->RestoreWindowRect(this))
        CenterFormOnOwner(this);
    m_state->RestoreColumnWidths(ListViewNormalChannels);
    std::int32_t column = 0;
    bool descending = false;
    // The saved column becomes an index into m_descending, so only 0 to 2 is accepted. Any other
    // value leaves the current sort column and direction alone.
    if (m_state->GetSort(column, descending) && column >= 0 && column < 3) {
        m_sortColumn = column;
        m_descending[static_cast<std::size_t>(column)] = descending;
    }
    // Runs with or without a saved sort, so the rows always end up ordered by m_sortColumn.
    SortRows();
}

void TFormLogging::SaveListState()
{
    if (m_state == nullptr)
        return;
    m_state->SaveWindowRect(this);
    m_state->SaveColumnWidths(ListViewNormalChannels);
    // Only the direction of the current sort column is kept; the directions of the other columns
    // are not saved.
    m_state->SetSort(m_sortColumn, m_descending[static_cast<std::size_t>(m_sortColumn)]);
    m_state->Save();
}

// The result is the position of an entry in the base rate box, not a frequency. FillBaseRateCombo
// selects by it and StdCbBxLogRatesScaleChange stores the box's index back. The value comes
// straight from the block, so it can lie outside the box's entries.
int TFormLogging::BaseRate() const
{
    return Int16At(m_block, logging_block::kBaseRate);
}

// A result of 0 or less means that the output has no channel.
std::int16_t TFormLogging::OutputId(int index) const
{
    return Int16At(m_block, kOutputs[static_cast<std::size_t>(index)].offset);
}

void TFormLogging::SetOutputId(int index, std::int16_t id)
{
    SetInt16At(m_block, kOutputs[static_cast<std::size_t>(index)].offset, id);
}

QString TFormLogging::ChannelName(std::int16_t id) const
{
    const ChannelList* list = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    return AnsiToUnicode(list != nullptr ? list->GetChannelName(id, "Channel Not Found", "") : "Channel Not Found");
}

// Answers false when there is no configuration or helper, in which case AssignDefaultOutputChannel
// takes the default channel without a message.
bool TFormLogging::IsChannelGenerated(std::int16_t id) const
{
    CDeviceConfigHelperT<Dev_WFT>* helper = m_config != nullptr ? m_config->GetHelperT() : nullptr;
    return helper != nullptr && helper->IsChannelAvailable(id);
}

// Copies the channels by value, so an estimate can work on the result without changing the
// dialog's own entries.
std::vector<LoggedChannel> TFormLogging::Channels() const
{
    std::vector<LoggedChannel> copy;
    copy.reserve(m_channels.size());
    for (const auto& channel : m_channels)
        copy.push_back(*channel);
    return copy;
}

void TFormLogging::FillBaseRateCombo()
{
    const QSignalBlocker blocker(StdCbBxLogRatesScale);
    StdCbBxLogRatesScale->clear();
    for (const LogRateScale& scale : LogRateScales)
        StdCbBxLogRatesScale->addItem(QString::fromLatin1(scale.text), scale.scale);
    const int base = BaseRate();
    // A stored rate outside the list is shown as no choice. The block keeps that value until the
    // user picks an entry.
    StdCbBxLogRatesScale->setCurrentIndex(base >= 0 && base < StdCbBxLogRatesScale->count() ? base : -1);
}

void TFormLogging::RefreshOutputsAndConditions()
{
    // The condition panels call this method back, and it refreshes them in turn. The flag ends
    // that circle after one pass.
    if (m_refreshing)
        return;
    m_refreshing = true;
    for (int i = 0; i < kStatusOutputs; ++i)
        ShowChannelName(m_config, EditOut[i], OutputId(i));
    RefreshList();
    // The panels are created one after the other in FormCreate, each with this method as its
    // callback, so either pointer can still be null here.
    if (StartPanel != nullptr)
        StartPanel->Box->Refresh();
    if (StopPanel != nullptr)
        StopPanel->Box->Refresh();
    m_refreshing = false;
}

// More than a display update: TimeAvailableText also stores the data per frame and frames per
// sector in m_block. It should be called after any change to the channels, rates or memory size.
void TFormLogging::UpdateSummary()
{
    LabelChannelsUsed->setText(
        QStringLiteral("%1 of %2 channels in use.").arg(m_channels.size()).arg(kMaxChannels));
    LabelAvailableTime->setText(TimeAvailableText(Channels()));
}

// Adds up rate times sample size over the list. A 2-byte channel at a rate of 100 and a 4-byte
// channel at 50 give 200 + 200 = 400 bytes. An empty list gives 0.
std::int32_t TFormLogging::ListDataRate(const std::vector<LoggedChannel>& channels)
{
    // Owns the tree for the length of the call, while the typed pointer below only borrows it. A
    // new tree is built on every call, and so on each change of the memory text.
    std::unique_ptr<CConfigTreeBase> created;
    CDeviceConfigTree<Dev_WFT>* tree = nullptr;
    if (m_config != nullptr && m_config->CreateConfigTree(created, 0))
        tree = dynamic_cast<CDeviceConfigTree<Dev_WFT>*>(created.get());
    if (tree != nullptr) {
        tree->SetReportConflicts(false);
        tree->SetCollectConflicts(true);
    }
    std::int32_t bytes = 0;
    for (const LoggedChannel& channel : channels) {
        const std::int32_t rate = LogRates[static_cast<std::size_t>(ClampRateCode(channel.rateCode))];
        // Without a tree, or for a channel the tree does not know, the sample counts as 2 bytes.
        const RQVChannel<Dev_WFT>* node = tree != nullptr ? tree->FindChannelById(channel.channelId) : nullptr;
        bytes += rate * (node != nullptr && (node->GetFlags() & kFlag4Byte) != 0 ? 4 : 2);
    }
    return bytes;
}

QString TFormLogging::TimeAvailableText(const std::vector<LoggedChannel>& channels)
{
    bool number = false;
    double megabytes = LogMemEdit->text().toDouble(&number);
    // Text that is not a number, such as an empty box, counts as no memory rather than as an
    // error.
    if (!number)
        megabytes = 0;
    const DEVICE_FAMILY_INFO* family = m_config != nullptr ? m_config->GetFamilyInfo() : nullptr;
    const std::uint32_t sectorSize = family != nullptr ? family->LoggingBlockSize : 0;
    // Two bytes make a word, so 400 bytes give 200 words. Samples are 2 or 4 bytes long, so the
    // division leaves no remainder.
    const std::int32_t words = ListDataRate(channels) / 2;
    // The data per frame of this estimate, as the configuration stores it.
    if (words >= 0 && words <= kMaxWordsPerFrame) {
        std::memcpy(m_block.data() + logging_block::kNormalWordsPerFrame, &words, sizeof words);
        const std::uint16_t frames = FramesPerSector(sectorSize, words);
        std::memcpy(m_block.data() + logging_block::kFramesPerSector, &frames, sizeof frames);
        // Clears six bytes from this offset, so the estimate stored in the block covers the normal
        // list alone.
        std::memset(m_block.data() + logging_block::kFastestWordsPerFrame, 0, 6);
    }
    // Read back from the block instead of reusing the value above, because that branch may have
    // been skipped. The time then rests on the frames per sector stored before.
    std::uint16_t frames = 0;
    std::memcpy(&frames, m_block.data() + logging_block::kFramesPerSector, sizeof frames);
    return AnsiToUnicode(LoggingTimeText(megabytes, sectorSize, BaseRate(), frames));
}

// Returns true when the key may reach the box. The length rule comes before the rule for the
// point, so a box holding 12345 refuses a point as well as a digit.
bool TFormLogging::LogMemEditKeyPress(QChar key) const
{
    if (key == QChar(u'\b'))
        return true;
    const QString text = LogMemEdit->text();
    const QString selected = LogMemEdit->selectedText();
    // At five characters a further one is refused unless some text is selected, since typing then
    // replaces the selection instead of adding to the length.
    if (text.size() >= 5 && selected.isEmpty())
        return false;
    if (key == QChar(u'.'))
        return !text.contains(u'.') || selected.contains(u'.');
    // Compares with the characters 0 to 9 directly, so digits of other scripts are refused.
    return key >= QChar(u'0') && key <= QChar(u'9');
}

bool TFormLogging::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LogMemEdit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only typed characters pass the rule; editing keys are the edit's.
        if (text.size() == 1 && (text.front().isPrint() || text.front() == QChar(u'\b'))
            && (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0 && !LogMemEditKeyPress(text.front()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormLogging::LogMemEditChange()
{
    UpdateSummary();
}

// Leaves the box untouched when the key or value is missing, or when the value is not a number.
// FormCreate relies on that to fill in the default.
void TFormLogging::LoadMemorySetting()
{
    try {
        TRegistry reg;
        OpenAppUserKey(reg);
        const QString name = QString::fromStdString(AvailableLogMemValue());
        if (!reg.OpenKey(QString::fromLatin1(LoggingLayoutKey), false) || !reg.ValueExists(name))
            return;
        bool number = false;
        const double value = reg.ReadString(name).toDouble(&number);
        // The text is formatted anew from the parsed number, so a stored 8.0 appears as 8.
        if (number)
            LogMemEdit->setText(QString::number(value));
    } catch (const Exception&) {
        // A setting that cannot be read leaves the default.
    }
}

void TFormLogging::SaveMemorySetting()
{
    try {
        TRegistry reg;
        OpenAppUserKey(reg);
        // Creates the key if it is missing, while loading only opens an existing one. The text is
        // stored as typed, and LoadMemorySetting checks that it is a number when it is read again.
        if (reg.OpenKey(QString::fromLatin1(LoggingLayoutKey), true))
            reg.WriteString(QString::fromStdString(AvailableLogMemValue()), LogMemEdit->text());
    } catch (const Exception&) {
        // The size is a convenience; the setup is saved without it.
    }
}

void TFormLogging::StdCbBxLogRatesScaleChange()
{
    const int index = StdCbBxLogRatesScale->currentIndex();
    if (index < 0)
        return;
    // Has to be worked out before the next line overwrites the stored rate; afterwards the two
    // would always be equal.
    const bool changed = index != BaseRate();
    SetInt16At(m_block, logging_block::kBaseRate, static_cast<std::int16_t>(index));
    if (!changed)
        return;
    // These pointers refer to the dialog's own channels, so a rate raised by CheckBeaconRate shows
    // up in the list refreshed below.
    std::vector<LoggedChannel*> channels;
    for (const auto& channel : m_channels)
        channels.push_back(channel.get());
    // Silent, so a beacon rate that is too low for the new base is raised without a question. The
    // call can only return true in this mode.
    CheckBeaconRate(channels, QStringLiteral("Normal"), true);
    RefreshList();
    UpdateSummary();
}

// Makes sure the beacon channel is logged at no less than the lowest rate allowed for the base
// rate, raising its code where needed. It returns false only when the user is asked and declines.
// The channel is changed in place through the pointer.
bool TFormLogging::CheckBeaconRate(std::vector<LoggedChannel*> channels, const QString& section, bool silent)
{
    const auto beacon = std::find_if(channels.begin(), channels.end(),
                                     [](const LoggedChannel* c) { return c->channelId == kBeaconChannel; });
    // A list without the beacon passes. ButtonOkClick deals with that case later through
    // SetBeaconLogging.
    if (beacon == channels.end())
        return true;
    // Indexed by the base rate. With base 1 the minimum is code 3, so a beacon whose rate is below
    // LogRates[3] is set to code 3. A base outside 0 to 2 uses code 0.
    static constexpr std::int16_t kMinimumCodes[3] = {0, 3, 6};
    const int base = BaseRate();
    const std::int16_t minimum = base >= 0 && base < 3 ? kMinimumCodes[base] : std::int16_t {0};
    LoggedChannel& channel = **beacon;
    // Compares the rates behind the codes and not the codes themselves, so a higher rate passes
    // whatever its code is.
    if (LogRateHzOf(channel.rateCode) >= LogRates[static_cast<std::size_t>(minimum)])
        return true;
    if (!silent) {
        const QString current = AnsiToUnicode(GetLogRateName(channel.rateCode, base));
        const QString lowest = AnsiToUnicode(GetLogRateName(minimum, base));
        const QString text = QStringLiteral("Beacon channel configured under ") + section
                             + QStringLiteral(" channels, is currently being logged at rate of ") + current
                             + QStringLiteral(" ") + QStringLiteral("must be logged atleast at rate of ") + lowest
                             + QStringLiteral(".\n\n")
                             + QStringLiteral("Please either change the base rate to an appropriate value or update "
                                              "the beacon channel's logging rate to the minimum required value.\n")
                             + QStringLiteral("Would you like to change beacon channel to be logged at rate of ")
                             + lowest + QStringLiteral(" ") + QStringLiteral("now ?");
        if (ShowMessageBox(text, QStringLiteral("Invalid Logging Rate for Beacon Channel"),
                           MB_YESNO | MB_ICONQUESTION)
            != IDYES)
            return false;
    }
    channel.rateCode = minimum;
    return true;
}

// Has to run before WriteListToBlock, which stores no more than kMaxChannels entries and would
// drop the rest without a message. Within the limit the result is that of the beacon check, which
// may ask the user and raise the beacon's rate.
bool TFormLogging::CheckChannelLimit()
{
    const auto count = static_cast<int>(m_channels.size());
    if (count <= kMaxChannels) {
        std::vector<LoggedChannel*> channels;
        for (const auto& channel : m_channels)
            channels.push_back(channel.get());
        return CheckBeaconRate(channels, QStringLiteral("Normal"), false);
    }
    ShowMessageBox(QStringLiteral("There are currently %1 channels configured for normal logging.\n").arg(count)
                       + QStringLiteral("The device supports logging a maximum of %1 channels.\n\n").arg(kMaxChannels)
                       + QStringLiteral("Please remove at least %1 channels from the normal list to continue.")
                             .arg(count - kMaxChannels),
                   windowTitle(), MB_OK | MB_ICONWARNING);
    return false;
}

// Rebuilds the block's channel list from m_channels, in list order and without gaps. It can be
// repeated: each OK that gets this far writes the whole list again, so an attempt that was refused
// later leaves nothing behind that matters to the next one.
void TFormLogging::WriteListToBlock()
{
    using namespace logging_block;
    const int n = std::min(static_cast<int>(m_channels.size()), kMaxChannels);
    for (int i = 0; i < kNormalSlots; ++i) {
        const std::int32_t entry = kNormalEntries + i * kEntryBytes;
        if (i >= n) {
            // Clearing the channel id is enough to free a slot, since FormCreate takes a slot as
            // used only when its id is above 0. The other words keep their old contents.
            SetInt16At(m_block, entry + kEntryChannel, 0);
            continue;
        }
        const LoggedChannel& channel = *m_channels[static_cast<std::size_t>(i)];
        // The clamped code also serves as the index into LogRateMasks, so a code outside the table
        // cannot read past it.
        const std::int16_t code = ClampRateCode(channel.rateCode);
        SetInt16At(m_block, entry + kEntryChannel, channel.channelId);
        SetInt16At(m_block, entry + kEntryRateCode, code);
        SetInt16At(m_block, entry + kEntryMask, static_cast<std::int16_t>(LogRateMasks[static_cast<std::size_t>(code)]));
        // Reset for each stored channel. ButtonOkClick hands the block to MarkLogged32BitChannels
        // after this method, and the reverse order would wipe whatever that call put here.
        SetInt16At(m_block, entry + kEntryWide, 0);
        SetInt16At(m_block, entry + kEntryFiltered, channel.FilterApplied() ? 1 : 0);
    }
    SetInt16At(m_block, kNormalCount, static_cast<std::int16_t>(n));
    SetInt16At(m_block, kNormalExtra, 0);
    // The list of fastest channels is emptied together with its count below, so the two stay in
    // step.
    std::memset(m_block.data() + kFastestEntries, 0, kFastestListBytes);
    SetInt16At(m_block, kFastestCount, 0);
}

// Checks and saves in one pass. Every return before the end leaves the dialog open for
// corrections, and the image holds its old contents in each of those cases. Output ids and the
// channel list may already have changed in m_block by then, but the next OK goes through the same
// steps again.
void TFormLogging::ButtonOkClick()
{
    // Sets only the result code and does not close the dialog, so each early return leaves it at
    // Rejected.
    setResult(QDialog::Rejected);
    if (m_config == nullptr)
        return;
    for (int i = 0; i < kStatusOutputs; ++i) {
        if (!CheckBoxOut[i]->isChecked())
            SetOutputId(i, 0);
        // An enabled field stands for a ticked box here, because EnableOutputControls keeps the
        // two equal. Answering No moves on and saves the output without a channel.
        if (EditOut[i]->isEnabled() && OutputId(i) <= 0) {
            const QString text = QStringLiteral("There is no Output channel set for the ")
                                 + QString::fromLatin1(kOutputs[static_cast<std::size_t>(i)].name)
                                 + QStringLiteral(" output.\n\nDo you want to select one now ?");
            if (ShowMessageBox(text, windowTitle(), MB_YESNO | MB_ICONWARNING) == IDYES)
                return;
        }
    }
    if (!CheckChannelLimit())
        return;
    // From here on the helper's checks work on the block, so the list must be in it first.
    WriteListToBlock();
    CDeviceConfigHelperT<Dev_WFT>* helper = m_config->GetHelperT();
    if (helper == nullptr)
        return;
    // A result of 0 means the beacon is not logged. That is allowed: the user can answer No and go
    // on.
    if (helper->SetBeaconLogging(m_block.data()) == 0) {
        const QString text = QStringLiteral("The beacon channel is not being logged.\n")
                             + QStringLiteral("If you require lap information you should replace one of the ")
                             + QStringLiteral("currently logged channels with the beacon channel.\n\n")
                             + QStringLiteral("Do you want to configure the beacon channel's logging now ?");
        if (ShowMessageBox(text, ActiveWindowCaption(), MB_YESNO | MB_ICONINFORMATION) == IDYES)
            return;
    }
    helper->MarkLogged32BitChannels(m_block.data());
    {
        // The rates check reads the configuration's block: it is shown the
        // edited one for the check alone.
        CImageWriteHandle image = m_config->WriteImage();
        const std::uint8_t* logging = m_config->GetConstImage() + logging_block::kImageOffset;
        // This copy must be taken before the write below, because the pointer leads into the image
        // that is about to be overwritten.
        const std::vector<std::uint8_t> own(logging, logging + m_block.size());
        image.Write(logging_block::kImageOffset, m_block);
        const bool valid = helper->CheckLoggingRates();
        // Put back before the result is looked at, so the configuration has its own block again
        // whether the check passes or fails.
        image.Write(logging_block::kImageOffset, own);
        if (!valid)
            return;
    }
    if (!helper->CheckLoggingLoad(m_block.data(), true))
        return;
    SetInt16At(m_block, kSaved, 1);
    std::int16_t startCount = 0;
    std::int16_t stopCount = 0;
    COMPARISON start[kConditions];
    COMPARISON stop[kConditions];
    // Fetches the conditions as they stand in the panel, along with their number, which is stored
    // in the block beside the records and decides the question about a missing start condition
    // below.
    StartPanel->Box->SaveComparisons(start, &startCount);
    StopPanel->Box->SaveComparisons(stop, &stopCount);
    std::memcpy(m_block.data() + logging_block::kStartConditions, static_cast<const void*>(start), sizeof start);
    SetInt16At(m_block, logging_block::kStartCount, startCount);
    std::memcpy(m_block.data() + logging_block::kStopConditions, static_cast<const void*>(stop), sizeof stop);
    SetInt16At(m_block, logging_block::kStopCount, stopCount);
    SetInt16At(m_block, logging_block::kCycleMemory, CheckBoxNormalCycle->isChecked() ? 1 : 0);
    std::memset(m_block.data() + kClearedArea, 0, kClearedBytes);
    // Asked only when channels are logged, as an empty list needs no start condition. Yes opens
    // the condition page and keeps the dialog open, while No saves the setup as it is.
    if (Int16At(m_block, logging_block::kNormalCount) != 0 && startCount < 1) {
        const QString text = QStringLiteral("You must configure at least one logging start condition for logging to "
                                            "operate.\n\nDo you want to configure a start condition now ?");
        if (ShowMessageBox(text, windowTitle(), MB_YESNO | MB_ICONINFORMATION) == IDYES) {
            PageControl1->setCurrentWidget(TabSheetStartLogging);
            return;
        }
    }
    // A close that the channel limit refuses puts all of the image back.
    CImageRestorePoint before(m_config);
    // Works on the buffer, so it must come before the block is written or its result would not
    // reach the image.
    helper->RegenerateConfigGuid(m_block.data());
    // Held over the count, which looks the logged channels up.
    CImageWriteHandle image = m_config->WriteImage();
    image.Write(logging_block::kImageOffset, m_block);
    // Runs on the image after the new block is in place. The restore point was taken earlier, so a
    // refusal below undoes this step as well.
    helper->SyncInputFilterFlags();
    if (!helper->CheckChannelCount(true)) {
        before.Restore();
        return;
    }
    // Reached only when every check has passed and the new block is in the image.
    CloseAccepted();
}

// Runs the closing steps for both outcomes. The tracked ident changes are ended with the outcome,
// and the memory size is kept only after OK. Window position, column widths and sorting are saved
// even after Cancel.
void TFormLogging::FormClose(bool ok)
{
    m_closing = true;
    m_identChanges.End(ok);
    if (ok)
        SaveMemorySetting();
    SaveListState();
}

// Maps any of an output's three controls to its index in kOutputs, so the click handlers can serve
// all the outputs. When nothing matches, index is left as it was and must not be used.
bool TFormLogging::FindStatusOutput(QObject* control, int& index) const
{
    for (int i = 0; i < kStatusOutputs; ++i) {
        if (control == CheckBoxOut[i] || control == EditOut[i] || control == ButtonSelectOut[i]) {
            index = i;
            return true;
        }
    }
    return false;
}

void TFormLogging::EnableOutputControls()
{
    for (int i = 0; i < kStatusOutputs; ++i) {
        EditOut[i]->setEnabled(CheckBoxOut[i]->isChecked());
        ButtonSelectOut[i]->setEnabled(CheckBoxOut[i]->isChecked());
    }
}

// Gives an output that was just ticked its default channel, provided it has none yet. If something
// else already generates that channel, the id stays 0 and a message asks for a choice by hand. The
// box stays ticked, so ButtonOkClick asks again if no channel is picked.
void TFormLogging::AssignDefaultOutputChannel(int index)
{
    const StatusOutput& output = kOutputs[static_cast<std::size_t>(index)];
    if (OutputId(index) != 0 || output.defaultChannel <= 0)
        return;
    // One channel must not get two sources, so the default is taken only when nothing generates it
    // yet.
    if (!IsChannelGenerated(output.defaultChannel)) {
        SetOutputId(index, output.defaultChannel);
        return;
    }
    QString text = QStringLiteral("The default channel for the ") + QString::fromLatin1(output.name)
                   + QStringLiteral(" Output is \"") + ChannelName(output.defaultChannel)
                   + QStringLiteral("\".\nThis channel is already being generated");
    std::string generator;
    if (FindChannelGenerator(m_config, output.defaultChannel, generator))
        text += QStringLiteral(" by\n\n\"") + AnsiToUnicode(generator) + QStringLiteral("\".");
    else
        text += QStringLiteral(".");
    text += QStringLiteral("\n\nYou will need to manually select a different channel for this Output.");
    ShowMessageBox(text, windowTitle(), MB_OK | MB_ICONWARNING);
}

void TFormLogging::CheckBoxOutChannelClick(QObject* sender)
{
    int index = 0;
    if (!FindStatusOutput(sender, index))
        return;
    // The click has already switched the box, so this is the new state and not the one before.
    if (CheckBoxOut[index]->isChecked()) {
        AssignDefaultOutputChannel(index);
        if (m_config != nullptr)
            m_config->AddIdent(OutputId(index));
        ShowChannelName(m_config, EditOut[index], OutputId(index));
    } else if (ConfirmClearChannel(this, OutputId(index), m_config, true)) {
        if (m_config != nullptr)
            m_config->RemoveIdent(OutputId(index));
        SetOutputId(index, 0);
        ShowChannelName(m_config, EditOut[index], 0);
    } else {
        // Restores the tick after a refusal. Setting it without a click keeps this handler from
        // running a second time.
        SetCheckedNoClick(CheckBoxOut[index], true);
    }
    EnableOutputControls();
}

void TFormLogging::ButtonSelectOutChannelClick(QObject* sender)
{
    int index = 0;
    // A double click on the channel field arrives here as well as the button's click, so an output
    // that is not ticked is turned away by this test.
    if (!FindStatusOutput(sender, index) || !EditOut[index]->isEnabled())
        return;
    const StatusOutput& output = kOutputs[static_cast<std::size_t>(index)];
    const std::int16_t old = OutputId(index);
    std::int16_t id = old;
    bool edited = false;
    const bool none = old <= 0;
    // An output without a channel offers its default and category to the picker, for example 7431
    // and 166 for CPU Usage. One that has a channel passes -1 for both and starts from its current
    // id.
    if (PickChannelFilteredConfirm(this, id, none ? output.defaultChannel : std::int16_t {-1},
                                   none ? output.category : std::int16_t {-1}, m_config, {}, {}, 0, &edited)) {
        if (m_config != nullptr) {
            // The old channel is released before the new one is counted, so picking the same
            // channel again leaves its use unchanged.
            m_config->RemoveIdent(old);
            m_config->AddIdent(id);
        }
        // Stored before the refresh, which reads the names through OutputId and would otherwise
        // still show the old channel.
        SetOutputId(index, id);
        if (edited)
            RefreshOutputsAndConditions();
        else
            ShowChannelName(m_config, EditOut[index], id);
    } else if (edited) {
        // The picker can report edits even when no channel was chosen, so the names on all pages
        // are renewed although the output keeps its old one.
        RefreshOutputsAndConditions();
    }
}
