/*
 * Drives the second-generation telemetry page: an editor for the channel list, the link
 * initialiser and the security settings of a telemetry setup held elsewhere. Init hands over the
 * setup and must run first; Activate then fills the controls from the document's image, and Apply
 * checks everything before it writes. Channel edits go straight into the shared telemetry object,
 * and the list rows merely point at its channels, while the initialiser, delays and credentials
 * wait in the controls and in kept copies until Apply. SaveToConfig does the writing, and Apply
 * puts the previous state back if it reports failure.
 */
#include "telemetry/frame_telemetry_v2.h"

#include "app/channels/channel_assignment.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/files/file_dialogs.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_states.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/display_units.h"
#include "config/document/config_tables.h"
#include "config/document/device_config_t.h"
#include "config/telemetry/telemetry2_t.h"
#include "config/telemetry/telemetry_image_io.h"
#include "config/telemetry/telemetry_xml_helpers.h"
#include "config/telemetry/w5_layout.h"
#include "config/telemetry/w5_security.h"
#include "foundation/file_exceptions.h"
#include "foundation/file_open.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/paths.h"
#include "telemetry/form_w5_channel.h"
#include "telemetry/telemetry_setup_host.h"
#include "telemetry/w5_setup_file.h"
#include "workflow/main_form_device_config_helper.h"

#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

namespace layout = w5_layout;
using Channel = CTelemetry2::CChannel;

// The limit applies twice: the memo is cut to it while typing, and SaveToConfig cuts the converted
// text again before copying it into the image.
constexpr int kInitTextChars = 79;
constexpr int kSecurityTextChars = 32;
// The delays are stored as signed 16-bit values, so this is the largest raw value a field can
// hold.
constexpr std::int16_t kHighestRaw = 32767;
// The span from the key field up to the nonce, nonce excluded; SaveToConfig blanks it on each
// save.
constexpr std::size_t kReservedKeyBytes = layout::kNonceOffset - layout::kKeyOffset;
// Tab index of the Security page. It must follow the order of the addTab calls in the constructor,
// or failed security checks would open the wrong page.
constexpr int kSecurityPage = 2;
// Item data role under which a header row keeps its group index; AddChannelItem compares these to
// place a new header.
constexpr int kGroupRole = Qt::UserRole + 10;
const QString kKeyFileFilter = QStringLiteral("W5 Key File (*.w5key)");

// One definition shared by loading, validating and saving, so a delay is converted back with the
// same units it was shown in.
DisplayUnits DelayUnits()
{
    return DisplayUnits(2, 2, -1, 0);
}

// Gives the channel a row stands for. A header row has no such data, so the lookup yields 0 and
// the result is null; the double-click handler relies on that.
Channel* ChannelOf(const QTreeWidgetItem* item)
{
    return reinterpret_cast<Channel*>(item->data(0, TListView::DataRole).value<quintptr>());
}

