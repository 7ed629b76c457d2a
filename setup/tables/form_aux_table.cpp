/*
 * Edits the auxiliary tables of a device configuration through shared routines that take a Kind,
 * which picks the 2D or 3D records and the controls of that tab. The constructor reads the
 * section, packs its slots and fills both lists; after that a row's item data leads from the
 * selection to its slot. An output ID of 0 marks a slot as free, and packing, listing and removal
 * rest on that. Add and Edit pass a record to a modal editor, and OK writes the section before the
 * close check. Ident changes made on the way are settled in FormClose.
 */
#include "setup/tables/form_aux_table.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "app/controls/list_view_states.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/channel_count_check.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "device/image_restore_point.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "setup/tables/form_aux_table_2d.h"
#include "setup/tables/aux_table_3d.h"
#include "setup/tables/form_aux_table_3d.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Names the state that the constructor passes to KeepRectIn and that FormClose later uses to save
// the window rectangle.
const QString kStateName = QStringLiteral("Tables");

// Packs a slot index into the pointer-sized item data of a row. The value is a number and must not
// be dereferenced; slot 0 becomes a null pointer, so null does not mean "no slot" here.
void* ItemData(int slot)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(slot));
}

// The list's small images: a curve for a 2D table, a grid for a 3D table.
QIcon TableIcon(bool is3D)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(0, 70, 160), 1.5));
    if (is3D) {
        // Grid lines fall at 2, 6, 10 and 14, which keeps them inside the 16 pixel square.
        for (int i = 2; i <= 14; i += 4) {
            painter.drawLine(2, i, 14, i);
            painter.drawLine(i, 2, i, 14);
        }
    } else {
        painter.drawLine(2, 14, 2, 2);
        painter.drawLine(2, 14, 14, 14);
        // Y grows downwards in Qt, so going from 12 through 8 to 3 draws a rising curve.
        painter.drawLine(3, 12, 8, 8);
        painter.drawLine(8, 8, 14, 3);
    }
    return QIcon(pixmap);
}

} // namespace

TFormAuxTable::TFormAuxTable(QWidget* owner, CDeviceConfig* config)
    : TSetupDialog(owner), m_config(config), m_section(aux_tables::Read(config))
{
    HelpContext = 1025;
    KeepRectIn(CListViewFormStates::Instance().GetState(kStateName));
    setObjectName(QStringLiteral("TFormAuxTable"));
    setWindowTitle(QStringLiteral("Tables Setup"));
    // The order matters: SetRow asks for image 0 for a 2D table and 1 for a 3D one. MakePage hands
    // the address of this list to both list views, so it has to stay a member.
    m_images = {TableIcon(false), TableIcon(true)};

    // Has to be set before the loop below, because Compact, FillList and the record helpers choose
    // the slot array by this flag.
    m_kinds[1].Is3D = true;
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet2D = MakePage(m_kinds[0], QStringLiteral("2D"));
    TabSheet3D = MakePage(m_kinds[1], QStringLiteral("3D"));
    PageControl1->addTab(TabSheet2D, QStringLiteral("2D Tables"));
    PageControl1->addTab(TabSheet3D, QStringLiteral("3D Tables"));
    // The named members are aliases of the controls held in m_kinds, so both must keep pointing at
    // the same widgets.
    ListView2DTables = m_kinds[0].List;
    ListView3DTables = m_kinds[1].List;
    LabelTableSpace2D = m_kinds[0].Summary;
    LabelTableSpace3D = m_kinds[1].Summary;
    ButtonAdd2D = m_kinds[0].Add;
    ButtonAdd3D = m_kinds[1].Add;
    ButtonEdit2D = m_kinds[0].Edit;
    ButtonEdit3D = m_kinds[1].Edit;
    ButtonRemove2D = m_kinds[0].Remove;
    ButtonRemove3D = m_kinds[1].Remove;
    ButtonRemoveAll2D = m_kinds[0].RemoveAll;
    ButtonRemoveAll3D = m_kinds[1].RemoveAll;
    ButtonMoveUp2D = m_kinds[0].MoveUp;
    ButtonMoveUp3D = m_kinds[1].MoveUp;
    ButtonMoveDown2D = m_kinds[0].MoveDown;
    ButtonMoveDown3D = m_kinds[1].MoveDown;

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    // Opens the scope that FormClose ends with the dialog's outcome, before a command can add or
    // remove idents.
    m_identChanges.Begin(m_config);
    for (Kind& kind : m_kinds) {
        // Packing comes first because it recomputes the count that the list, the buttons and the
        // summary then read.
        Compact(kind);
        FillList(kind);
        UpdateButtons(kind);
        ShowSummary(kind);
    }
    PageControl1->setCurrentWidget(TabSheet2D);
}

