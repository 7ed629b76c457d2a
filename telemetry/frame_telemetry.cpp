/*
 * Edits a fixed-size telemetry record: two channel lists, their timing, an encryption key and an
 * initialiser text. Initialise must come first, as it stores where the record lies; LoadFromRecord
 * then copies the record into m_work and fills the controls. The lists are edited in memory, and
 * each change goes through RefreshList or MoveSelected so that rows, counts and buttons agree.
 * Commit validates the fields, writes them into m_work and only then copies m_work into the
 * document image. Bytes of the record that no control covers pass through m_work unchanged.
 */
#include "telemetry/frame_telemetry.h"

#include "app/channels/channel_assignment.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/files/file_dialogs.h"
#include "app/controls/list_view.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/references/cfg_chan_desc_list.h"
#include "channels/units/display_units.h"
#include "config/document/device_config_helper.h"
#include "config/telemetry/telemetry2.h"
#include "config/telemetry/telemetry_image_io.h"
#include "config/telemetry/w5_layout.h"
#include "device/device_config.h"
#include "foundation/file_exceptions.h"
#include "foundation/file_open.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "telemetry/telemetry_setup_file.h"
#include "telemetry/telemetry_setup_host.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

namespace layout = w5_layout;

// Byte offsets from the start of the record, used by LoadFromRecord and Commit alike; the two must
// agree or a field is read from one place and stored in another.
constexpr std::size_t kTransmitPointOffset = 1028;
constexpr std::size_t kRepeatOffset = 1030;
constexpr std::size_t kKeyOffset = 1112;
constexpr std::size_t kChangeCountOffset = 1114;
constexpr std::size_t kIntervalOffset = 1120;
// One list entry is two 16-bit values, ID at byte 0 and X at byte 2.
constexpr std::size_t kEntrySize = 4;
constexpr std::size_t kInitTextSize = 80;
// One byte less than the field, so that the stored text always ends in a zero byte.
constexpr int kInitTextChars = static_cast<int>(kInitTextSize) - 1;
// The fields are stored as signed 16-bit values, so this is the upper limit for each checked
// number.
constexpr std::int16_t kHighestRaw = 32767;
constexpr double kMaxMessageRate = 100;

const QString kRateLabel = QStringLiteral("Estimated message rate : ");
const QString kNoChannels = QStringLiteral("No channels selected");

DisplayUnits TenthsOfSeconds()
{
    return DisplayUnits(2, 2, -1, 0);
}

DisplayUnits PacketCount()
{
    return DisplayUnits(22, 0, 0, 0);
}

// Skips entries whose ID is zero or negative, so gaps close up: IDs 5, 0, 7 become the list 5, 7.
// X is kept with its ID.
void ReadList(const std::uint8_t* entries, std::vector<CHANX>& list)
{
    list.clear();
    for (int i = 0; i < layout::kFirstGenEntries; ++i) {
        CHANX entry;
        entry.ID = w5io::ReadInt16(entries + i * kEntrySize);
        entry.X = w5io::ReadInt16(entries + i * kEntrySize + 2);
        if (entry.ID > 0)
            list.push_back(entry);
    }
}

// Clears the whole table first, so a list that became shorter leaves no old entries behind it.
// Entries beyond the table's size are not written.
void WriteList(const std::vector<CHANX>& list, std::uint8_t* entries, std::uint8_t* count)
{
    std::memset(entries, 0, layout::kFirstGenEntries * kEntrySize);
    int used = 0;
    for (std::size_t i = 0; i < list.size() && i < static_cast<std::size_t>(layout::kFirstGenEntries); ++i) {
        w5io::WriteInt16(entries + i * kEntrySize, list[i].ID);
        w5io::WriteInt16(entries + i * kEntrySize + 2, list[i].X);
        // The count is the position after the last entry with a positive ID, not the number of
        // such entries: 5, 0, 7 gives 3.
        if (list[i].ID > 0)
            used = static_cast<int>(i) + 1;
    }
    w5io::WriteInt16(count, static_cast<std::int16_t>(used));
}

// Auto-default is switched off so that Enter does not press a list button in place of the dialog's
// default button.
TStdButton* Button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* button = new TStdButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QLineEdit* Edit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaximumWidth(90);
    return edit;
}

// Puts a field and the text behind it into one widget, so that both fit in a single form row; the
// stretch keeps them to the left. A null text adds no label.
QWidget* Row(QWidget* parent, QWidget* field, const char* after)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    if (after != nullptr)
        layout->addWidget(new QLabel(QString::fromLatin1(after), row));
    layout->addStretch();
    return row;
}

} // namespace

// Accepts an id that is not yet in the list. It serves both as the filter of the channel picker
// and as the test in CheckDuplicate.
bool TelemetryChannelSelectFilter::Accept(std::int16_t id, const CHANNEL_LIST_ENTRY&) const
{
    return std::none_of(m_list.begin(), m_list.end(), [id](const CHANX& entry) { return entry.ID == id; });
}

