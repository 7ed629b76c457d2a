/*
 * Edits the list of constant channels of a configuration. The entries are copied from the image
 * into m_entries when the window opens, changed there by the buttons, and written back by OK. The
 * grid mirrors the list one row lower, as row 0 holds the headings: entry i stands in row i + 1.
 * The handlers change the list, then the grid, then call UpdateButtons themselves, because a
 * refill blocks the grid's signals. OK also has the channel count checked and puts the whole image
 * back when that refuses.
 */
#include "online/simulate/form_remote_control.h"

#include "app/channels/dialog_buttons.h"
#include "app/controls/list_view_states.h"
#include "app/controls/string_grid_owner_draw.h"
#include "app/dialogs/dialog_seam.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "config/tree/function_sections.h"
#include "foundation/form_placement.h"
#include "foundation/grid_helpers.h"
#include "foundation/prompt.h"
#include "online/simulate/form_remote_control_detail.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString kStateName = QStringLiteral("Constants");

} // namespace

// m_config is null when config is null or of another type. The window then opens with an empty
// list, and OK closes it as a rejection.
TFormRemoteControl::TFormRemoteControl(CDeviceConfig* config, QWidget* owner)
    : TSetupDialog(owner), m_config(dynamic_cast<CDeviceConfigT<Dev_WFT>*>(config))
{
    HelpContext = 1014;
    EditConfiguration(m_config);
    KeepRectIn(CListViewFormStates::Instance().GetState(kStateName));
    setObjectName(QStringLiteral("TFormRemoteControl"));
    setWindowTitle(QStringLiteral("Constants Setup"));
    if (m_config != nullptr)
        m_entries = ReadConstantEntries(m_config->GetConstImage());

    auto* group = new QGroupBox(QStringLiteral("Constants"), this);
    group->setObjectName(QStringLiteral("Constants"));
    StringGridChannels = new TStringGridOwnerDraw(group);
    StringGridChannels->setObjectName(QStringLiteral("StringGridChannels"));
    // No cell handler of its own: the grid draws the texts.
    StringGridChannels->SetDefaultDrawText(true);
    StringGridChannels->setColumnCount(2);
    // A starting size only; FillGrid below sets the rows the list needs.
    StringGridChannels->setRowCount(2);
    StringGridChannels->horizontalHeader()->hide();
    StringGridChannels->verticalHeader()->hide();
    StringGridChannels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridChannels->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGridChannels->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridChannels->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StringGridChannels->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGridChannels->setWordWrap(false);
    StringGridChannels->setColumnWidth(0, 200);
    StringGridChannels->setColumnWidth(1, 120);
    StringGridChannels->setMinimumSize(350, 160);
    ButtonAddChannel = MakeDialogButton(QStringLiteral("&Add..."), "ButtonAddChannel", group);
    ButtonChangeChannel = MakeDialogButton(QStringLiteral("&Change..."), "ButtonChangeChannel", group);
    ButtonRemoveChannel = MakeDialogButton(QStringLiteral("&Remove"), "ButtonRemoveChannel", group);
    ButtonMoveUp = MakeDialogButton(QString(), "ButtonMoveUp", group);
    ButtonMoveUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    ButtonMoveDown = MakeDialogButton(QString(), "ButtonMoveDown", group);
    ButtonMoveDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    auto* listButtons = new QVBoxLayout;
    for (QPushButton* button : {ButtonAddChannel, ButtonChangeChannel, ButtonRemoveChannel})
        listButtons->addWidget(button);
    listButtons->addStretch();
    listButtons->addWidget(ButtonMoveUp);
    listButtons->addWidget(ButtonMoveDown);
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(StringGridChannels, 1);
    groupLayout->addLayout(listButtons);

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
    // Resizable in height only.
    const int width = sizeHint().width();
    // Equal minimum and maximum widths pin the width. The hint is taken after the layouts have
    // been filled, so it covers all the widgets.
    setMinimumSize(width, 300);
    setMaximumWidth(width);

    connect(ButtonAddChannel, &QPushButton::clicked, this, [this] { ButtonAddChannelClick(); });
    connect(ButtonChangeChannel, &QPushButton::clicked, this, [this] { ButtonChangeChannelClick(); });
    connect(StringGridChannels, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // Row 0 is the heading, or the message of an empty list, and opens nothing.
        if (row >= 1 && !m_entries.empty())
            ButtonChangeChannelClick();
    });
    connect(StringGridChannels, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { UpdateButtons(row); });
    connect(ButtonRemoveChannel, &QPushButton::clicked, this, [this] { ButtonRemoveChannelClick(); });
    connect(ButtonMoveUp, &QPushButton::clicked, this, [this] { ButtonMoveUpClick(); });
    connect(ButtonMoveDown, &QPushButton::clicked, this, [this] { ButtonMoveDownClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    if (m_config != nullptr)
        m_config->BeginIdentChanges();
    FillGrid();
    if (!m_entries.empty())
        SelectRow(1);
    // An empty list selects no row, so the button states are set here and not left to the grid's
    // signal.
    UpdateButtons(StringGridChannels->currentRow());
}

TFormRemoteControl::~TFormRemoteControl() = default;

// Rebuilds the grid from m_entries in one of two forms: a heading with a row per entry, or a
// single disabled row with a message. Callers select a row and update the buttons afterwards.
void TFormRemoteControl::FillGrid()
{
    // Keeps the row changes below from running UpdateButtons on a half-built grid.
    const QSignalBlocker blocker(StringGridChannels);
    if (!m_entries.empty()) {
        StringGridChannels->setRowCount(static_cast<int>(m_entries.size()) + 1);
        StringGridChannels->SetFixedRows(1);
        StringGridChannels->SetCell(0, 0, QStringLiteral("Channel"));
        StringGridChannels->SetCell(1, 0, QStringLiteral("Initial Value"));
        StringGridChannels->setEnabled(true);
        for (int i = 0; i < static_cast<int>(m_entries.size()); ++i)
            ShowEntryRow(i);
    } else {
        // The heading is unfixed before the grid shrinks, while the branch above grows the grid
        // before fixing it, so a fixed row is never the only row.
        StringGridChannels->SetFixedRows(0);
        StringGridChannels->setRowCount(1);
        ClearGridSelection(*StringGridChannels);
        StringGridChannels->SetCell(0, 0, QStringLiteral("No channels configured."));
        StringGridChannels->SetCell(1, 0, QString());
        StringGridChannels->setEnabled(false);
    }
    StretchLastGridColumn(*StringGridChannels);
}

// Fills the row of one entry, with index counted from 0 in m_entries. A channel the list does not
// know shows a placeholder name and no value, since there are no display units to turn the raw
// number into text.
void TFormRemoteControl::ShowEntryRow(int index)
{
    const CONSTANT_CHANNEL& entry = m_entries[static_cast<std::size_t>(index)];
    const ChannelList* channels = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    QString name = QStringLiteral("Channel Not Found");
    QString value;
    if (channels != nullptr && channels->HasChannel(entry.ChannelId)) {
        name = QString::fromStdString(channels->GetChannelName(entry.ChannelId, "Channel Not Found", ""));
        value = QString::fromStdString(channels->GetDisplayUnits(entry.ChannelId).Raw16ToText(entry.InitialValue, true));
    }
    StringGridChannels->SetCell(0, index + 1, name);
    StringGridChannels->SetCell(1, index + 1, value);
}

// Takes a grid row, not an entry index: the first entry is row 1.
void TFormRemoteControl::SelectRow(int row)
{
    SelectGridCell(*StringGridChannels, 0, row);
    StringGridChannels->selectRow(row);
}

int TFormRemoteControl::SelectedIndex() const
{
    // Row 3 gives entry 2. The heading gives -1 and a grid without a current row gives -2, and
    // both are answered as -1.
    const int index = StringGridChannels->currentRow() - 1;
    return index >= 0 && index < static_cast<int>(m_entries.size()) ? index : -1;
}

void TFormRemoteControl::UpdateButtons(int row)
{
    const int count = static_cast<int>(m_entries.size());
    // A full block takes no further entry; the Add handler tests the same limit again.
    ButtonAddChannel->setEnabled(count < function_sections::kConstantCount);
    ButtonChangeChannel->setEnabled(count > 0);
    ButtonRemoveChannel->setEnabled(count > 0);
    // Here row is a grid row, so the last entry is row count. With 3 entries, row 1 can only go
    // down, row 2 both ways, and row 3 only up.
    ButtonMoveDown->setEnabled(count > 0 && row >= 1 && row < count);
    ButtonMoveUp->setEnabled(count > 0 && row > 1);
}

void TFormRemoteControl::ButtonAddChannelClick()
{
    if (static_cast<int>(m_entries.size()) >= function_sections::kConstantCount)
        return;
    // Starts as an unused entry of channel 0, which the detail window fills in through the
    // pointer.
    CONSTANT_CHANNEL added {};
    TFormRemoteControlDetail detail(&added, this, m_config, true);
    const bool ok = ExecDialog(detail) == QDialog::Accepted;
    // An entry of channel 0 would be taken for unused and dropped when the block is next read, so
    // it is not added.
    if (ok && added.ChannelId > 0) {
        m_entries.push_back(added);
        FillGrid();
        // The new entry is the last, and the heading shifts it by one, so its row equals the new
        // size.
        SelectRow(static_cast<int>(m_entries.size()));
    } else if (detail.SettingsEdited()) {
        // Refilled even after Cancel, as edited settings can change the names or units shown in
        // other rows.
        FillGrid();
    }
    UpdateButtons(StringGridChannels->currentRow());
}

void TFormRemoteControl::ButtonChangeChannelClick()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    // The detail window works on a copy, so Cancel leaves the entry as it was.
    CONSTANT_CHANNEL changed = m_entries[static_cast<std::size_t>(index)];
    TFormRemoteControlDetail detail(&changed, this, m_config, false);
    const bool ok = ExecDialog(detail) == QDialog::Accepted;
    if (ok)
        m_entries[static_cast<std::size_t>(index)] = changed;
    // Edited settings may concern several rows and need a full refill; otherwise only the changed
    // entry's row is drawn again.
    if (detail.SettingsEdited()) {
        FillGrid();
        SelectRow(index + 1);
    } else if (ok) {
        ShowEntryRow(index);
    }
    UpdateButtons(StringGridChannels->currentRow());
}

