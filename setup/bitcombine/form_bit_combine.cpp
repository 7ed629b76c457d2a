/*
 * Runs the list window of the bit combines. The constructor reads the whole block into m_block,
 * and adding, editing, removing and moving change that copy alone until OK writes it to the
 * configuration. The list view is rebuilt from m_block; each row carries its record's index as
 * item data, and the selection is turned back into a record through it. Refilling the list drops
 * the selection without a signal, so the handlers refill first, then reselect where wanted, and
 * update the buttons last.
 */
#include "setup/bitcombine/form_bit_combine.h"

#include "app/channels/dialog_buttons.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "app/controls/list_view_states.h"
#include "channels/dictionary/channel_list.h"
#include "device/device_config.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "setup/bitcombine/bit_combine_detail.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

const QString kStateName = QStringLiteral("Bit Combine");

// Stores the index itself in the pointer, so nothing is allocated or may be dereferenced.
// SelectedRecord casts it back; -1 marks the row that stands for an empty list.
void* ItemData(int index)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(index));
}

// Without a channel list a positive id still reads as not found, while an unset one stays blank.
QString OutputName(const CDeviceConfig* config, std::int16_t id)
{
    const ChannelList* channels = config != nullptr ? config->GetChannelList() : nullptr;
    if (channels == nullptr)
        return id > 0 ? QStringLiteral("Channel Not Found") : QString();
    return QString::fromStdString(channels->GetChannelName(id, "Channel Not Found", ""));
}

} // namespace