TStdButton* Button(const QString& caption, const char* name, QWidget* parent)
{
    auto* button = new TStdButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Keeps Enter in a dialog from pressing whichever of these buttons last had the focus.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* Edit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

bool AllZero(const std::uint8_t* bytes, std::size_t count)
{
    // True for a count of 0 as well, as all_of holds on an empty range.
    return std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

// What an apply may change, taken just before it writes.
struct ApplySnapshot {
    std::vector<std::uint8_t> Image;
    // Held apart from the image because the rollback clears the telemetry object's infos and adds
    // these back one by one.
    std::vector<CTelemetry2::CBlobChannelInfo> Infos;
};

} // namespace

TFrameTelemetryV2::TFrameTelemetryV2(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameT2"));
    // Created before the pages, since each Build method uses it as the parent of its page.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(BuildRealTimePage(), QStringLiteral("Real Time"));
    PageControl1->addTab(BuildParametersPage(), QStringLiteral("Parameters"));
    PageControl1->addTab(BuildSecurityPage(), QStringLiteral("Security"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);
}

QWidget* TFrameTelemetryV2::BuildRealTimePage()
{
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheetRealTime"));
    auto* label2 = new QLabel(QStringLiteral("Bandwidth utilization :"), page);
    label2->setObjectName(QStringLiteral("Label2"));
    LabelThroughput = new QLabel(QStringLiteral("[]"), page);
    LabelThroughput->setObjectName(QStringLiteral("LabelThroughput"));
    auto* throughput = new QHBoxLayout;
    throughput->addWidget(label2);
    throughput->addWidget(LabelThroughput);
    throughput->addStretch();

    auto* group = new QGroupBox(QStringLiteral("Channels"), page);
    group->setObjectName(QStringLiteral("GroupBox1"));
    ListViewChannels = new TListView(group);
    ListViewChannels->setObjectName(QStringLiteral("ListViewChannels"));
    ListViewChannels->setAccessibleName(group->title());
    ListViewChannels->setHeaderLabels({QStringLiteral("Channel"), QStringLiteral("Rate"), QStringLiteral("Filter"),
                                       QStringLiteral("Alias Name"), QStringLiteral("Alias Unit")});
    ListViewChannels->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListViewChannels->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewChannels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewChannels->header()->setSectionsClickable(true);
    for (const auto& [column, width] : {std::pair {0, 170}, {1, 130}, {2, 80}, {3, 100}, {4, 80}})
        ListViewChannels->setColumnWidth(column, width);
    LabelChannelsUsedRealTime = new QLabel(QStringLiteral("x of y channels in use."), group);
    LabelChannelsUsedRealTime->setObjectName(QStringLiteral("LabelChannelsUsedRealTime"));
    ButtonAddChannel = Button(QStringLiteral("&Add..."), "ButtonAddChannel", group);
    ButtonRemoveChannel = Button(QStringLiteral("R&emove..."), "ButtonRemoveChannel", group);
    ButtonRemoveAllChannels = Button(QStringLiteral("Re&move All"), "ButtonRemoveAllChannels", group);
    ButtonChannelProperties = Button(QStringLiteral("&Change..."), "ButtonChannelProperties", group);
    ButtonLoad = Button(QStringLiteral("&Load..."), "ButtonLoad", group);
    ButtonSaveAs = Button(QStringLiteral("&Save As..."), "ButtonSaveAs", group);
    auto* buttons = new QVBoxLayout;
    for (TStdButton* button : {ButtonAddChannel, ButtonRemoveChannel, ButtonRemoveAllChannels,
                               ButtonChannelProperties, ButtonLoad, ButtonSaveAs})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* lists = new QHBoxLayout;
    lists->addWidget(ListViewChannels, 1);
    lists->addLayout(buttons);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(lists, 1);
    groupLayout->addWidget(LabelChannelsUsedRealTime);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(throughput);
    layout->addWidget(group, 1);

    connect(ButtonAddChannel, &QPushButton::clicked, this, [this] { ButtonAddChannelClick(); });
    connect(ButtonRemoveChannel, &QPushButton::clicked, this, [this] { ButtonRemoveChannelClick(); });
    connect(ButtonRemoveAllChannels, &QPushButton::clicked, this, [this] { ButtonRemoveAllChannelsClick(); });
    connect(ButtonChannelProperties, &QPushButton::clicked, this, [this] { ChangeChannelPropertiesClick(); });
    connect(ButtonLoad, &QPushButton::clicked, this, [this] { ButtonLoadClick(); });
    connect(ButtonSaveAs, &QPushButton::clicked, this, [this] { ButtonSaveAsClick(); });
    // The button states depend on the selection alone here; changes in the number of rows call
    // UpdateButtons or go through FillChannelList.
    connect(ListViewChannels, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(ListViewChannels, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Double-clicking a group header must not open the properties of whatever happens to be
        // selected.
        if (ChannelOf(item) != nullptr)
            ChangeChannelPropertiesClick();
    });
    connect(ListViewChannels->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ListViewChannelsColumnClick(column); });
    return page;
}

QWidget* TFrameTelemetryV2::BuildParametersPage()
{
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheetParameters"));
    auto* group = new QGroupBox(QStringLiteral("Telemetry Parameters"), page);
    group->setObjectName(QStringLiteral("GroupBox4"));
    MemoInitialiser = new QPlainTextEdit(group);
    MemoInitialiser->setObjectName(QStringLiteral("MemoInitialiser"));
    MemoInitialiser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoInitialiser->setMaximumHeight(80);
    // A plain text edit has no length limit of its own, so the surplus is cut afterwards.
    // setPlainText raises textChanged again, but the second pass finds 79 characters and stops:
    // pasting 100 characters leaves the first 79.
    connect(MemoInitialiser, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = MemoInitialiser->toPlainText();
        if (text.size() > kInitTextChars)
            MemoInitialiser->setPlainText(text.left(kInitTextChars));
    });
    EditInitialiserDelay = Edit("EditInitialiserDelay", group);
    EditTransmitDelay = Edit("EditTransmitDelay", group);
    // Moves an edit into a small container with its explanatory label, so that the form layout can
    // treat the pair as one field.
    const auto row = [group](QLineEdit* edit, const char* after) {
        auto* widget = new QWidget(group);
        auto* layout = new QHBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        edit->setParent(widget);
        edit->setMaximumWidth(90);
        layout->addWidget(edit);
        layout->addWidget(new QLabel(QString::fromLatin1(after), widget));
        layout->addStretch();
        return widget;
    };
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("&Initialiser :"), MemoInitialiser);
    form->addRow(QStringLiteral("I&nitialiser Delay :"), row(EditInitialiserDelay, "seconds after reset."));
    form->addRow(QStringLiteral("&Transmit Delay :"), row(EditTransmitDelay, "seconds after initialiser sent."));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    // The filter validates a delay as soon as the user leaves its field; see eventFilter.
    for (QLineEdit* edit : {EditInitialiserDelay, EditTransmitDelay})
        edit->installEventFilter(this);
    return page;
}

QWidget* TFrameTelemetryV2::BuildSecurityPage()
{
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheetSecurity"));
    auto* group = new QGroupBox(QStringLiteral("Authentication"), page);
    group->setObjectName(QStringLiteral("GroupBox2"));
    CheckBoxEnableSecurity = new TStdCheckBox(QStringLiteral("Enable Security"), group);
    CheckBoxEnableSecurity->setObjectName(QStringLiteral("CheckBoxEnableSecurity"));
    EditUserName = Edit("EditUserName", group);
    EditUserName->setMaxLength(kSecurityTextChars);
    PasswordBTN = new QRadioButton(QStringLiteral("Password-based authentication"), group);
    PasswordBTN->setObjectName(QStringLiteral("PasswordBTN"));
    EditPassword = Edit("EditPassword", group);
    EditConfirmPassword = Edit("EditConfirmPassword", group);
    for (QLineEdit* edit : {EditPassword, EditConfirmPassword}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(kSecurityTextChars);
        edit->installEventFilter(this);
        // textEdited fires for the user's typing only, not for setText or clear. The code can
        // therefore blank and refill these fields without touching the kept text or marking the
        // password as changed.
        connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
            KeptText(edit) = UnicodeToAnsi(text);
            // Typing in the confirmation alone does not count as a new password; it merely makes
            // the two differ, which Validate reports.
            if (edit == EditPassword)
                m_passwordEdited = true;
        });
    }
    KeyBTN = new QRadioButton(QStringLiteral("Key-based authentication"), group);
    KeyBTN->setObjectName(QStringLiteral("KeyBTN"));
    KeyFileEDT = Edit("KeyFileEDT", group);
    // The path comes solely from a successful create or import, so a typed path cannot bypass
    // those checks.
    KeyFileEDT->setReadOnly(true);
    CreateKeyBTN = Button(QStringLiteral("&Create..."), "CreateKeyBTN", group);
    ImportKeyBTN = Button(QStringLiteral("&Import..."), "ImportKeyBTN", group);
    GenerateSaltBTN = Button(QStringLiteral("&Generate New Salt"), "GenerateSaltBTN", group);

    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(KeyFileEDT, 1);
    keyRow->addWidget(CreateKeyBTN);
    keyRow->addWidget(ImportKeyBTN);
    auto* form = new QFormLayout(group);
    form->addRow(CheckBoxEnableSecurity);
    form->addRow(QStringLiteral("Name :"), EditUserName);
    form->addRow(PasswordBTN);
    form->addRow(QStringLiteral("Password :"), EditPassword);
    form->addRow(QStringLiteral("Confirm Password :"), EditConfirmPassword);
    form->addRow(KeyBTN);
    form->addRow(QStringLiteral("File :"), keyRow);
    form->addRow(QStringLiteral("Salt :"), GenerateSaltBTN);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();

    // The kept name lets CheckBoxEnableSecurityClick blank the field and fill it again later.
    connect(EditUserName, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_name = UnicodeToAnsi(text); });
    // Setting the check box from code does not raise clicked, which is why Init and LoadFromConfig
    // call the handler themselves.
    connect(CheckBoxEnableSecurity, &QAbstractButton::clicked, this, [this] { CheckBoxEnableSecurityClick(); });
    connect(PasswordBTN, &QAbstractButton::clicked, this, [this] { OnCredentialTypeChanged(); });
    connect(KeyBTN, &QAbstractButton::clicked, this, [this] { OnCredentialTypeChanged(); });
    connect(CreateKeyBTN, &QPushButton::clicked, this, [this] { OnKeyFileCreate(); });
    connect(ImportKeyBTN, &QPushButton::clicked, this, [this] { OnKeyFileImport(); });
    connect(GenerateSaltBTN, &QPushButton::clicked, this, [this] { GenerateSaltBTNClick(); });
    return page;
}