TFormAuxTable::~TFormAuxTable() = default;

// Builds one tab and stores its controls in the kind. The suffix completes the object names, so
// "2D" gives "ListView2DTables" and "ButtonAdd2D". The page has no parent until addTab hands it to
// the tab widget.
QWidget* TFormAuxTable::MakePage(Kind& kind, const QString& suffix)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet") + suffix);
    kind.Page = page;
    kind.List = new TListView(page);
    kind.List->setObjectName(QStringLiteral("ListView%1Tables").arg(suffix));
    kind.List->setAccessibleName(QStringLiteral("%1 Tables").arg(suffix));
    kind.List->setColumnCount(2);
    kind.List->setHeaderLabels({QStringLiteral("Number"), QStringLiteral("Output Channel")});
    kind.List->setColumnWidth(0, 80);
    kind.List->setRootIsDecorated(false);
    kind.List->setSelectionBehavior(QAbstractItemView::SelectRows);
    kind.List->setSelectionMode(QAbstractItemView::SingleSelection);
    kind.List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    kind.List->SetSmallImages(&m_images);
    kind.List->setMinimumSize(360, 300);
    kind.Summary = new QLabel(page);
    kind.Summary->setObjectName(QStringLiteral("LabelTableSpace") + suffix);
    const auto button = [&](const QString& caption, const QString& name) {
        // The Latin-1 bytes are a temporary that lives until this full expression ends, so the
        // name pointer is valid just for the duration of the call.
        return MakeDialogButton(caption, (name + suffix).toLatin1().constData(), page);
    };
    kind.Add = button(QStringLiteral("&Add..."), QStringLiteral("ButtonAdd"));
    kind.Edit = button(QStringLiteral("&Edit..."), QStringLiteral("ButtonEdit"));
    kind.Remove = button(QStringLiteral("&Remove"), QStringLiteral("ButtonRemove"));
    kind.RemoveAll = button(QStringLiteral("Remo&ve All"), QStringLiteral("ButtonRemoveAll"));
    kind.MoveUp = button(QString(), QStringLiteral("ButtonMoveUp"));
    kind.MoveUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    kind.MoveUp->setAccessibleName(QStringLiteral("Move Up"));
    kind.MoveDown = button(QString(), QStringLiteral("ButtonMoveDown"));
    kind.MoveDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    kind.MoveDown->setAccessibleName(QStringLiteral("Move Down"));
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {kind.Add, kind.Edit, kind.Remove, kind.RemoveAll})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(kind.MoveUp);
    side->addWidget(kind.MoveDown);
    auto* listArea = new QVBoxLayout;
    listArea->addWidget(kind.Summary);
    listArea->addWidget(kind.List, 1);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(listArea, 1);
    layout->addLayout(side);

    // Points into m_kinds, which lives as long as the dialog, so the handlers can use it long
    // after this method has returned.
    Kind* k = &kind;
    connect(kind.Add, &QPushButton::clicked, this, [this, k] { Add(*k); });
    connect(kind.Edit, &QPushButton::clicked, this, [this, k] { Edit(*k); });
    connect(kind.List, &QTreeWidget::itemDoubleClicked, this, [this, k] { Edit(*k); });
    connect(kind.List, &QTreeWidget::itemSelectionChanged, this, [this, k] { UpdateButtons(*k); });
    connect(kind.Remove, &QPushButton::clicked, this, [this, k] { Remove(*k); });
    connect(kind.RemoveAll, &QPushButton::clicked, this, [this, k] { RemoveAll(*k); });
    connect(kind.MoveUp, &QPushButton::clicked, this, [this, k] { Move(*k, -1); });
    connect(kind.MoveDown, &QPushButton::clicked, this, [this, k] { Move(*k, 1); });
    return page;
}

// Returns a reference into the section, so callers assign to it and increment it as well as read
// it.
std::int16_t& TFormAuxTable::Count(const Kind& kind)
{
    return kind.Is3D ? m_section.Count3D : m_section.Count2D;
}