void TFormRemoteControl::ButtonRemoveChannelClick()
{
    const int index = SelectedIndex();
    if (index >= 0) {
        // Taken from the grid, so the question names the channel just as the user sees it.
        const QString name = StringGridChannels->Cells(0, index + 1);
        const QString question = QStringLiteral("Are you sure you want to remove the channel '%1'?").arg(name);
        // The second button is the default, so a stray Enter removes nothing.
        if (ShowMessageBox(question, windowTitle(), MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) == IDYES) {
            // Done before the erase, which takes away the entry holding the id.
            if (m_config != nullptr)
                m_config->RemoveIdent(m_entries[static_cast<std::size_t>(index)].ChannelId);
            m_entries.erase(m_entries.begin() + index);
            FillGrid();
            if (!m_entries.empty())
                SelectRow(std::min(index + 1, static_cast<int>(m_entries.size())));
        }
    }
    UpdateButtons(StringGridChannels->currentRow());
}

// Exchanges two entries and their grid rows; the selection follows the moved entry. Both are entry
// indices, and the callers make sure they lie within the list.
void TFormRemoteControl::MoveEntry(int from, int to)
{
    std::swap(m_entries[static_cast<std::size_t>(from)], m_entries[static_cast<std::size_t>(to)]);
    {
        const QSignalBlocker blocker(StringGridChannels);
        ExchangeGridRows(*StringGridChannels, from + 1, to + 1);
    }
    SelectRow(to + 1);
    UpdateButtons(StringGridChannels->currentRow());
}