// Maps a password edit to the string that remembers its text. Meant for the two password edits
// only: any edit other than EditPassword gets the confirmation's string.
std::string& TFrameTelemetryV2::KeptText(QLineEdit* edit)
{
    return edit == EditPassword ? m_password : m_confirm;
}

QWidget* TFrameTelemetryV2::MessageOwner() const
{
    // Without a host, the frame's own top-level window takes the messages and lends its title as
    // their caption.
    return m_host != nullptr ? m_host->HostWindow() : window();
}

QString TFrameTelemetryV2::Caption() const
{
    return MessageOwner()->windowTitle();
}

// Binds the frame to a setup and prepares the state that does not depend on the list rows. The
// pointers are stored, not owned, so host, telemetry and helper must outlive their use here.
void TFrameTelemetryV2::Init(ITelemetrySetupHost* host, CTelemetry2T<Dev_WFT>& telemetry,
                             CMainFormDeviceConfigHelper* helper)
{
    m_host = host;
    m_telemetry = &telemetry;
    m_helper = helper;
    // Points into the document's image and serves LoadFromConfig for reading. SaveToConfig does
    // not write through it but finds the block again in the image span it is handed.
    m_block = telemetry.GetW5Area();
    try {
        m_linkConfigured = telemetry.GetLinkSettings(m_bitRate, m_bitsPerByte, m_streaming);
    } catch (const Exception&) {
        // Without the comms device types no link can be told: shown as none.
        m_linkConfigured = false;
    }
    if (telemetry.GetCredentialType() == 1) {
        KeyBTN->setChecked(true);
        m_keyPath = telemetry.GetKeyFilePath();
        KeyFileEDT->setText(AnsiToUnicode(m_keyPath));
    } else {
        PasswordBTN->setChecked(true);
    }
    try {
        // Remembering the sort order is optional: if the state cannot be had, the null pointer
        // makes RestoreSortState and SaveSortState do nothing.
        m_listState = CListViewFormStates::Instance().GetState(QStringLiteral("W5"));
    } catch (const std::exception&) {
        m_listState = nullptr;
    }
    // Brings the enabled states in line with the check box and the credential type just chosen.
    CheckBoxEnableSecurityClick();
    PageControl1->setCurrentIndex(0);
}

// The order matters: the rows must exist before the remembered sort can be applied to them.
void TFrameTelemetryV2::Activate()
{
    LoadFromConfig();
    RestoreSortState();
    UpdateButtons();
}

// Copies the block's settings into the controls, then has the telemetry object read its channels
// from the image and lists them. Needs m_block and m_telemetry from Init.
void TFrameTelemetryV2::LoadFromConfig()
{
    MemoInitialiser->setPlainText(AnsiToUnicode(FixedFieldText(
        reinterpret_cast<const char*>(m_block + layout::kInitTextOffset), static_cast<std::size_t>(kInitTextChars))));
    const DisplayUnits delays = DelayUnits();
    EditInitialiserDelay->setText(AnsiToUnicode(delays.Raw16ToText(w5io::ReadInt16(m_block + layout::kInitDelayOffset), false)));
    EditTransmitDelay->setText(
        AnsiToUnicode(delays.Raw16ToText(w5io::ReadInt16(m_block + layout::kTransmitDelayOffset), false)));
    if (w5io::ReadUInt16(m_block + layout::kSecurityFlagOffset) != 0) {
        CheckBoxEnableSecurity->setChecked(true);
        if (m_telemetry->GetCredentialType() == 0) {
            PasswordBTN->setChecked(true);
            // Only a digest of the password is stored, so a placeholder stands in for it. Both
            // strings get it, so the match check in Validate passes, and m_passwordEdited is not
            // set, so SaveToConfig does not digest the placeholder.
            m_password = m_confirm = kPasswordPlaceholder;
            EditPassword->setText(QString::fromLatin1(kPasswordPlaceholder));
            EditConfirmPassword->setText(QString::fromLatin1(kPasswordPlaceholder));
        } else {
            KeyBTN->setChecked(true);
        }
        m_name = m_telemetry->GetSecurityName();
        EditUserName->setText(AnsiToUnicode(m_name));
        // Refills the edits from the kept strings and enables them; it has to follow the
        // assignments above, or it would show the old strings.
        CheckBoxEnableSecurityClick();
    }
    // A corrupt setup is reported but does not stop the page: whatever channels the telemetry
    // object holds after the attempt are listed.
    if (!m_telemetry->LoadFromImage())
        ShowMessageBox(QStringLiteral("Telemetry setup information is corrupt."), Caption(), MB_OK | MB_ICONWARNING);
    FillChannelList();
    UpdateChannelCount();
}

// Falls back to the same fixed text whether the document, its dictionary or the channel itself is
// absent, so callers get something to show in each case.
std::string TFrameTelemetryV2::ChannelName(std::int16_t id) const
{
    const CDeviceConfig* document = m_telemetry->GetDeviceConfig();
    const ChannelList* dictionary = document != nullptr ? document->GetChannelList() : nullptr;
    return dictionary != nullptr ? dictionary->GetChannelName(id, "Channel Not Found", "") : "Channel Not Found";
}