std::int16_t TFormAuxTable::OutputOf(const Kind& kind, int slot) const
{
    return kind.Is3D ? m_section.Tables3D[slot].Output.ID : m_section.Tables2D[slot].Output.ID;
}

// Gives the raw start of a slot, so that copying, swapping and zeroing need one code path for both
// record types. Pair it with RecordBytes of the same kind, and keep the slot between 0 and kRoom -
// 1, since nothing is checked here.
std::uint8_t* TFormAuxTable::SlotBytes(const Kind& kind, int slot)
{
    return kind.Is3D ? reinterpret_cast<std::uint8_t*>(&m_section.Tables3D[slot])
                     : reinterpret_cast<std::uint8_t*>(&m_section.Tables2D[slot]);
}

std::size_t TFormAuxTable::RecordBytes(const Kind& kind)
{
    return kind.Is3D ? sizeof(AUX_TABLE_3D) : sizeof(AUX_TABLE_2D);
}

void TFormAuxTable::ZeroSlot(const Kind& kind, int slot)
{
    // Clearing the whole record also sets its output ID to 0, which is what turns the slot into a
    // free one.
    std::memset(SlotBytes(kind, slot), 0, RecordBytes(kind));
}

// Moves used slots down into the lowest free one, keeping their order. With slots 0 and 2 used,
// free is 1; slot 2 is copied there and zeroed, free becomes 2, and the count ends as 2.
void TFormAuxTable::Compact(const Kind& kind)
{
    const auto firstFree = [&] {
        for (int slot = 0; slot < aux_tables::kRoom; ++slot)
            if (OutputOf(kind, slot) == 0)
                return slot;
        return -1;
    };
    int free = firstFree();
    for (int slot = 1; slot < aux_tables::kRoom && free >= 0; ++slot) {
        if (OutputOf(kind, slot) != 0 && slot > free) {
            std::memcpy(SlotBytes(kind, free), SlotBytes(kind, slot), RecordBytes(kind));
            ZeroSlot(kind, slot);
            // Searched again after each move, because the slot just vacated may not be the lowest
            // free one.
            free = firstFree();
        }
    }
    // No free slot means a full section; otherwise the first free index equals the number of
    // packed tables.
    Count(kind) = static_cast<std::int16_t>(free < 0 ? aux_tables::kRoom : free);
}

// Writes the row for a slot. A row equal to the current item count is how FillList and Add append.
// Slot 0 is shown as number 1, while the item data keeps the index that starts at zero.
void TFormAuxTable::SetRow(const Kind& kind, int row, int slot)
{
    const std::int16_t id = OutputOf(kind, slot);
    const ChannelList* channels = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    QString name;
    // An ID that is not positive leaves the name blank; a positive one without a channel list to
    // look in gets the fallback text.
    if (id > 0)
        name = channels != nullptr ? QString::fromStdString(channels->GetChannelName(id, "Channel Not Found", ""))
                                   : QStringLiteral("Channel Not Found");
    ListViewSetCell(kind.List, row, 0, QString::number(slot + 1), ItemData(slot));
    ListViewSetCell(kind.List, row, 1, name, nullptr);
    ListViewSetCellImage(kind.List, row, 0, kind.Is3D ? 1 : 0);
}

void TFormAuxTable::FillList(const Kind& kind)
{
    kind.List->setUpdatesEnabled(false);
    {
        // Keeps itemSelectionChanged from running UpdateButtons while rows are half built. Callers
        // therefore update the buttons themselves once the list is complete.
        const QSignalBlocker blocker(kind.List);
        ListViewClear(kind.List);
        // The clamp keeps the loop inside the slot array whatever the stored count says.
        const int count = std::clamp<int>(Count(kind), 0, aux_tables::kRoom);
        for (int slot = 0; slot < count; ++slot)
            if (OutputOf(kind, slot) != 0)
                SetRow(kind, ListViewItemCount(kind.List), slot);
    }
    kind.List->setUpdatesEnabled(true);
}

void TFormAuxTable::ShowSummary(const Kind& kind)
{
    const int count = Count(kind);
    // The two fixed texts spell out 16 and 15, so they agree with the computed one below just as
    // long as kRoom is 16.
    if (count <= 0)
        kind.Summary->setText(QStringLiteral("16 tables available."));
    else if (count == 1)
        kind.Summary->setText(QStringLiteral("1 table configured. 15 available."));
    else
        kind.Summary->setText(QString::number(count) + QStringLiteral(" tables configured. ")
                              + QString::number(aux_tables::kRoom - count) + QStringLiteral(" available."));
}