// Builds the three tabs first and connects the shared signals last, because UpdateButtons touches
// the buttons of both lists and the interval edit and needs all of them to exist.
TFrameTelemetry::TFrameTelemetry(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameTelemetry"));
    m_realTime.DuplicateText = "The selected channel is already present in the real time setup.";
    m_endOfLap.DuplicateText = "The channel selected is already present in the end of lap setup.";

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    auto* realTime = new QWidget(PageControl);
    realTime->setObjectName(QStringLiteral("TabSheetRealTime"));
    LabelMessageRate = new QLabel(kRateLabel, realTime);
    LabelMessageRate->setObjectName(QStringLiteral("LabelMessageRate"));
    auto* realTimeLayout = new QVBoxLayout(realTime);
    realTimeLayout->addWidget(LabelMessageRate);
    realTimeLayout->addWidget(BuildListPage(m_realTime, "RealTime", true), 1);
    PageControl->addTab(realTime, QStringLiteral("Real Time"));

    auto* endOfLap = new QWidget(PageControl);
    endOfLap->setObjectName(QStringLiteral("TabSheetEndOfLap"));
    auto* endOfLapLayout = new QVBoxLayout(endOfLap);
    endOfLapLayout->addWidget(BuildListPage(m_endOfLap, "EndOfLap", false), 1);
    endOfLapLayout->addWidget(BuildEndOfLapSettings());
    PageControl->addTab(endOfLap, QStringLiteral("End Of Lap"));

    PageControl->addTab(BuildParameters(), QStringLiteral("Parameters"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl);

    // These three fields are also checked when they lose the focus, see eventFilter; the other
    // fields are checked on Commit.
    for (QLineEdit* edit : {EditInitialiserDelay, EditTransmitDelay, EditEncryption})
        edit->installEventFilter(this);
    for (TListView* view : {m_realTime.View, m_endOfLap.View})
        connect(view, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(CheckBoxEOLTxInterval, &QAbstractButton::clicked, this, [this] { CheckBoxEOLTxIntervalClick(); });
}

// Builds either list page. The suffix makes the object names of the two pages differ, and realTime
// selects which set of click handlers the buttons get; the filled-in page struct is what the
// shared list methods work on.
QWidget* TFrameTelemetry::BuildListPage(ChannelListPage& page, const char* suffix, bool realTime)
{
    const QString tail = QString::fromLatin1(suffix);
    // Created without a parent; the caller's addWidget makes it a child of the tab page, which
    // then owns it.
    auto* group = new QGroupBox(QStringLiteral("Channels"));
    page.View = new TListView(group);
    page.View->setObjectName(QStringLiteral("ListView") + tail);
    page.View->setHeaderLabels({QStringLiteral("Channels")});
    page.View->setRootIsDecorated(false);
    page.View->setSelectionMode(QAbstractItemView::SingleSelection);
    page.View->setSelectionBehavior(QAbstractItemView::SelectRows);
    page.View->setEditTriggers(QAbstractItemView::NoEditTriggers);
    page.View->header()->setStretchLastSection(true);
    page.Used = new QLabel(QStringLiteral("x of y channels in use."), group);
    page.Used->setObjectName(QStringLiteral("LabelChannelsUsed") + tail);
    page.Add = Button(QStringLiteral("&Add..."), QStringLiteral("ButtonAdd") + tail, group);
    page.Remove = Button(QStringLiteral("R&emove..."), QStringLiteral("ButtonRemove") + tail, group);
    page.RemoveAll = Button(QStringLiteral("Re&move All"), QStringLiteral("ButtonRemoveAll") + tail, group);
    page.Load = Button(QStringLiteral("&Load..."), QStringLiteral("ButtonLoad") + tail, group);
    page.SaveAs = Button(QStringLiteral("&Save As..."), QStringLiteral("ButtonSaveAs") + tail, group);
    page.MoveUp = Button(QStringLiteral("\u25B2"), QStringLiteral("Button") + tail + QStringLiteral("MoveUp"), group);
    page.MoveDown =
        Button(QStringLiteral("\u25BC"), QStringLiteral("Button") + tail + QStringLiteral("MoveDown"), group);

    auto* buttons = new QVBoxLayout;
    for (TStdButton* button : {page.Add, page.Remove, page.RemoveAll, page.Load, page.SaveAs})
        buttons->addWidget(button);
    auto* moves = new QHBoxLayout;
    moves->addWidget(page.MoveUp);
    moves->addWidget(page.MoveDown);
    buttons->addLayout(moves);
    buttons->addStretch();
    auto* grid = new QHBoxLayout;
    grid->addWidget(page.View, 1);
    grid->addLayout(buttons);
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(grid, 1);
    layout->addWidget(page.Used);

    if (realTime) {
        connect(page.Add, &QPushButton::clicked, this, [this] { ButtonAddRealTimeClick(); });
        connect(page.Remove, &QPushButton::clicked, this, [this] { ButtonRemoveRealTimeClick(); });
        connect(page.RemoveAll, &QPushButton::clicked, this, [this] { ButtonRemoveAllRealTimeClick(); });
        connect(page.Load, &QPushButton::clicked, this, [this] { ButtonLoadRealTimeClick(); });
        connect(page.SaveAs, &QPushButton::clicked, this, [this] { ButtonSaveAsRealTimeClick(); });
        connect(page.MoveUp, &QPushButton::clicked, this, [this] { ButtonRealTimeMoveUpClick(); });
        connect(page.MoveDown, &QPushButton::clicked, this, [this] { ButtonRealTimeMoveDownClick(); });
    } else {
        connect(page.Add, &QPushButton::clicked, this, [this] { ButtonAddEndOfLapClick(); });
        connect(page.Remove, &QPushButton::clicked, this, [this] { ButtonRemoveEndOfLapClick(); });
        connect(page.RemoveAll, &QPushButton::clicked, this, [this] { ButtonRemoveAllEndOfLapClick(); });
        connect(page.Load, &QPushButton::clicked, this, [this] { ButtonLoadEndOfLapClick(); });
        connect(page.SaveAs, &QPushButton::clicked, this, [this] { ButtonSaveAsEndOfLapClick(); });
        connect(page.MoveUp, &QPushButton::clicked, this, [this] { ButtonEndOfLapMoveUpClick(); });
        connect(page.MoveDown, &QPushButton::clicked, this, [this] { ButtonEndOfLapMoveDownClick(); });
    }
    return group;
}

QWidget* TFrameTelemetry::BuildEndOfLapSettings()
{
    auto* group = new QGroupBox(QStringLiteral("Configuration"));
    EditTransmitPoint = Edit("EditTransmitPoint", group);
    EditRepeat = Edit("EditRepeat", group);
    CheckBoxEOLTxInterval = new QCheckBox(QStringLiteral("Transmit intermediate End &Of Lap packets"), group);
    CheckBoxEOLTxInterval->setObjectName(QStringLiteral("CheckBoxEOLTxInterval"));
    EditEOLTxInterval = Edit("EditEOLTxInterval", group);
    auto* layout = new QFormLayout(group);
    layout->addRow(QStringLiteral("&Transmit Point :"), Row(group, EditTransmitPoint, "seconds past beacon"));
    layout->addRow(QStringLiteral("T&ransmit :"), Row(group, EditRepeat, "times"));
    layout->addRow(CheckBoxEOLTxInterval);
    layout->addRow(QStringLiteral("Inter&val :"), Row(group, EditEOLTxInterval, "(number of packets)"));
    return group;
}

QWidget* TFrameTelemetry::BuildParameters()
{
    auto* page = new QWidget(PageControl);
    page->setObjectName(QStringLiteral("TabSheetParameters"));
    auto* group = new QGroupBox(QStringLiteral("Telemetry Parameters"), page);
    EditInitialiserDelay = Edit("EditInitialiserDelay", group);
    EditTransmitDelay = Edit("EditTransmitDelay", group);
    EditEncryption = Edit("EditEncryption", group);
    MemoInitialiser = new QPlainTextEdit(group);
    MemoInitialiser->setObjectName(QStringLiteral("MemoInitialiser"));
    // Always shown, so the width of the text does not change while typing.
    MemoInitialiser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoInitialiser->setMaximumHeight(80);
    // The record holds 79 characters of the text.
    connect(MemoInitialiser, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText emits textChanged again, but the shortened text passes the test on that
        // second call, so the recursion ends there. A paste of 100 characters keeps the first 79.
        const QString text = MemoInitialiser->toPlainText();
        if (text.size() > kInitTextChars)
            MemoInitialiser->setPlainText(text.left(kInitTextChars));
    });
    auto* layout = new QFormLayout(group);
    layout->addRow(QStringLiteral("I&nitialiser Delay :"), Row(group, EditInitialiserDelay, "seconds after reset."));
    layout->addRow(QStringLiteral("&Transmit Delay :"),
                   Row(group, EditTransmitDelay, "seconds after initialiser sent."));
    layout->addRow(QStringLiteral("&Encryption Key :"), Row(group, EditEncryption, nullptr));
    layout->addRow(QStringLiteral("&Initialiser :"), MemoInitialiser);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(group);
    pageLayout->addStretch();
    return page;
}

// Only remembers the record and asks for the link settings; the controls stay empty until
// LoadFromRecord. The record is not copied, so the pointer has to stay valid as long as the frame
// uses it.
void TFrameTelemetry::Initialise(const std::uint8_t* record, CTelemetry2& telemetry, ITelemetrySetupHost* host)
{
    m_record = record;
    m_document = telemetry.GetDeviceConfig();
    m_host = host;
    try {
        m_linkConfigured = telemetry.GetLinkSettings(m_bitRate, m_bitsPerByte, m_streaming);
    } catch (const Exception&) {
        // Without the comms device types no link can be told: shown as none.
        m_linkConfigured = false;
    }
    PageControl->setCurrentIndex(0);
}

// Starts again from the record each time, so edits that were not committed are dropped when the
// frame is shown anew.
void TFrameTelemetry::LoadFromRecord()
{
    m_work.assign(m_record, m_record + layout::kFirstGenSize);
    const std::uint8_t* work = m_work.data();
    MemoInitialiser->setPlainText(AnsiToUnicode(FixedFieldText(
        reinterpret_cast<const char*>(work + layout::kFirstGenInitTextOffset), static_cast<std::size_t>(kInitTextChars))));
    // Both lists are read before either is shown, as RefreshList updates the counts and buttons of
    // the two pages together.
    ReadList(work + layout::kFirstGenRealTimeOffset, m_realTime.Entries);
    ReadList(work + layout::kFirstGenEndOfLapOffset, m_endOfLap.Entries);
    RefreshList(m_realTime);
    RefreshList(m_endOfLap);

    // Four upper-case hex digits with leading zeros: 26 shows as 001A. ValidateEncryptionKey
    // produces the same form.
    EditEncryption->setText(QStringLiteral("%1").arg(w5io::ReadUInt16(work + kKeyOffset), 4, 16, QLatin1Char('0')).toUpper());
    const DisplayUnits time = TenthsOfSeconds();
    EditTransmitPoint->setText(AnsiToUnicode(time.Raw16ToText(w5io::ReadInt16(work + kTransmitPointOffset), false)));
    EditInitialiserDelay->setText(
        AnsiToUnicode(time.Raw16ToText(w5io::ReadInt16(work + layout::kFirstGenInitDelayOffset), false)));
    EditTransmitDelay->setText(
        AnsiToUnicode(time.Raw16ToText(w5io::ReadInt16(work + layout::kFirstGenTransmitDelayOffset), false)));
    EditRepeat->setText(QString::number(w5io::ReadInt16(work + kRepeatOffset)));
    const std::int16_t interval = w5io::ReadInt16(work + kIntervalOffset);
    // An interval of 0 in the record means "off". setChecked does not emit clicked, so
    // CheckBoxEOLTxIntervalClick does not run here and the text is set separately.
    CheckBoxEOLTxInterval->setChecked(interval != 0);
    EditEOLTxInterval->setText(interval != 0 ? AnsiToUnicode(PacketCount().Raw16ToText(interval, false)) : QString());
    // Run again at the end because the check box state, set after the lists were refreshed,
    // decides whether the interval edit is enabled.
    UpdateButtons();
}

// Without a dictionary a positive id gives "Channel Not Found" and any other id an empty name.
std::string TFrameTelemetry::ChannelName(std::int16_t id) const
{
    const ChannelList* dictionary = m_document != nullptr ? m_document->GetChannelList() : nullptr;
    if (dictionary != nullptr)
        return dictionary->GetChannelName(id, "Channel Not Found", "");
    return id > 0 ? "Channel Not Found" : "";
}

// Writes name and colour of one existing row. The row must be valid in both the view and the
// entries, which share their numbering.
void TFrameTelemetry::SetListRow(ChannelListPage& page, int row)
{
    QTreeWidgetItem* item = page.View->topLevelItem(row);
    const std::int16_t id = page.Entries[static_cast<std::size_t>(row)].ID;
    item->setText(0, AnsiToUnicode(ChannelName(id)));
    CDeviceConfigHelper* helper = m_document != nullptr ? m_document->GetHelper() : nullptr;
    // A channel the configuration does not produce shows in red.
    const bool missing = helper != nullptr && !helper->IsChannelAvailable(id);
    // The default brush resets the colour, which matters because rows are reused: a row that was
    // red for one channel must not stay red for the next.
    item->setForeground(0, missing ? QBrush(Qt::red) : QBrush());
}

// Brings the view in line with the entries while keeping the selected position. Existing rows are
// reused and only the difference is added or deleted; an empty list gets one placeholder row
// instead.
void TFrameTelemetry::RefreshList(ChannelListPage& page)
{
    QTreeWidget& view = *page.View;
    view.setUpdatesEnabled(false);
    const int count = static_cast<int>(page.Entries.size());
    if (count > 0) {
        QTreeWidgetItem* current = view.selectedItems().isEmpty() ? nullptr : view.selectedItems().front();
        // Read before any row is removed. With nothing selected, or only the placeholder, the
        // first row becomes the selected one.
        int selected = current != nullptr ? view.indexOfTopLevelItem(current) : 0;
        // The placeholder has to go and not be reused, since its item would keep the mark in
        // DataRole and a real channel would be taken for a placeholder on a later refresh.
        if (view.topLevelItemCount() == 1 && view.topLevelItem(0)->data(0, TListView::DataRole).toBool())
            view.clear();
        while (view.topLevelItemCount() < count)
            view.addTopLevelItem(new QTreeWidgetItem);
        while (view.topLevelItemCount() > count)
            delete view.takeTopLevelItem(view.topLevelItemCount() - 1);
        // Each row asks whether the configuration generates its channel.
        CCfgChanDescList::CLookupBatch lookups(m_document != nullptr ? m_document->GetChanDescList() : nullptr);
        for (int row = 0; row < count; ++row)
            SetListRow(page, row);
        // Deleting the last of five channels leaves the selected index at 4, which is limited to
        // 3, the new last row.
        selected = std::clamp(selected, 0, count - 1);
        view.clearSelection();
        view.topLevelItem(selected)->setSelected(true);
        view.setCurrentItem(view.topLevelItem(selected));
    } else {
        view.clear();
        auto* placeholder = new QTreeWidgetItem({kNoChannels});
        // This mark is how the next refresh tells the placeholder from a single real channel.
        placeholder->setData(0, TListView::DataRole, true);
        view.addTopLevelItem(placeholder);
        view.clearSelection();
    }
    view.setUpdatesEnabled(true);
    UpdateCounts();
    UpdateMessageRate();
    // The selection changes above have already triggered this through the signal, perhaps with
    // rows only half updated; the call here settles the final state.
    UpdateButtons();
}

void TFrameTelemetry::UpdateCounts()
{
    for (ChannelListPage* page : {&m_realTime, &m_endOfLap})
        page->Used->setText(QStringLiteral("%1 of %2 channels in use.").arg(page->Entries.size()).arg(kMaxChannels));
}

// Estimates the packets per second of the real time list from the link settings. It depends on the
// number of entries only, not on which channels they are.
void TFrameTelemetry::UpdateMessageRate()
{
    const int n = static_cast<int>(m_realTime.Entries.size());
    if (!m_linkConfigured || n == 0) {
        LabelMessageRate->setText(kRateLabel + QStringLiteral("(No telemetry comms configured)"));
        return;
    }
    // Keeps the division below from running on a zero bit rate; the negated comparison also
    // catches a NaN.
    if (m_bitRate == 0 || !(m_bitsPerByte > 0)) {
        LabelMessageRate->clear();
        return;
    }
    // Two bytes per channel plus 14 more per packet. Ten channels at 10 bits per byte and 19200
    // bits per second take 10 * 34 / 19200 = 0.0177 s.
    double seconds = m_bitsPerByte * (2.0 * n + 14) / static_cast<double>(static_cast<std::uint32_t>(m_bitRate));
    // Without streaming the time moves up to the next multiple of 10 ms: 0.0177 s becomes 0.02 s
    // and shows 50.0 packets/second, where streaming would show 56.5.
    if (!m_streaming)
        seconds = seconds + 0.01 - std::fmod(seconds, 0.01);
    // Times of 1 ms or less show no estimate. Above that the display stops at 100, so 0.002 s
    // gives 100.0 and not 500.
    if (seconds > 0.001)
        LabelMessageRate->setText(
            kRateLabel + QString::asprintf("%.1f packets/second", std::min(1.0 / seconds, kMaxMessageRate)));
    else
        LabelMessageRate->clear();
}

// Sets the buttons of both pages from the number of entries and the selected row, so it can be
// called after a change to either list.
void TFrameTelemetry::UpdateButtons()
{
    for (ChannelListPage* page : {&m_realTime, &m_endOfLap}) {
        const int n = static_cast<int>(page->Entries.size());
        const QList<QTreeWidgetItem*> selected = page->View->selectedItems();
        // The placeholder is a row in the view but not an entry, so with no entries the row is -1
        // whatever is selected, and both move buttons are off.
        const int row = n > 0 && !selected.isEmpty() ? page->View->indexOfTopLevelItem(selected.front()) : -1;
        page->View->setEnabled(n > 0);
        page->Add->setEnabled(n < kMaxChannels);
        page->Remove->setEnabled(n > 0);
        page->RemoveAll->setEnabled(n > 0);
        page->SaveAs->setEnabled(n > 0);
        page->Load->setEnabled(true);
        page->MoveUp->setEnabled(row > 0);
        // With three channels, row 0 can only move down, row 2 only up and row 1 both ways.
        page->MoveDown->setEnabled(row >= 0 && row < n - 1);
    }
    EditEOLTxInterval->setEnabled(CheckBoxEOLTxInterval->isChecked());
}

// Messages belong to the host's window when there is a host, otherwise to the window the frame
// sits in; Caption takes its title from the same one.
QWidget* TFrameTelemetry::MessageOwner() const
{
    return m_host != nullptr ? m_host->HostWindow() : window();
}

QString TFrameTelemetry::Caption() const
{
    return MessageOwner()->windowTitle();
}

// True means that the id may be added, not that it is a duplicate. An id of zero or less is
// refused without a message, a duplicate with the text of its page.
bool TFrameTelemetry::CheckDuplicate(const ChannelListPage& page, std::int16_t id)
{
    if (id <= 0)
        return false;
    if (!TelemetryChannelSelectFilter(page.Entries).Accept(id, CHANNEL_LIST_ENTRY {})) {
        ShowMessageBox(QString::fromLatin1(page.DuplicateText), Caption(), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return true;
}

bool TFrameTelemetry::CheckRealTimeDuplicate(std::int16_t id)
{
    return CheckDuplicate(m_realTime, id);
}

bool TFrameTelemetry::CheckEndOfLapDuplicate(std::int16_t id)
{
    return CheckDuplicate(m_endOfLap, id);
}

// Lets the user pick several channels at once and appends them. Channels already in the list are
// filtered out, and the picker is told how many places are left.
void TFrameTelemetry::AddChannels(ChannelListPage& page)
{
    if (m_document == nullptr)
        return;
    const TelemetryChannelSelectFilter filter(page.Entries);
    IdentSet picked;
    bool edited = false;
    const bool ok = PickChannels(
        MessageOwner(), picked, *m_document, {}, &filter,
        [this, &page](std::int16_t id, std::int32_t) { return CheckDuplicate(page, id); },
        kMaxChannels - static_cast<std::int32_t>(page.Entries.size()), &edited);
    if (ok) {
        // The set holds the ids in ascending order.
        for (const std::int16_t id : picked) {
            // Checked again for each id, so the list cannot grow past the limit however many ids
            // come back.
            if (static_cast<int>(page.Entries.size()) < kMaxChannels)
                page.Entries.push_back(CHANX {id, 0});
        }
        RefreshList(page);
    }
    // Done even if the picker was cancelled: the edited flag is separate from the result, and both
    // lists may show names or colours that are now out of date.
    if (edited) {
        RefreshList(m_realTime);
        RefreshList(m_endOfLap);
    }
}

void TFrameTelemetry::RemoveSelected(ChannelListPage& page)
{
    const QList<QTreeWidgetItem*> selected = page.View->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = page.View->indexOfTopLevelItem(selected.front());
    // Guards against the placeholder row, which has no entry behind it.
    if (row < 0 || row >= static_cast<int>(page.Entries.size()))
        return;
    if (!ConfirmWarning("Are you sure you want to remove the assigned channel ?"))
        return;
    // Erasing moves the later entries up by one, and RefreshList rewrites the rows to match,
    // selecting the channel that took the place of the removed one.
    page.Entries.erase(page.Entries.begin() + row);
    RefreshList(page);
}

// Empties the list without asking, unlike RemoveSelected. The record itself changes only on
// Commit.
void TFrameTelemetry::RemoveAll(ChannelListPage& page)
{
    page.Entries.clear();
    RefreshList(page);
}

// Swaps the selected entry with its neighbour; step is -1 for up and +1 for down in terms of the
// row number.
void TFrameTelemetry::MoveSelected(ChannelListPage& page, int step)
{
    const QList<QTreeWidgetItem*> selected = page.View->selectedItems();
    if (selected.isEmpty())
        return;
    const int from = page.View->indexOfTopLevelItem(selected.front());
    const int to = from + step;
    const int count = static_cast<int>(page.Entries.size());
    // The checks on both ends make a move beyond the list do nothing, and also keep the casts
    // below from turning a negative row into a huge index.
    if (from < 0 || to < 0 || from >= count || to >= count)
        return;
    std::swap(page.Entries[static_cast<std::size_t>(from)], page.Entries[static_cast<std::size_t>(to)]);
    // Only the two swapped rows are rewritten, as the number of channels, and with it the counts
    // and the message rate, stays the same.
    SetListRow(page, from);
    SetListRow(page, to);
    page.View->clearSelection();
    // The selection follows the channel, so repeated clicks carry the same one further.
    page.View->topLevelItem(to)->setSelected(true);
    page.View->setCurrentItem(page.View->topLevelItem(to));
    UpdateButtons();
}

void TFrameTelemetry::LoadListFromFile(ChannelListPage& page, const std::string& fileName)
{
    // Read into a separate list, so a file that fails halfway or holds too many channels leaves
    // the present list as it was.
    std::vector<CHANX> read;
    try {
        const std::unique_ptr<std::istream> in = OpenFileForRead(fileName);
        ReadTelemetrySetupFile(read, *in);
    } catch (const Exception& failure) {
        ShowMessageBox(failure.Message(), Caption(), MB_OK | MB_ICONERROR);
        return;
    }
    // A file that is too long is refused as a whole and not cut off at the limit.
    if (read.size() > static_cast<std::size_t>(kMaxChannels)) {
        ShowMessageBox(QStringLiteral("The selected file contains too many channels for telemetry."), Caption(),
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    page.Entries = std::move(read);
    RefreshList(page);
}

// Asks for the file name only; the reading is done by LoadListFromFile. A cancelled dialog or an
// empty name changes nothing.
void TFrameTelemetry::LoadList(ChannelListPage& page)
{
    CQrnOpenDialog dialog(MessageOwner(), QString::fromStdString(TelemetrySetupFileType()), QuarnCommsSetupFilesDir,
                          CommsSetupFilesDir, TelemetrySetupFileExtension());
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.FileName.empty())
        return;
    LoadListFromFile(page, dialog.FileName);
}

// Saves the entries as they are in the frame now, including changes not yet committed to the
// record.
void TFrameTelemetry::SaveListAs(ChannelListPage& page)
{
    CQrnSaveDialog dialog(MessageOwner(), QString::fromStdString(TelemetrySetupFileType()), QuarnCommsSetupFilesDir,
                          CommsSetupFilesDir, TelemetrySetupFileExtension());
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.FileName.empty())
        return;
    try {
        std::ofstream out(dialog.FileName, std::ios::binary | std::ios::trunc);
        if (!out.is_open())
            throw EFileCantWrite(dialog.FileName);
        WriteTelemetrySetupFile(page.Entries, out);
        // Writes are buffered, so an error may appear only here. The destructor of the stream
        // would swallow it, hence the explicit flush inside the try block.
        if (!out.flush())
            throw EFileWrite(dialog.FileName);
    } catch (const Exception& failure) {
        ShowMessageBox(failure.Message(), Caption(), MB_OK | MB_ICONERROR);
    }
}

void TFrameTelemetry::CheckBoxEOLTxIntervalClick()
{
    // Ticking the box brings back the interval held in m_work, replacing any text left in the
    // edit. Unticking keeps the text and only disables the edit.
    if (CheckBoxEOLTxInterval->isChecked())
        EditEOLTxInterval->setText(
            AnsiToUnicode(PacketCount().Raw16ToText(w5io::ReadInt16(m_work.data() + kIntervalOffset), false)));
    UpdateButtons();
}

// Accepts up to four hex digits after trimming and writes them back in the normal form: "1f"
// becomes 001F and an empty field 0000. Commit relies on this and converts the text without a
// further check.
bool TFrameTelemetry::ValidateEncryptionKey()
{
    const QString text = EditEncryption->text().trimmed();
    bool ok = true;
    const unsigned value = text.isEmpty() ? 0u : text.toUInt(&ok, 16);
    // Qt takes a leading "0x" as hex; the key field does not.
    if (!ok || value > 0xFFFFu || text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        ShowMessageBox(InvalidEntryText(QStringLiteral("encryption key"), EditEncryption->text()), Caption(),
                       MB_OK | MB_ICONINFORMATION);
        // Brings the Parameters tab, the third one, to the front first, as the field cannot take
        // the focus while its page is hidden.
        PageControl->setCurrentIndex(2);
        EditEncryption->selectAll();
        EditEncryption->setFocus();
        return false;
    }
    EditEncryption->setText(QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper());
    return true;
}

// Checks all fields when called without an argument, as Commit does, or just the given one when it
// loses the focus. Stops at the first field that fails, so the user gets one message at a time.
bool TFrameTelemetry::Validate(QLineEdit* only)
{
    const DisplayUnits time = TenthsOfSeconds();
    const struct {
        QLineEdit* edit;
        const char* field;
    } delays[] = {{EditTransmitPoint, "transmit point"},
                  {EditInitialiserDelay, "initialiser delay"},
                  {EditTransmitDelay, "transmit delay"}};
    for (const auto& delay : delays) {
        if ((only == nullptr || only == delay.edit)
            && !ValidateUnitsShortEdit(delay.edit, 0, kHighestRaw, QString::fromLatin1(delay.field), MessageOwner(),
                                       time, true, false))
            return false;
    }
    // This field is not watched by the event filter, so in practice it is checked on Commit.
    if ((only == nullptr || only == EditRepeat)
        && !ValidateIntegerEdit(EditRepeat, 0, kHighestRaw, QStringLiteral("repeat"), MessageOwner(), true))
        return false;
    // Read as a number on commit, so checked like the others while it counts.
    if (only == nullptr && CheckBoxEOLTxInterval->isChecked()
        && !ValidateUnitsShortEdit(EditEOLTxInterval, 0, kHighestRaw, QStringLiteral("end of lap interval"),
                                   MessageOwner(), PacketCount(), true, false))
        return false;
    if ((only == nullptr || only == EditEncryption) && !ValidateEncryptionKey())
        return false;
    return true;
}

// Returns false only if a field is invalid, in which case neither m_work nor the document has been
// changed. The order below matters: fields first, then the comparison, then the marker, then the
// image.
bool TFrameTelemetry::Commit()
{
    if (!Validate())
        return false;
    std::uint8_t* work = m_work.data();
    const DisplayUnits time = TenthsOfSeconds();
    // An unticked box is stored as interval 0, which LoadFromRecord reads back as "off". A ticked
    // box with interval 0 therefore comes back unticked.
    const std::int16_t interval = CheckBoxEOLTxInterval->isChecked()
        ? PacketCount().TextToRaw16(UnicodeToAnsi(EditEOLTxInterval->text()))
        : std::int16_t {0};
    w5io::WriteInt16(work + kIntervalOffset, interval);
    w5io::WriteInt16(work + layout::kFirstGenInitDelayOffset,
                     time.TextToRaw16(UnicodeToAnsi(EditInitialiserDelay->text())));
    w5io::WriteInt16(work + layout::kFirstGenTransmitDelayOffset,
                     time.TextToRaw16(UnicodeToAnsi(EditTransmitDelay->text())));
    w5io::WriteInt16(work + kTransmitPointOffset, time.TextToRaw16(UnicodeToAnsi(EditTransmitPoint->text())));
    // Validate has just rewritten the text as four hex digits, so it fits into 16 bits and needs
    // no error check.
    w5io::WriteUInt16(work + kKeyOffset, static_cast<std::uint16_t>(EditEncryption->text().toUInt(nullptr, 16)));
    w5io::WriteInt16(work + kRepeatOffset, static_cast<std::int16_t>(EditRepeat->text().trimmed().toInt()));
    WriteList(m_realTime.Entries, work + layout::kFirstGenRealTimeOffset, work + layout::kFirstGenRealTimeCountOffset);
    WriteList(m_endOfLap.Entries, work + layout::kFirstGenEndOfLapOffset, work + layout::kFirstGenEndOfLapCountOffset);
    // Clearing all 80 bytes and copying at most 79 leaves a zero at the end and no remains of a
    // longer old text.
    std::memset(work + layout::kFirstGenInitTextOffset, 0, kInitTextSize);
    // Cut again after the conversion, because the limit in the editor counts characters while the
    // record counts bytes, and a character may take more than one.
    const std::string text = UnicodeToAnsi(MemoInitialiser->toPlainText()).substr(0, kInitTextChars);
    std::memcpy(work + layout::kFirstGenInitTextOffset, text.data(), text.size());
    // The counter goes up by one when any byte differs from the stored record, and wraps from
    // 65535 to 0. A commit without changes leaves it alone.
    if (std::memcmp(work, m_record, layout::kFirstGenSize) != 0)
        w5io::WriteUInt16(work + kChangeCountOffset,
                          static_cast<std::uint16_t>(w5io::ReadUInt16(work + kChangeCountOffset) + 1));
    // Set after the comparison, so a record that merely gains the marker does not count as
    // changed. The dialog takes any value other than 0 here as first-generation telemetry when it
    // opens.
    w5io::WriteInt16(work + layout::kFirstGenMarkerOffset, 1);
    if (m_document == nullptr)
        return true;
    // The same place in the document's image, written through a handle.
    CImageWriteHandle image = m_document->WriteImage();
    // The distance from the start of the image turns the record pointer into the offset that the
    // write handle expects.
    const auto at = static_cast<std::int32_t>(m_record - m_document->GetConstImage());
    image.Write(at, std::span<const std::uint8_t>(work, layout::kFirstGenSize));
    // The W5 area follows the record in the image.
    image.Fill(at + (layout::kAreaOffset - layout::kFirstGenOffset), layout::kAreaSize, 0);
    return true;
}

// Watches three parameter fields and checks each one as it loses the focus. The result of the
// check is not used: the message is shown, and the focus change goes ahead.
bool TFrameTelemetry::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut
        && (watched == EditInitialiserDelay || watched == EditTransmitDelay || watched == EditEncryption)) {
        // Qt has already moved the focus when this event arrives, so the host can tell whether it
        // went to Cancel. An invalid field must not bring up a message when the user is about to
        // discard it.
        if (m_host == nullptr || !m_host->IsCancelFocused())
            Validate(static_cast<QLineEdit*>(watched));
    }
    return QWidget::eventFilter(watched, event);
}