// Rebuilds the tree from the telemetry object. The group ids, the rows and the header map are
// reset together, because AddChannelItem finds a header through the group's id and the map's raw
// pointers die with clear().
void TFrameTelemetryV2::FillChannelList()
{
    m_telemetry->ResetListIds();
    ListViewChannels->clear();
    m_listGroups.clear();
    for (int group = 0; group < CTelemetry2::kGroupCount; ++group) {
        CTelemetry2::CGroup& channels = m_telemetry->GetGroup(group);
        for (int i = 0; i < channels.GetChannelCount(); ++i)
            AddChannelItem(channels.GetChannel(i), group);
    }
    ListViewChannels->expandAll();
    UpdateButtons();
}

// Adds a row for a channel that already belongs to the group, creating the group's header on first
// use. Groups without channels therefore have no header.
void TFrameTelemetryV2::AddChannelItem(Channel* channel, int groupIndex)
{
    CTelemetry2::CGroup& group = m_telemetry->GetGroup(groupIndex);
    const auto found = m_listGroups.find(group.GetListGroupId());
    QTreeWidgetItem* header = found != m_listGroups.end() ? found->second : nullptr;
    if (header == nullptr) {
        header = new QTreeWidgetItem({QString::fromLatin1(TELEMETRY_GROUP_NAMES[static_cast<std::size_t>(groupIndex)])});
        // Enabled but not selectable, so a selection consists of channel rows only.
        header->setFlags(Qt::ItemIsEnabled);
        header->setData(0, kGroupRole, groupIndex);
        QFont bold = header->font(0);
        bold.setBold(true);
        header->setFont(0, bold);
        // Groups keep their index order in the list.
        int at = 0;
        // Stops at the first header whose group index is not lower. With headers for groups 0 and
        // 2 present, group 1 skips one header and is inserted at 1, between them.
        while (at < ListViewChannels->topLevelItemCount()
               && ListViewChannels->topLevelItem(at)->data(0, kGroupRole).toInt() < groupIndex)
            ++at;
        ListViewChannels->insertTopLevelItem(at, header);
        header->setExpanded(true);
        // Ids come from a running counter rather than the group index, so a header made again
        // after its group was emptied gets a fresh id.
        const int id = m_nextListGroup++;
        m_listGroups[id] = header;
        group.SetListGroupId(id);
    }
    auto* item = new QTreeWidgetItem;
    header->addChild(item);
    // The row holds a bare pointer and owns nothing; it is valid only while the telemetry object
    // keeps the channel, hence the row goes before its channel in RemoveChannels.
    item->setData(0, TListView::DataRole, QVariant::fromValue(reinterpret_cast<quintptr>(channel)));
    // The new row is already counted, so this is the last position of the whole list. With 3 rows
    // in group 0 and 2 in group 1, a row added to group 0 gets 5 although it stands at 3; the
    // callers follow up with UpdateChannelCount, which renumbers.
    channel->SetListIndex(static_cast<std::int32_t>(ChannelItems().size()) - 1);
    SetChannelItem(item, channel);
}

// Fills all columns of a row from its channel. Used for new rows and again for the selected ones
// after a change that kept the groups.
void TFrameTelemetryV2::SetChannelItem(QTreeWidgetItem* item, Channel* channel)
{
    const std::int16_t id = channel->GetChannelId();
    item->setText(0, AnsiToUnicode(ChannelName(id)));
    const int rate = channel->GetRateIndex();
    // The index is checked before it is used on the name table; one outside it leaves the cell
    // blank.
    item->setText(1, rate >= 0 && rate < kLogRateCount
                         ? QString::fromStdString(GetRateText(LOG_RATE_NAMES[static_cast<std::size_t>(rate)], 0))
                         : QString());
    item->setText(2, QString::fromStdString(channel->GetFilterName()));
    item->setText(3, AnsiToUnicode(channel->GetAlias()));
    QString unit;
    // A display unit of -1 means that none is set, and the cell stays empty.
    if (channel->GetDisplayUnit() != -1) {
        try {
            const CDeviceConfig* document = m_telemetry->GetDeviceConfig();
            const ChannelList* dictionary = document != nullptr ? document->GetChannelList() : nullptr;
            if (dictionary != nullptr)
                unit = AnsiToUnicode(TelemetryUnitsText(
                    DisplayUnits(dictionary->GetBaseDisplayUnits(id).GetDataType(), channel->GetDisplayUnit(), 0, 0)));
        } catch (const std::exception&) {
            // A unit that cannot be resolved costs only this cell, not the row or the rest of the
            // list.
            unit.clear();
        }
    }
    item->setText(4, unit);
    // A channel the configuration does not produce shows in red.
    item->setForeground(0, channel->IsConnected() ? QBrush() : QBrush(Qt::red));
}

// Collects the channel rows from top to bottom, headers left out. This is the list's visible
// order, and the position in the result is what UpdateChannelCount stores as the list index.
std::vector<QTreeWidgetItem*> TFrameTelemetryV2::ChannelItems() const
{
    std::vector<QTreeWidgetItem*> items;
    for (int g = 0; g < ListViewChannels->topLevelItemCount(); ++g) {
        QTreeWidgetItem* header = ListViewChannels->topLevelItem(g);
        for (int i = 0; i < header->childCount(); ++i)
            items.push_back(header->child(i));
    }
    return items;
}

std::vector<QTreeWidgetItem*> TFrameTelemetryV2::SelectedChannelItems() const
{
    std::vector<QTreeWidgetItem*> selected;
    for (QTreeWidgetItem* item : ChannelItems()) {
        if (item->isSelected())
            selected.push_back(item);
    }
    return selected;
}

std::vector<Channel*> TFrameTelemetryV2::ListedChannels() const
{
    std::vector<Channel*> channels;
    for (QTreeWidgetItem* item : ChannelItems())
        channels.push_back(ChannelOf(item));
    return channels;
}

// Finds the row by pointer identity, not by channel id, as the same id may be listed more than
// once with different filters. Null if the channel has no row.
QTreeWidgetItem* TFrameTelemetryV2::ItemOf(const Channel* channel) const
{
    for (QTreeWidgetItem* item : ChannelItems()) {
        if (ChannelOf(item) == channel)
            return item;
    }
    return nullptr;
}