// Reads the slot from the selected row's item data, or gives -1 when nothing is selected. The
// other commands rely on that negative value to do nothing.
int TFormAuxTable::SelectedSlot(const Kind& kind) const
{
    const int row = ListViewSelectedIndex(kind.List);
    return row < 0 ? -1 : static_cast<int>(reinterpret_cast<std::intptr_t>(ListViewItemData(kind.List, row)));
}

void TFormAuxTable::SelectSlot(const Kind& kind, int slot, QWidget* keepFocused)
{
    for (int row = 0; row < ListViewItemCount(kind.List); ++row)
        if (reinterpret_cast<std::intptr_t>(ListViewItemData(kind.List, row)) == slot)
            ListViewSelectItem(kind.List, ListViewItemAt(kind.List, row), keepFocused);
}

void TFormAuxTable::UpdateButtons(const Kind& kind)
{
    const int count = Count(kind);
    const int d = SelectedSlot(kind);
    kind.Add->setEnabled(count < aux_tables::kRoom);
    kind.Edit->setEnabled(d >= 0);
    kind.Remove->setEnabled(d >= 0);
    kind.RemoveAll->setEnabled(count > 0);
    // Both limits compare slots with the packed count. With 3 tables, slot 0 can move down but not
    // up, slot 1 both ways, and slot 2 just up.
    kind.MoveDown->setEnabled(d >= 0 && d < count - 1);
    kind.MoveUp->setEnabled(d > 0 && d < count);
}

bool TFormAuxTable::RunEditor(const Kind& kind, void* record, bool& changed)
{
    bool ok = false;
    if (kind.Is3D) {
        // The accessor wraps the record without a copy being made here, and it is declared before
        // the editor so that it is destroyed after it.
        CAuxTable3D_20x20 access(static_cast<AUX_TABLE_3D*>(record));
        TFormAuxTable3D editor(this, &access, m_config);
        ok = ExecDialog(editor) == QDialog::Accepted;
        // Read whatever the result was, since channels may have been edited in an editor that was
        // then cancelled.
        changed = editor.ChannelsChanged;
    } else {
        TFormAuxTable2D editor(this, static_cast<AUX_TABLE_2D*>(record), m_config);
        ok = ExecDialog(editor) == QDialog::Accepted;
        changed = editor.ChannelsChanged;
    }
    return ok;
}

void TFormAuxTable::Add(Kind& kind)
{
    const int count = Count(kind);
    if (count < 0 || count > aux_tables::kRoom - 1)
        return;
    // The new table starts zeroed and stays outside the section, so cancelling the editor leaves
    // the slots and the count untouched.
    AUX_TABLE_3D table3D {};
    AUX_TABLE_2D table2D {};
    void* record = kind.Is3D ? static_cast<void*>(&table3D) : static_cast<void*>(&table2D);
    bool changed = false;
    if (RunEditor(kind, record, changed)) {
        // Slots are packed, so the old count is the index of the first free one: with 3 tables the
        // record goes to slot 3 and is listed as number 4. The count goes up afterwards.
        std::memcpy(SlotBytes(kind, count), record, RecordBytes(kind));
        ++Count(kind);
        const int row = ListViewItemCount(kind.List);
        SetRow(kind, row, count);
        ListViewSelectItem(kind.List, ListViewItemAt(kind.List, row));
    }
    // Channel names appear on both tabs, so an edited dictionary makes both lists stale, even when
    // the editor was cancelled.
    if (changed)
        for (const Kind& each : m_kinds)
            FillList(each);
    UpdateButtons(kind);
    ShowSummary(kind);
}

void TFormAuxTable::Edit(Kind& kind)
{
    const int slot = SelectedSlot(kind);
    if (slot < 0 || slot >= Count(kind))
        return;
    const int row = ListViewSelectedIndex(kind.List);
    bool changed = false;
    // The editor works on the section's own slot. The 2D editor keeps a working copy and writes to
    // the slot when its OK succeeds.
    if (RunEditor(kind, SlotBytes(kind, slot), changed))
        SetRow(kind, row, slot);
    if (changed) {
        for (const Kind& each : m_kinds)
            FillList(each);
        // Refilling rebuilt the rows, so the edited table is selected again by its slot.
        SelectSlot(kind, slot, nullptr);
    }
    UpdateButtons(kind);
}