void TFormRemoteControl::ButtonMoveUpClick()
{
    const int index = SelectedIndex();
    // Stops the first entry, and also the -1 of no selection.
    if (index > 0)
        MoveEntry(index, index - 1);
}

void TFormRemoteControl::ButtonMoveDownClick()
{
    const int index = SelectedIndex();
    // The first test matters: with no selection, -1 + 1 is 0 and would pass the second test on a
    // filled list.
    if (index >= 0 && index + 1 < static_cast<int>(m_entries.size()))
        MoveEntry(index, index + 1);
}

void TFormRemoteControl::ButtonOkClick()
{
    if (m_config == nullptr) {
        reject();
        return;
    }
    // Held over the count, which looks the written channels up.
    CImageWriteHandle image = m_config->WriteImage();
    // Counting the channels hands out live slots in the image too, so the
    // whole image is what a refusal puts back.
    const std::uint8_t* const current = m_config->GetConstImage();
    // A copy of the bytes, because the edit below may change what current points at.
    const std::vector<std::uint8_t> before(current, current + image.size());
    // WriteConstantEntries refuses before it writes anything, so there is nothing to put back; the
    // window stays open.
    if (!image.Edit([this](std::span<std::uint8_t> bytes) { return WriteConstantEntries(bytes.data(), m_entries); }))
        return;
    CDeviceConfigHelper* helper = m_config->GetHelper();
    // Without a helper the entries are accepted uncounted.
    if (helper != nullptr && !helper->CheckChannelCount(true)) {
        // The edits stay in the window for the next OK; the document goes back.
        image.Write(0, before);
        return;
    }
    accept();
}

// Saves the window's place however it was closed; the argument is not used.
void TFormRemoteControl::FormClose(bool)
{
    if (RectState() != nullptr)
        RectState()->SaveWindowRect(this);
}