// To be called after rows were added, removed or rebuilt. Renumbers across the groups: with 3 rows
// in the first group and 2 in the second, the second group's rows get 3 and 4.
void TFrameTelemetryV2::UpdateChannelCount()
{
    const std::vector<QTreeWidgetItem*> items = ChannelItems();
    for (std::size_t i = 0; i < items.size(); ++i)
        ChannelOf(items[i])->SetListIndex(static_cast<std::int32_t>(i));
    LabelChannelsUsedRealTime->setText(
        QStringLiteral("%1 of %2 channels in use.").arg(items.size()).arg(m_telemetry->GetMaxChannels()));
    UpdateThroughput();
}

// Shows the share of the link that the channels use, as worked out by BuildPackets from the link
// settings Init fetched. A missing link takes precedence over an empty channel list.
void TFrameTelemetryV2::UpdateThroughput()
{
    QPalette palette = LabelThroughput->palette();
    // A link without a bit rate carries nothing: as good as none.
    if (!m_linkConfigured || m_bitRate <= 0) {
        LabelThroughput->setText(QStringLiteral("(No telemetry comms configured)"));
        LabelThroughput->setAutoFillBackground(false);
        return;
    }
    if (m_telemetry->HasChannels()) {
        const double load = m_telemetry->BuildPackets(m_bitRate, m_bitsPerByte, m_streaming);
        LabelThroughput->setText(QString::asprintf(" %.01f%% ", load));
        // The colour follows the unrounded load: above 100 red, from 90 up to and including 100
        // yellow, below that green. So 92.5 is yellow, while 89.96 is displayed as 90.0% and is
        // still green.
        palette.setColor(QPalette::Window, load > 100 ? QColor(255, 0, 0)
                                               : load >= 90 ? QColor(255, 255, 0)
                                                            : QColor(0, 255, 0));
        LabelThroughput->setAutoFillBackground(true);
    } else {
        palette.setColor(QPalette::Window, palette.color(QPalette::Button));
        LabelThroughput->setAutoFillBackground(false);
        LabelThroughput->setText(QStringLiteral("(No telemetry channels configured)"));
    }
    LabelThroughput->setPalette(palette);
}

void TFrameTelemetryV2::UpdateButtons()
{
    const std::size_t selected = SelectedChannelItems().size();
    const bool any = !ChannelItems().empty();
    ButtonChannelProperties->setEnabled(selected > 0);
    ButtonRemoveChannel->setEnabled(selected > 0);
    // With two or more rows selected, only the removal of the selection is offered. Of five rows,
    // none or one selected leaves this button enabled; two selected disable it.
    ButtonRemoveAllChannels->setEnabled(any && selected < 2);
    ButtonSaveAs->setEnabled(any);
}

// Lets the user pick channels and adds them to group 0, which FillChannelList also lists first.
void TFrameTelemetryV2::AddChannels()
{
    CDeviceConfig* document = m_telemetry->GetDeviceConfig();
    if (document == nullptr)
        return;
    IdentSet picked;
    // Limits the picker to the free places: with a maximum of 100 and 97 rows, 3 can be picked.
    // The clamp to 0 below covers a list that is already over the maximum.
    const int room = m_telemetry->GetMaxChannels() - static_cast<int>(ChannelItems().size());
    if (!PickChannels(MessageOwner(), picked, *document, {}, nullptr, {}, std::max(0, room)) || picked.empty())
        return;
    for (const std::int16_t id : picked) {
        // Ids for which no channel is created are skipped, and the rest are still added.
        if (Channel* channel = m_telemetry->CreateChannel(id, 0, -1))
            AddChannelItem(channel, 0);
    }
    ListViewChannels->expandAll();
    UpdateChannelCount();
}

// Removes all rows or the selected ones, after a confirmation that names the channel if there is
// just one selected. The vector is a copy of the row pointers, so deleting rows does not disturb
// the loop.
void TFrameTelemetryV2::RemoveChannels(bool all)
{
    const std::vector<QTreeWidgetItem*> items = all ? ChannelItems() : SelectedChannelItems();
    if (items.empty())
        return;
    QString question;
    if (all)
        question = QStringLiteral("Are you sure you want to remove all channels from the telemetry setup ?");
    else if (items.size() == 1)
        question = QStringLiteral("Are you sure you want to remove the ") + items.front()->text(0)
            + QStringLiteral(" channel from the telemetry setup ?");
    else
        question = QStringLiteral("Are you sure you want to remove the selected channels from the telemetry setup ?");
    // The second button, No, is the default, so a hasty Enter removes nothing.
    if (ShowMessageBox(question, Caption(), MB_YESNO | MB_DEFBUTTON2 | MB_ICONINFORMATION) != IDYES)
        return;
    // Channel and header are read from the row before it is deleted, and the group is fetched
    // before the channel is removed from it, because none of these can be reached that way
    // afterwards.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        QTreeWidgetItem* item = *it;
        Channel* channel = ChannelOf(item);
        QTreeWidgetItem* header = item->parent();
        delete item;
        CTelemetry2::CGroup* group = channel->GetGroup();
        if (group != nullptr) {
            group->RemoveChannel(channel, true);
            // The last channel takes the header with it. The map entry and the group's id go too;
            // otherwise AddChannelItem would find the old id and use a deleted header.
            if (group->GetChannelCount() == 0) {
                m_listGroups.erase(group->GetListGroupId());
                group->SetListGroupId(-1);
                delete header;
            }
        }
    }
    UpdateChannelCount();
    UpdateButtons();
}