TFormBitCombine::TFormBitCombine(CDeviceConfig* config, QWidget* owner)
    : TSetupDialog(owner), m_config(config), m_block(bit_combine::Read(config))
{
    HelpContext = 1003;
    EditConfiguration(m_config);
    KeepRectIn(CListViewFormStates::Instance().GetState(kStateName));
    setObjectName(QStringLiteral("TFormBitCombine"));
    setWindowTitle(QStringLiteral("Bit Combine"));
    setMinimumSize(500, 400);
    m_images = {style()->standardIcon(QStyle::SP_FileIcon)};

    auto* channels = new QGroupBox(QStringLiteral("Channels"), this);
    channels->setObjectName(QStringLiteral("Channels"));
    ListViewBitCombine = new TListView(channels);
    ListViewBitCombine->setObjectName(QStringLiteral("ListViewBitCombine"));
    ListViewBitCombine->setAccessibleName(QStringLiteral("Channels"));
    ListViewBitCombine->setColumnCount(2);
    ListViewBitCombine->setHeaderLabels({QStringLiteral("Number"), QStringLiteral("Output Channel")});
    ListViewBitCombine->setColumnWidth(0, 80);
    ListViewBitCombine->setRootIsDecorated(false);
    ListViewBitCombine->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewBitCombine->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewBitCombine->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewBitCombine->SetSmallImages(&m_images);
    LabelTableSpace = new QLabel(channels);
    LabelTableSpace->setObjectName(QStringLiteral("LabelTableSpace"));
    ButtonAddBitCombine = MakeDialogButton(QStringLiteral("&Add..."), "ButtonAddBitCombine", channels);
    ButtonEditBitCombine = MakeDialogButton(QStringLiteral("&Edit..."), "ButtonEditBitCombine", channels);
    ButtonRemoveBitCombine = MakeDialogButton(QStringLiteral("&Remove"), "ButtonRemoveBitCombine", channels);
    ButtonRemoveAll = MakeDialogButton(QStringLiteral("Remo&ve All"), "ButtonRemoveAll", channels);
    ButtonMoveUp = MakeDialogButton(QString(), "ButtonMoveUp", channels);
    ButtonMoveUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    ButtonMoveDown = MakeDialogButton(QString(), "ButtonMoveDown", channels);
    ButtonMoveDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    auto* listButtons = new QVBoxLayout;
    for (QPushButton* button : {ButtonAddBitCombine, ButtonEditBitCombine, ButtonRemoveBitCombine, ButtonRemoveAll})
        listButtons->addWidget(button);
    listButtons->addStretch();
    listButtons->addWidget(ButtonMoveUp);
    listButtons->addWidget(ButtonMoveDown);
    auto* listArea = new QVBoxLayout;
    listArea->addWidget(LabelTableSpace);
    listArea->addWidget(ListViewBitCombine, 1);
    auto* channelsLayout = new QHBoxLayout(channels);
    channelsLayout->addLayout(listArea, 1);
    channelsLayout->addLayout(listButtons);

    ButtonOK = MakeDialogButton(QStringLiteral("OK"), "ButtonOK", this);
    ButtonOK->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOK, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(channels, 1);
    layout->addLayout(buttons);

    connect(ButtonAddBitCombine, &QPushButton::clicked, this, [this] { ButtonAddBitCombineClick(); });
    connect(ButtonEditBitCombine, &QPushButton::clicked, this, [this] { ButtonEditBitCombineClick(); });
    connect(ListViewBitCombine, &QTreeWidget::itemDoubleClicked, this, [this] { ButtonEditBitCombineClick(); });
    connect(ListViewBitCombine, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateBitCombineButtons(); });
    connect(ButtonRemoveBitCombine, &QPushButton::clicked, this, [this] { ButtonRemoveBitCombineClick(); });
    connect(ButtonRemoveAll, &QPushButton::clicked, this, [this] { ButtonRemoveAllClick(); });
    connect(ButtonMoveUp, &QPushButton::clicked, this, [this] { ButtonMoveUpClick(); });
    connect(ButtonMoveDown, &QPushButton::clicked, this, [this] { ButtonMoveDownClick(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    // Has to come before the first edit: the removals made here and the channel changes of the
    // detail window go into this level.
    if (m_config != nullptr)
        m_config->BeginIdentChanges();
    FillBitCombineList();
    ShowBitCombineSummary();
    UpdateBitCombineButtons();
}

TFormBitCombine::~TFormBitCombine() = default;

// Rebuilds all rows from m_block. Records without an output get no row, so row and record index
// can differ: with outputs in records 0 and 2 only, rows 0 and 1 carry the indices 0 and 2 and
// show the numbers 1 and 3.
void TFormBitCombine::FillBitCombineList()
{
    ListViewBitCombine->setUpdatesEnabled(false);
    {
        // Clearing the list would otherwise signal a selection change and update the buttons from
        // a half-filled list. Callers update them once the fill is done.
        const QSignalBlocker blocker(ListViewBitCombine);
        ListViewClear(ListViewBitCombine);
        if (m_block.Count <= 0) {
            // The index -1 keeps this row from being taken for a record when it is selected or
            // double-clicked.
            ListViewSetCell(ListViewBitCombine, 0, 0, QString(), ItemData(-1));
            ListViewSetCell(ListViewBitCombine, 0, 1, QStringLiteral("No items configured"), nullptr);
        } else {
            for (int i = 0; i < bit_combine::RecordsInUse(m_block); ++i)
                if (m_block.Records[i].Output.ID > 0)
                    AddBitCombineItem(i);
        }
    }
    ListViewBitCombine->setUpdatesEnabled(true);
}

void TFormBitCombine::AddBitCombineItem(int index)
{
    // The item count is the first row past the end, so setting its cells appends a row.
    UpdateBitCombineItem(ListViewItemCount(ListViewBitCombine), index);
}

// Row and index are passed separately because skipped records shift them apart. The shown number
// is one above the index.
void TFormBitCombine::UpdateBitCombineItem(int row, int index)
{
    ListViewSetCell(ListViewBitCombine, row, 0, QString::number(index + 1), ItemData(index));
    ListViewSetCell(ListViewBitCombine, row, 1, OutputName(m_config, m_block.Records[index].Output.ID), nullptr);
    ListViewSetCellImage(ListViewBitCombine, row, 0, 0);
}

void TFormBitCombine::ShowBitCombineSummary()
{
    // For a count of 3 the text reads "3 bit combines configured. 13 available."
    const int count = m_block.Count;
    if (count <= 0)
        LabelTableSpace->setText(QStringLiteral("16 bit combines available."));
    else
        LabelTableSpace->setText(QString::number(count)
                                 + (count == 1 ? QStringLiteral(" bit combine configured. ")
                                               : QStringLiteral(" bit combines configured. "))
                                 + QString::number(bit_combine::kRoom - count) + QStringLiteral(" available."));
}

// A selected placeholder row also yields -1, through its item data. The result is not checked
// against the count, so callers compare it with RecordsInUse.
int TFormBitCombine::SelectedRecord() const
{
    const int row = ListViewSelectedIndex(ListViewBitCombine);
    if (row < 0)
        return -1;
    return static_cast<int>(reinterpret_cast<std::intptr_t>(ListViewItemData(ListViewBitCombine, row)));
}

// Looks for the row by its stored index, not by position. If the record has no row, the selection
// stays as it is.
void TFormBitCombine::SelectRecord(int index, QWidget* keepFocused)
{
    for (int row = 0; row < ListViewItemCount(ListViewBitCombine); ++row)
        if (reinterpret_cast<std::intptr_t>(ListViewItemData(ListViewBitCombine, row)) == index)
            ListViewSelectItem(ListViewBitCombine, ListViewItemAt(ListViewBitCombine, row), keepFocused);
}

// With three records, index 0 can only move down, index 2 only up and index 1 both ways. Without a
// valid selection, only Add and Remove All can be enabled.
void TFormBitCombine::UpdateBitCombineButtons()
{
    const int inUse = bit_combine::RecordsInUse(m_block);
    const int d = m_block.Count > 0 ? SelectedRecord() : -1;
    const bool valid = d >= 0 && d < inUse;
    ButtonAddBitCombine->setEnabled(m_block.Count < bit_combine::kRoom);
    ButtonEditBitCombine->setEnabled(valid);
    ButtonRemoveBitCombine->setEnabled(valid);
    ButtonRemoveAll->setEnabled(m_block.Count > 0);
    ButtonMoveDown->setEnabled(d >= 0 && d < inUse - 1);
    ButtonMoveUp->setEnabled(d > 0 && d < inUse);
}

void TFormBitCombine::ButtonAddBitCombineClick()
{
    // A new record goes to the index equal to the count, so a full block with a count of 16 must
    // stop here; index 16 would lie behind the last record.
    if (m_block.Count < 0 || m_block.Count > bit_combine::kRoom - 1)
        return;
    BIT_COMBINE added;
    std::memset(static_cast<void*>(&added), 0, sizeof added);
    // The detail window works on this local record, so Cancel leaves the block untouched.
    TFormBitCombineDetail detail(&added, m_config, nullptr);
    const bool ok = ExecDialog(detail) == QDialog::Accepted;
    // OK without an output channel hands back a cleared record, which is not added.
    if (ok && added.Output.ID > 0) {
        const bool wasEmpty = m_block.Count == 0;
        const int index = m_block.Count;
        m_block.Records[index] = added;
        ++m_block.Count;
        // The first record needs a full refill to get rid of the "No items configured" row; later
        // ones are appended.
        if (wasEmpty) {
            FillBitCombineList();
        } else {
            AddBitCombineItem(index);
        }
        SelectRecord(index, nullptr);
    }
    // The channel dictionary may have been edited even if the detail window was cancelled, so the
    // names in all rows are read again.
    if (detail.ChannelsChanged)
        FillBitCombineList();
    UpdateBitCombineButtons();
    ShowBitCombineSummary();
}

void TFormBitCombine::ButtonEditBitCombineClick()
{
    // A double click arrives here without regard to the Edit button's state, also on the
    // placeholder row, so the index is checked again.
    const int d = SelectedRecord();
    if (d < 0 || d >= bit_combine::RecordsInUse(m_block))
        return;
    const int row = ListViewSelectedIndex(ListViewBitCombine);
    // The detail window writes straight into the block's record on OK, so afterwards only the
    // row's text has to follow.
    TFormBitCombineDetail detail(&m_block.Records[d], m_config, nullptr);
    if (ExecDialog(detail) == QDialog::Accepted)
        UpdateBitCombineItem(row, d);
    if (detail.ChannelsChanged)
        FillBitCombineList();
    UpdateBitCombineButtons();
}

void TFormBitCombine::ButtonRemoveBitCombineClick()
{
    const int inUse = bit_combine::RecordsInUse(m_block);
    const int d = SelectedRecord();
    if (d < 0 || d >= inUse)
        return;
    const QString question = QStringLiteral("Are you sure you want to remove bit combine %1 ?").arg(d + 1);
    if (ShowMessageBox(question, windowTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES) {
        // Must happen before the shift below, while Records[d] still holds the record being
        // removed.
        if (m_config != nullptr)
            m_config->RemoveIdent(m_block.Records[d].Output.ID);
        // Closes the gap so the used records stay contiguous. Removing index 1 of 4 moves record 2
        // to 1 and record 3 to 2, and slot 3 is zeroed.
        for (int i = d + 1; i < inUse; ++i)
            m_block.Records[i - 1] = m_block.Records[i];
        std::memset(static_cast<void*>(&m_block.Records[inUse - 1]), 0, sizeof(BIT_COMBINE));
        --m_block.Count;
        FillBitCombineList();
    }
    UpdateBitCombineButtons();
    ShowBitCombineSummary();
}

// Exchanges whole records in the block only; the callers refill the list to show it.
void TFormBitCombine::SwapBitCombines(int a, int b)
{
    std::swap(m_block.Records[a], m_block.Records[b]);
}

void TFormBitCombine::ButtonMoveDownClick()
{
    const int d = SelectedRecord();
    // The last used record has no neighbour below; swapping it would bring an unused slot into the
    // list.
    if (d < 0 || d >= bit_combine::RecordsInUse(m_block) - 1)
        return;
    SwapBitCombines(d, d + 1);
    FillBitCombineList();
    // Selecting the record at its new index lets repeated clicks carry the same record further
    // down.
    SelectRecord(d + 1, ButtonMoveDown);
    UpdateBitCombineButtons();
}

void TFormBitCombine::ButtonMoveUpClick()
{
    const int d = SelectedRecord();
    // Index 0 has nothing above it, so it is refused together with -1.
    if (d <= 0 || d >= bit_combine::RecordsInUse(m_block))
        return;
    SwapBitCombines(d, d - 1);
    FillBitCombineList();
    SelectRecord(d - 1, ButtonMoveUp);
    UpdateBitCombineButtons();
}

void TFormBitCombine::ButtonRemoveAllClick()
{
    if (m_block.Count <= 0)
        return;
    // The second button, No, is the default, so a stray Enter removes nothing.
    if (ShowMessageBox(QStringLiteral("Are you sure you want to remove all bit combines ?"), windowTitle(),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
        != IDYES)
        return;
    // Clears the records but not the reserved bytes behind the count, which go back to the image
    // as they were read.
    std::memset(static_cast<void*>(m_block.Records), 0, sizeof m_block.Records);
    m_block.Count = 0;
    FillBitCombineList();
    UpdateBitCombineButtons();
    ShowBitCombineSummary();
}

void TFormBitCombine::ButtonOKClick()
{
    // The one place where the edits reach the image; leaving the window any other way drops
    // m_block with them.
    bit_combine::Write(m_config, m_block);
    accept();
}

void TFormBitCombine::RestoreBitCombineWindow()
{
    PlaceWindow();
}

void TFormBitCombine::SaveBitCombineWindow()
{
    if (RectState() != nullptr)
        RectState()->SaveWindowRect(this);
}

// The result is ignored: the window's place is saved after Cancel as well as after OK.
void TFormBitCombine::FormClose(bool)
{
    SaveBitCombineWindow();
}