bool TFormAuxTable::MayClear(std::int16_t output)
{
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    // Without a helper the references cannot be looked up, and clearing goes ahead without a
    // question.
    if (helper == nullptr)
        return true;
    std::map<std::int16_t, std::string> users;
    helper->GetChannelReference(output, users);
    return users.empty() || ConfirmClearChannel(this, output, m_config, true);
}

void TFormAuxTable::Remove(Kind& kind)
{
    const int slot = SelectedSlot(kind);
    if (slot < 0 || slot >= aux_tables::kRoom)
        return;
    const QString question = kind.Is3D ? QStringLiteral("Are you sure you want to remove the selected 3D table ?")
                                       : QStringLiteral("Are you sure you want to remove the selected 2D table ?");
    if (ShowMessageBox(question, windowTitle(), MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) != IDYES)
        return;
    // Taken before the slot is zeroed, as the ID is needed for both the confirmation and the ident
    // removal.
    const std::int16_t output = OutputOf(kind, slot);
    if (!MayClear(output))
        return;
    if (output > 0 && m_config != nullptr)
        m_config->RemoveIdent(output);
    ZeroSlot(kind, slot);
    // Tables above the removed one move down a slot, which makes the item data of later rows
    // outdated. The list is refilled for that reason instead of losing a single row.
    Compact(kind);
    FillList(kind);
    UpdateButtons(kind);
    ShowSummary(kind);
}

void TFormAuxTable::RemoveAll(Kind& kind)
{
    if (ListViewItemCount(kind.List) == 0)
        return;
    const QString question = kind.Is3D ? QStringLiteral("Are you sure you want to remove all 3D tables ?")
                                       : QStringLiteral("Are you sure you want to remove all 2D tables ?");
    if (ShowMessageBox(question, windowTitle(), MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) != IDYES)
        return;
    // Asks about the outputs before clearing starts, so a refusal at a later table leaves no slot
    // zeroed.
    for (int slot = 0; slot < aux_tables::kRoom; ++slot)
        if (OutputOf(kind, slot) != 0 && !MayClear(OutputOf(kind, slot)))
            return;
    for (int slot = 0; slot < aux_tables::kRoom; ++slot) {
        if (OutputOf(kind, slot) > 0 && m_config != nullptr)
            m_config->RemoveIdent(OutputOf(kind, slot));
        ZeroSlot(kind, slot);
    }
    Count(kind) = 0;
    FillList(kind);
    UpdateButtons(kind);
    ShowSummary(kind);
}

void TFormAuxTable::Move(Kind& kind, int step)
{
    const int count = Count(kind);
    const int slot = SelectedSlot(kind);
    const int other = slot + step;
    // Rejects a missing selection, where slot is -1, as well as a step beyond either end of the
    // packed tables.
    if (slot < 0 || other < 0 || slot >= count || other >= count)
        return;
    // Sized for the 3D record and used for both kinds, so the 2D record must not grow larger than
    // that.
    std::uint8_t buffer[sizeof(AUX_TABLE_3D)];
    const std::size_t bytes = RecordBytes(kind);
    std::memcpy(buffer, SlotBytes(kind, slot), bytes);
    std::memcpy(SlotBytes(kind, slot), SlotBytes(kind, other), bytes);
    std::memcpy(SlotBytes(kind, other), buffer, bytes);
    FillList(kind);
    // The selection follows the table to its new slot, so pressing the same button again moves the
    // same table further.
    SelectSlot(kind, other, step < 0 ? kind.MoveUp : kind.MoveDown);
    UpdateButtons(kind);
}

void TFormAuxTable::ButtonOkClick()
{
    // The channel limit check counts the image, so the copy goes in first.
    CImageRestorePoint before(m_config);
    aux_tables::Write(m_config, m_section);
    if (!FormCloseQuery()) {
        // A refusal leaves the dialog open with m_section intact, so tables can be removed and OK
        // tried again.
        before.Restore();
        return;
    }
    CloseAccepted();
}

void TFormAuxTable::FormClose(bool ok)
{
    // Runs for either outcome and tells the scope opened in the constructor whether the changes
    // were accepted.
    m_identChanges.End(ok);
    if (RectState() != nullptr)
        RectState()->SaveWindowRect(this);
}

bool TFormAuxTable::FormCloseQuery()
{
    return ChannelCountAllowsClose(m_config);
}