void TFrameTelemetryV2::ChangeChannelPropertiesClick()
{
    // The channels are remembered rather than the rows, since a change of groups rebuilds the list
    // and destroys every row.
    std::vector<Channel*> channels;
    for (QTreeWidgetItem* item : SelectedChannelItems())
        channels.push_back(ChannelOf(item));
    if (channels.empty())
        return;
    TFormW5Channel form(MessageOwner(), *m_telemetry, channels);
    if (ExecDialog(form) != QDialog::Accepted)
        return;
    // A channel that changed its group belongs under another header, so the list is rebuilt,
    // sorted as before and the selection restored by looking up each channel's new row.
    if (form.GroupsChanged()) {
        FillChannelList();
        SortList();
        for (Channel* channel : channels) {
            if (QTreeWidgetItem* item = ItemOf(channel)) {
                item->setSelected(true);
                ListViewChannels->scrollToItem(item);
            }
        }
        UpdateChannelCount();
    } else {
        // With the groups unchanged the rows stay where they are and are just filled again; they
        // are not sorted anew, even if the sorted column changed.
        for (QTreeWidgetItem* item : SelectedChannelItems())
            SetChannelItem(item, ChannelOf(item));
    }
    // A changed rate can alter the load without altering the number of rows, so the figure is
    // refreshed here for both branches.
    UpdateThroughput();
}

void TFrameTelemetryV2::ListViewChannelsColumnClick(int column)
{
    // The five columns are also the valid indexes into m_sortDescending.
    if (column < 0 || column >= 5)
        return;
    m_sortColumn = column;
    // Each column keeps its own direction, and a click always flips it. Going from one column to
    // another and back therefore also reverses the first one.
    m_sortDescending[column] = !m_sortDescending[column];
    SortList();
}

// Sorts the rows within each group; headers and group membership stay as they are. It changes the
// view alone, not the order of the channels in the telemetry object.
void TFrameTelemetryV2::SortList()
{
    const int column = m_sortColumn;
    const bool descending = m_sortDescending[column];
    const auto less = [column](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        // Rates are compared by value, because as text "100" would come before "20".
        if (column == 1)
            return CTelemetry2::GetRate(ChannelOf(a)->GetRateIndex()) < CTelemetry2::GetRate(ChannelOf(b)->GetRateIndex());
        return a->text(column).compare(b->text(column), Qt::CaseInsensitive) < 0;
    };
    ListViewChannels->setUpdatesEnabled(false);
    for (int g = 0; g < ListViewChannels->topLevelItemCount(); ++g) {
        QTreeWidgetItem* header = ListViewChannels->topLevelItem(g);
        // The rows are detached for sorting and attached again to the same header, so no row is
        // created or deleted and their channel pointers stay good.
        QList<QTreeWidgetItem*> children = header->takeChildren();
        // Descending swaps the arguments instead of negating the result, since a negated
        // comparison would call equal rows less than each other, which the sort does not allow.
        // Being stable, it leaves equal rows in their previous order.
        std::stable_sort(children.begin(), children.end(),
                         [&](QTreeWidgetItem* a, QTreeWidgetItem* b) { return descending ? less(b, a) : less(a, b); });
        header->addChildren(children);
    }
    ListViewChannels->setUpdatesEnabled(true);
}

void TFrameTelemetryV2::RestoreSortState()
{
    std::int32_t column = 0;
    bool direction = false;
    // The stored column is checked against the five columns before it becomes an index.
    if (m_listState != nullptr && m_listState->GetSort(column, direction) && column >= 0 && column < 5) {
        m_sortColumn = column;
        m_sortDescending[column] = direction;
        SortList();
    }
}

void TFrameTelemetryV2::SaveSortState()
{
    if (m_listState == nullptr)
        return;
    m_listState->SetSort(m_sortColumn, m_sortDescending[m_sortColumn]);
    m_listState->Save();
}

// Sets the enabled states for the current choice and fills or blanks the fields. Blanking leaves
// the kept strings alone, so unticking and ticking the box again brings back the name, passwords
// and key path.
void TFrameTelemetryV2::CheckBoxEnableSecurityClick()
{
    const bool enabled = CheckBoxEnableSecurity->isChecked();
    const bool password = PasswordBTN->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*> {GenerateSaltBTN, PasswordBTN, KeyBTN, EditUserName})
        control->setEnabled(enabled);
    EditPassword->setEnabled(enabled && password);
    EditConfirmPassword->setEnabled(enabled && password);
    for (QWidget* control : std::initializer_list<QWidget*> {KeyFileEDT, CreateKeyBTN, ImportKeyBTN})
        control->setEnabled(enabled && !password);
    if (enabled) {
        EditUserName->setText(AnsiToUnicode(m_name));
        EditPassword->setText(AnsiToUnicode(m_password));
        EditConfirmPassword->setText(AnsiToUnicode(m_confirm));
        KeyFileEDT->setText(AnsiToUnicode(m_keyPath));
    } else {
        for (QLineEdit* edit : {EditUserName, EditPassword, EditConfirmPassword, KeyFileEDT})
            edit->clear();
    }
}

void TFrameTelemetryV2::OnCredentialTypeChanged()
{
    // The button that was clicked decides. In a direct call there is no sender, and the checked
    // state of the password button is used instead.
    const bool password = sender() == PasswordBTN || (sender() == nullptr && PasswordBTN->isChecked());
    EditPassword->setEnabled(password);
    EditConfirmPassword->setEnabled(password);
    for (QWidget* control : std::initializer_list<QWidget*> {KeyFileEDT, CreateKeyBTN, ImportKeyBTN})
        control->setEnabled(!password);
}

void TFrameTelemetryV2::OnKeyFileCreate()
{
    QFileDialog dialog(MessageOwner(), QStringLiteral("Create Telemetry Key File"),
                       NativePathText(GetNamedDirectory(CredentialsDir, true)), kKeyFileFilter);
    dialog.setObjectName(QStringLiteral("CreateKeyFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Appended when the user gives no extension: "team" becomes "team.w5key".
    dialog.setDefaultSuffix(QStringLiteral("w5key"));
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    std::string name = PathFromNativeText(dialog.selectedFiles().front());
    // The path is taken over only once the pair exists; on failure the previous key file stays
    // selected. Nothing reaches the telemetry object before SaveToConfig.
    if (w5enc::CreateKeyFilePair(name, w5enc::kKeyFileKeySize)) {
        m_keyPath = name;
        KeyFileEDT->setText(AnsiToUnicode(name));
    } else {
        ShowMessageBox(QStringLiteral("Error creating public/private key pair."), QStringLiteral("Error"),
                       MB_OK | MB_ICONERROR);
    }
}

void TFrameTelemetryV2::OnKeyFileImport()
{
    QFileDialog dialog(MessageOwner(), QStringLiteral("Import Telemetry Key File"),
                       NativePathText(GetNamedDirectory(CredentialsDir, true)), kKeyFileFilter);
    dialog.setObjectName(QStringLiteral("ImportKeyFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string name = PathFromNativeText(dialog.selectedFiles().front());
    // A file that fails the check leaves the earlier path in place.
    if (w5enc::IsValidKeyFile(name)) {
        m_keyPath = name;
        KeyFileEDT->setText(AnsiToUnicode(name));
    } else {
        ShowMessageBox(QStringLiteral("Error importing key. Key file is corrupted or contains invalid key."),
                       QStringLiteral("Error"), MB_OK | MB_ICONERROR);
    }
}

// Works on the telemetry object at once instead of waiting for Apply, hence the question. Apply
// takes its snapshot later, so a failed apply does not bring the former salt back.
void TFrameTelemetryV2::GenerateSaltBTNClick()
{
    if (ShowMessageBox(QStringLiteral("Are you sure you want to generate a new random salt for use with the current "
                                      "configuration ?\r\n\r\nThis action cannot be undone."),
                       Caption(), MB_YESNO | MB_ICONWARNING)
        == IDYES)
        m_telemetry->BuildSecurityKeys();
}

void TFrameTelemetryV2::LoadSetupFile(const std::string& fileName)
{
    try {
        const std::unique_ptr<std::istream> in = OpenFileForRead(fileName);
        ReadW5SetupFile(*m_telemetry, *in);
    } catch (const Exception& failure) {
        ShowMessageBox(failure.Message(), Caption(), MB_OK | MB_ICONERROR);
        return;
    }
    // Loading may have replaced the channels the rows point at, so the rows are built anew before
    // anything uses them.
    FillChannelList();
    UpdateChannelCount();
}

void TFrameTelemetryV2::SaveSetupFile(const std::string& fileName)
{
    try {
        std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
        if (!out.is_open())
            throw EFileCantWrite(fileName);
        WriteW5SetupFile(*m_telemetry, out);
        // Output is buffered, so a full disk may show only at the flush; without this check such a
        // save would look successful.
        if (!out.flush())
            throw EFileWrite(fileName);
    } catch (const Exception& failure) {
        ShowMessageBox(failure.Message(), Caption(), MB_OK | MB_ICONERROR);
    }
}

void TFrameTelemetryV2::ButtonLoadClick()
{
    CQrnOpenDialog dialog(MessageOwner(), QString::fromLatin1(kW5SetupFileType), QuarnCommsSetupFilesDir,
                          CommsSetupFilesDir, kW5SetupFileExtension);
    if (ExecDialog(dialog) == QDialog::Accepted && !dialog.FileName.empty())
        LoadSetupFile(dialog.FileName);
}

void TFrameTelemetryV2::ButtonSaveAsClick()
{
    CQrnSaveDialog dialog(MessageOwner(), QString::fromLatin1(kW5SetupFileType), QuarnCommsSetupFilesDir,
                          CommsSetupFilesDir, kW5SetupFileExtension);
    if (ExecDialog(dialog) == QDialog::Accepted && !dialog.FileName.empty())
        SaveSetupFile(dialog.FileName);
}

// Always returns false, so that a check can report and fail in a single return statement. The page
// is switched before the focus is set, so that the control is visible when it gets it.
bool TFrameTelemetryV2::FailOnSecurityPage(const QString& text, QWidget* focus)
{
    ShowMessageBox(text, Caption(), MB_OK | MB_ICONINFORMATION);
    PageControl1->setCurrentIndex(kSecurityPage);
    if (focus != nullptr)
        focus->setFocus();
    return false;
}

// With an edit given, checks that delay alone, as on leaving the field. With null, checks both
// delays and then the security fields, stopping at the first failure.
bool TFrameTelemetryV2::Validate(QLineEdit* only)
{
    const DisplayUnits delays = DelayUnits();
    if ((only == nullptr || only == EditInitialiserDelay)
        && !ValidateUnitsShortEdit(EditInitialiserDelay, 0, kHighestRaw, QStringLiteral("initialiser delay"),
                                   MessageOwner(), delays, true, false))
        return false;
    if ((only == nullptr || only == EditTransmitDelay)
        && !ValidateUnitsShortEdit(EditTransmitDelay, 0, kHighestRaw, QStringLiteral("transmit delay"),
                                   MessageOwner(), delays, true, false))
        return false;
    // The security fields depend on one another and are incomplete while being filled in, so they
    // are checked in a full run only, and only with security enabled.
    if (only != nullptr || !CheckBoxEnableSecurity->isChecked())
        return true;
    if (EditUserName->text().isEmpty())
        return FailOnSecurityPage(QStringLiteral("Security name must not be blank."), EditUserName);
    if (PasswordBTN->isChecked()) {
        if (EditPassword->text().isEmpty())
            return FailOnSecurityPage(QStringLiteral("Security password must not be blank."), EditPassword);
        // An untouched password passes, as both fields then show the same placeholder.
        if (EditPassword->text() != EditConfirmPassword->text())
            return FailOnSecurityPage(QStringLiteral("Security passwords do not match."), EditConfirmPassword);
    } else if (KeyFileEDT->text().isEmpty()) {
        return FailOnSecurityPage(QStringLiteral("Key file must be created or imported."), CreateKeyBTN);
    }
    return true;
}

// Returns true when there is a duplicate, so unlike the other checks in Apply, true means stop.
// The same channel may appear twice if the filters differ.
bool TFrameTelemetryV2::CheckDuplicateChannels()
{
    const Channel* duplicate = m_telemetry->FindDuplicateChannel();
    if (duplicate == nullptr)
        return false;
    ShowMessageBox(QStringLiteral("The ") + AnsiToUnicode(ChannelName(duplicate->GetChannelId()))
                       + QStringLiteral(" channel cannot be added to the configuration more than once with the same filter."),
                   Caption(), MB_OK | MB_ICONINFORMATION);
    return true;
}

// True means go on: either there is nothing to warn of, as with an empty channel list, or the user
// accepts the missing distance channel.
bool TFrameTelemetryV2::ConfirmDistanceChannel()
{
    if (!m_telemetry->HasChannels() || !m_telemetry->IsDistanceChannelMissing())
        return true;
    return ShowMessageBox(QStringLiteral("A distance channel is being generated but is not included in the telemetry "
                                         "setup.\r\n\r\nDo want to continue anyway ?"),
                          Caption(), MB_YESNO | MB_ICONWARNING)
        == IDYES;
}

// Writes the channels first, then the settings of the block. It may return false with part of the
// work done; undoing that is left to Apply, so it should be called from there.
bool TFrameTelemetryV2::SaveToConfig()
{
    m_telemetry->SaveToImage();
    return m_telemetry->GetDocument()->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        std::uint8_t* const block = CTelemetry2T<Dev_WFT>::GetW5Area(image);
        const DisplayUnits delays = DelayUnits();
        w5io::WriteInt16(block + layout::kInitDelayOffset,
                         delays.TextToRaw16(UnicodeToAnsi(EditInitialiserDelay->text())));
        w5io::WriteInt16(block + layout::kTransmitDelayOffset,
                         delays.TextToRaw16(UnicodeToAnsi(EditTransmitDelay->text())));
        // The field is cleared in full before the copy, so a shorter text leaves no remains of a
        // longer one. The cut to 79 counts converted bytes, whereas the memo's limit counts
        // characters.
        std::memset(block + layout::kInitTextOffset, 0, layout::kInitTextSize);
        const std::string text = UnicodeToAnsi(MemoInitialiser->toPlainText()).substr(0, kInitTextChars);
        std::memcpy(block + layout::kInitTextOffset, text.data(), text.size());
        // Done ahead of the security branch, and whether or not security is enabled.
        std::memset(block + layout::kKeyOffset, 0, kReservedKeyBytes);
        if (CheckBoxEnableSecurity->isChecked()) {
            m_telemetry->SetSecurityName(UnicodeToAnsi(EditUserName->text()));
            w5io::WriteUInt16(block + layout::kSecurityFlagOffset, layout::kSecurityEnabled);
            // The password digest is replaced only if the user typed a password; otherwise the
            // fields hold the placeholder and the stored digest must stay.
            if (KeyBTN->isChecked() && !m_keyPath.empty())
                m_telemetry->SetKeyFilePath(m_keyPath);
            else if (PasswordBTN->isChecked() && m_passwordEdited) {
                // Uses the kept ANSI text instead of the edit, which eventFilter empties whenever
                // it gets the focus.
                const auto digest = w5enc::Md5OfBytes(m_password.data(), m_password.size());
                m_telemetry->SetPasswordDigest(digest);
            }
            // A record without keys would send the link in the clear.
            const std::uint8_t* record = m_telemetry->GetSecurityRecord().data();
            // One blank part among the three is enough to have the keys built. A record with
            // something in each of them is left as it is here.
            const bool missing = AllZero(m_telemetry->GetSecurityKey(), CTelemetry2::kKeySize)
                || AllZero(m_telemetry->GetSecurityNonce(), CTelemetry2::kNonceSize)
                || AllZero(record + CTelemetry2::kKeyMaterialTextOffset, CTelemetry2::kKeyMaterialTextSize);
            if (missing && !m_telemetry->BuildSecurityKeys()) {
                // No field is to blame, so only the page is opened. The return comes before the
                // modified flag is set.
                FailOnSecurityPage(QStringLiteral("The telemetry security keys could not be built."), nullptr);
                return false;
            }
        } else {
            w5io::WriteUInt16(block + layout::kSecurityFlagOffset, 0);
            // Turning security off also drops the credentials in the telemetry object, not just
            // the flag in the image.
            m_telemetry->ClearSecurity();
        }
        if (m_helper != nullptr)
            m_helper->SetModified(true);
        // The block starts at kAreaOffset, so stepping back by the difference reaches
        // kFirstGenOffset: with offsets of 1000 and 400, say, it would go back 600 bytes. Saving
        // this page thus blanks the first-generation settings.
        std::memset(block - (layout::kAreaOffset - layout::kFirstGenOffset), 0, layout::kFirstGenSize);
        return true;
    });
}

// Runs the checks in order, stopping at the first that objects, so the user sees one message at a
// time and nothing has been written by then.
bool TFrameTelemetryV2::Apply()
{
    if (!Validate() || CheckDuplicateChannels() || !ConfirmDistanceChannel())
        return false;
    CDeviceConfig* document = m_telemetry->GetDeviceConfig();
    ApplySnapshot before;
    // Taken after the checks but before SaveToConfig, whose first step already writes the
    // channels.
    before.Image.assign(document->GetConstImage(), document->GetConstImage() + document->GetImageSize());
    before.Infos = m_telemetry->GetChannelInfos();
    // The record and the version it was read as, kept in a setup of no document.
    const auto security = std::make_unique<CTelemetry2T<Dev_WFT>>(nullptr);
    security->CopySecurityFrom(*m_telemetry);
    if (!SaveToConfig()) {
        // The image, the security data and the channel infos are separate state and each is put
        // back. The controls and the channel list keep the user's edits, so the apply can be tried
        // again.
        document->WriteImage().Write(0, before.Image);
        m_telemetry->CopySecurityFrom(*security);
        m_telemetry->ClearChannelInfo();
        for (const CTelemetry2::CBlobChannelInfo& info : before.Infos)
            m_telemetry->AddChannelInfo(info);
        return false;
    }
    return true;
}

// Handles the password fields and the delays as the focus moves, and passes every event on, so the
// edits still do their own focus handling.
bool TFrameTelemetryV2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditPassword || watched == EditConfirmPassword) {
        auto* edit = static_cast<QLineEdit*>(watched);
        // The field empties so that a new password is typed from scratch. clear() does not raise
        // textEdited, so if nothing is typed, leaving the field shows the kept text again.
        if (event->type() == QEvent::FocusIn)
            edit->clear();
        else if (event->type() == QEvent::FocusOut)
            edit->setText(AnsiToUnicode(KeptText(edit)));
    } else if (event->type() == QEvent::FocusOut && (watched == EditInitialiserDelay || watched == EditTransmitDelay)) {
        // When the focus is moving to Cancel, a bad delay is about to be discarded, and a message
        // would only stand in the way.
        if (m_host == nullptr || !m_host->IsCancelFocused())
            Validate(static_cast<QLineEdit*>(watched));
    }
    return QWidget::eventFilter(watched, event);
}
