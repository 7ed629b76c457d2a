/*
 * Edits the display section of a configuration: one page for the mode tabs, others for channels,
 * backlight and Panel Studio. Grids show the items of the current mode, and editors, paste, clear
 * and move change a working copy, not the configuration itself. A change runs as a bracket:
 * SnapshotMode first, then the edit, then CommitUndo, which keeps the snapshot as the mode's
 * single undo step if something changed. ShowMode rebuilds the grids from the bytes. OK compacts
 * the working copy and writes it into the configuration under a restore point, which puts the old
 * image back if a check refuses.
 */
#include "display/windows/form_display.h"

#include "app/channels/dialog_buttons.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view.h"
#include "channels/references/image_sections.h"
#include "config/document/channel_count_check.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "device/image_restore_point.h"
#include "display/display_mode_texts.h"
#include "display/panel_studio_channels.h"
#include "display/windows/display_alpha.h"
#include "display/windows/display_assign.h"
#include "display/windows/display_bar_graph.h"
#include "display/windows/display_gear.h"
#include "display/windows/display_numeric.h"
#include "display/windows/display_pictures.h"
#include "display/windows/display_settings.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

using namespace display_records;

namespace {

// Indexed by the position tag of a numeric grid: 0 top, 1 left, 2 right.
const char* const kPositionNames[] = {"Top", "Left", "Right"};
// Indexed by the item number within a numeric: 0 is the default, 1 and 2 are the rows of the
// override grid.
const char* const kItemNames[] = {"Default", "Override 1", "Override 2"};
// The tab captions when there is no display section, and the ModeText heading with or without one.
const char* const kFixedModeNames[] = {"RACE", "PRACTICE", "WARMUP"};

// Builds a read-only grid that selects whole rows, one at a time. Cells take no typing, because a
// double click opens an editor dialog and the cells are rewritten from the section bytes. The
// custom menu policy makes Qt emit customContextMenuRequested, which BuildControls connects to the
// popup menu.
QTableWidget* MakeGrid(const char* name, const char* accessibleName, int rows, int columns, QWidget* parent)
{
    auto* grid = new QTableWidget(rows, columns, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setAccessibleName(QString::fromLatin1(accessibleName));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->setWordWrap(false);
    // At most two rows are visible: with 30 pixel rows, a grid of two or more rows gets 30 * 2 + 6
    // = 66 pixels. A longer grid scrolls, or is resized afterwards as the bottom grid is.
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    grid->setFixedHeight(rowHeight * std::min(rows, 2) + 6);
    return grid;
}

QFrame* MakeShape(const char* name, QWidget* parent)
{
    auto* shape = new QFrame(parent);
    shape->setObjectName(QString::fromLatin1(name));
    shape->setFixedSize(10, 4);
    shape->setStyleSheet(QStringLiteral("background: #c02020;"));
    return shape;
}

// A line counts as empty when none of its items has a channel id above zero; other bytes left in
// the items do not matter. It reads plain and override lines alike, since both begin with the same
// item records.
bool LineEmpty(CDisplayBytes line)
{
    for (int i = 0; i < kAlphaItemCount; ++i)
        if (line.Int16(kAlphaItemSize * static_cast<std::size_t>(i) + kItemChannel) > 0)
            return false;
    return true;
}

// Exchanges two stretches of bytes in place; the arguments are views, so passing them by value
// still changes the bytes behind them. Views of unequal length, or empty ones, are left as they
// are, so a swap is done whole or not at all.
void SwapBytes(CDisplayBytes a, CDisplayBytes b)
{
    if (a.Size() != b.Size() || a.Size() == 0)
        return;
    std::swap_ranges(a.Data(), a.Data() + a.Size(), b.Data());
}

} // namespace

TFormDisplay::TFormDisplay(QWidget* owner) : TFormDisplay(nullptr, owner) {}

// A null configuration is allowed: the window is built, but there is no clone to edit, no texts
// and no Panel Studio channels, and the edit handlers return early. The clipboard has the layout
// of one mode record, while undo and snapshot have the layout of the whole section, so the
// section's offsets apply to them unchanged.
TFormDisplay::TFormDisplay(CDeviceConfigT<Dev_WFT>* config, QWidget* owner)
    : TSetupDialog(owner), m_config(config), m_clipboard(kModeSize, 0), m_undo(kSetupSize, 0), m_snapshot(kSetupSize, 0)
{
    HelpContext = 1067;
    setObjectName(QStringLiteral("TFormDisplay"));
    setWindowTitle(QStringLiteral("Display Setup"));
    if (m_config != nullptr) {
        // The editors work on the clone, so Cancel has nothing to put back: OkButtonClick is where
        // the edited section reaches m_config.
        m_clone = m_config->Clone();
        m_clone->BeginIdentChanges();
        // The clone is held for the form's whole life, so its section is
        // written only inside the hold and every lookup on it compares.
        m_cloneImage = m_clone->WriteImage();
        m_texts = std::make_unique<CDisplayModeTexts>(*m_config->GetChannelList());
        m_panelStudio = std::make_unique<CPanelStudioChannels>(*m_config);
    }
    // The controls come first, because FormCreate fills and focuses them.
    BuildControls();
    // Wide enough for all seven tabs and the line previews.
    resize(900, 780);
    FormCreate();
}

TFormDisplay::~TFormDisplay()
{
    // The filter sits on the whole application, so it is taken off when the form goes.
    qApp->removeEventFilter(this);
}

// Creates the controls first and the connections after them, because the connections take the
// finished pointers. The tab bar stays empty here; RebuildTabs fills it later.
void TFormDisplay::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    TabControl = new QTabBar(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    TabControl->setExpanding(false);
    layout->addWidget(TabControl);
    // The pages scroll on a screen too small for them, so that OK, Cancel
    // and Help stay in view.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("PagesScroller"));
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    Pages = new QStackedWidget(scroller);
    scroller->setWidget(Pages);
    layout->addWidget(scroller, 1);

    DetailPanel = new QWidget(Pages);
    DetailPanel->setObjectName(QStringLiteral("DetailPanel"));
    ButtonsPanel = new QWidget(Pages);
    ButtonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
    PanelBacklight = new QWidget(Pages);
    PanelBacklight->setObjectName(QStringLiteral("PanelBacklight"));
    PanelDisplayCreator = new QWidget(Pages);
    PanelDisplayCreator->setObjectName(QStringLiteral("PanelDisplayCreator"));
    PanelDisplayCreatorSettings = new QWidget(Pages);
    PanelDisplayCreatorSettings->setObjectName(QStringLiteral("PanelDisplayCreatorSettings"));
    for (QWidget* panel : {DetailPanel, ButtonsPanel, PanelBacklight, PanelDisplayCreator, PanelDisplayCreatorSettings})
        Pages->addWidget(panel);

    // The mode tabs.
    auto* detail = new QGridLayout(DetailPanel);
    auto* head = new QHBoxLayout;
    ModeText = new QLabel(DetailPanel);
    ModeText->setObjectName(QStringLiteral("ModeText"));
    head->addWidget(ModeText);
    auto* shapes = new QGridLayout;
    const char* const shapeNames[] = {"TopShapeL", "TopShapeR", "MidShapeL", "MidShapeR", "BotShapeL", "BotShapeR"};
    for (std::size_t i = 0; i < Shapes.size(); ++i) {
        Shapes[i] = MakeShape(shapeNames[i], DetailPanel);
        shapes->addWidget(Shapes[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    head->addLayout(shapes);
    head->addStretch();
    DisplayPaintBox = new QLabel(DetailPanel);
    DisplayPaintBox->setObjectName(QStringLiteral("DisplayPaintBox"));
    DisplayPaintBox->setFixedSize(DisplayPicture(DisplayPart::None).size());
    head->addWidget(DisplayPaintBox);
    detail->addLayout(head, 0, 0, 1, 2);

    auto* grids = new QGridLayout;
    int row = 0;
    // Places a caption at the current row. row is captured by reference, so the caller moves it on
    // after each row of captions or grids.
    auto label = [&](const QString& text, int column, int span = 1) {
        auto* l = new QLabel(text, DetailPanel);
        grids->addWidget(l, row, column, 1, span);
        return l;
    };
    label(QStringLiteral("Bar Graph:"), 0, 2);
    ++row;
    BarStringGrid = MakeGrid("BarStringGrid", "Bar Graph", 1, 2, DetailPanel);
    grids->addWidget(BarStringGrid, row++, 0, 1, 2);
    label(QStringLiteral("Top:"), 0, 2);
    ++row;
    TopStringGrid = MakeGrid("TopStringGrid", "Top", 1, 2, DetailPanel);
    TopOverStringGrid = MakeGrid("TopOverStringGrid", "Top Overrides", 2, 2, DetailPanel);
    grids->addWidget(TopStringGrid, row++, 0, 1, 2);
    grids->addWidget(TopOverStringGrid, row++, 0, 1, 2);
    label(QStringLiteral("Left:"), 0);
    label(QStringLiteral("Right:"), 1);
    ++row;
    LeftStringGrid = MakeGrid("LeftStringGrid", "Left", 1, 2, DetailPanel);
    RightStringGrid = MakeGrid("RightStringGrid", "Right", 1, 2, DetailPanel);
    grids->addWidget(LeftStringGrid, row, 0);
    grids->addWidget(RightStringGrid, row++, 1);
    LeftOverStringGrid = MakeGrid("LeftOverStringGrid", "Left Overrides", 2, 2, DetailPanel);
    RightOverStringGrid = MakeGrid("RightOverStringGrid", "Right Overrides", 2, 2, DetailPanel);
    grids->addWidget(LeftOverStringGrid, row, 0);
    grids->addWidget(RightOverStringGrid, row++, 1);
    label(QStringLiteral("Center:"), 0, 2);
    ++row;
    CenterStringGrid = MakeGrid("CenterStringGrid", "Center", 1, 2, DetailPanel);
    grids->addWidget(CenterStringGrid, row++, 0, 1, 2);
    BottomLabel = label(QString(), 0, 2);
    BottomLabel->setObjectName(QStringLiteral("BottomLabel"));
    ++row;
    BottomStringGrid = MakeGrid("BottomStringGrid", "Bottom", kAlphaLineCount, 4, DetailPanel);
    // Replaces the two-row height from MakeGrid with six visible rows; further lines scroll.
    BottomStringGrid->setFixedHeight(BottomStringGrid->verticalHeader()->defaultSectionSize() * 6 + 6);
    BottomLabel->setBuddy(BottomStringGrid);
    grids->addWidget(BottomStringGrid, row++, 0, 1, 2);
    BottomInfoStringGrid = MakeGrid("BottomInfoStringGrid", "Bottom Overrides", kOverrideLineCount, 4, DetailPanel);
    grids->addWidget(BottomInfoStringGrid, row++, 0, 1, 2);
    GainLossLabel = label(QStringLiteral("Gain / Loss:"), 0);
    GainLossStringGrid = MakeGrid("GainLossStringGrid", "Gain / Loss", 1, 2, DetailPanel);
    grids->addWidget(GainLossStringGrid, row++, 1);
    PageLabelLabel = label(QStringLiteral("Page Label:"), 0);
    PageLabelStringGrid = MakeGrid("PageLabelStringGrid", "Page Label", 1, 1, DetailPanel);
    grids->addWidget(PageLabelStringGrid, row++, 1);
    // The tag is the numeric position that PositionOf reads: 0 top, 1 left, 2 right. A default
    // grid and its override grid share it, so both lead to the same numeric in the mode record.
    TopStringGrid->setProperty("Tag", 0);
    TopOverStringGrid->setProperty("Tag", 0);
    LeftStringGrid->setProperty("Tag", 1);
    LeftOverStringGrid->setProperty("Tag", 1);
    RightStringGrid->setProperty("Tag", 2);
    RightOverStringGrid->setProperty("Tag", 2);
    detail->addLayout(grids, 1, 0);

    auto* buttons = new QVBoxLayout;
    ChangeButton = MakeDialogButton(QStringLiteral("Cha&nge..."), "ChangeButton", DetailPanel);
    DeleteButton = MakeDialogButton(QStringLiteral("Cle&ar"), "DeleteButton", DetailPanel);
    UpBitBtn = MakeDialogButton(QStringLiteral("&Up"), "UpBitBtn", DetailPanel);
    DownBitBtn = MakeDialogButton(QStringLiteral("&Down"), "DownBitBtn", DetailPanel);
    CopyBitBtn = MakeDialogButton(QStringLiteral("&Copy"), "CopyBitBtn", DetailPanel);
    PasteBitBtn = MakeDialogButton(QStringLiteral("&Paste"), "PasteBitBtn", DetailPanel);
    UndoBitBtn = MakeDialogButton(QStringLiteral("U&ndo"), "UndoBitBtn", DetailPanel);
    OptionButton = MakeDialogButton(QStringLiteral("&Options..."), "OptionButton", DetailPanel);
    CopyButton = MakeDialogButton(QStringLiteral("Cop&y From..."), "CopyButton", DetailPanel);
    for (QPushButton* button :
         {ChangeButton, DeleteButton, UpBitBtn, DownBitBtn, CopyBitBtn, PasteBitBtn, UndoBitBtn, OptionButton, CopyButton})
        buttons->addWidget(button);
    buttons->addStretch();
    detail->addLayout(buttons, 1, 1);

    DefaultPopupMenu = new QMenu(this);
    DefaultPopupMenu->setObjectName(QStringLiteral("DefaultPopupMenu"));
    MenuChange = DefaultPopupMenu->addAction(QStringLiteral("&Change..."));
    MenuClear = DefaultPopupMenu->addAction(QStringLiteral("C&lear"));
    MenuCopy = DefaultPopupMenu->addAction(QStringLiteral("C&opy"));
    MenuPaste = DefaultPopupMenu->addAction(QStringLiteral("&Paste"));
    MenuCopy->setShortcut(QKeySequence::Copy);
    MenuPaste->setShortcut(QKeySequence::Paste);
    MenuCopy->setShortcutContext(Qt::WindowShortcut);
    MenuPaste->setShortcutContext(Qt::WindowShortcut);
    // The actions are added to the form as well, so that the copy and paste shortcuts work in the
    // window while the popup menu is closed.
    addAction(MenuCopy);
    addAction(MenuPaste);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    OkButton = MakeDialogButton(QStringLiteral("OK"), "OkButton", this);
    CancelButton = MakeDialogButton(QStringLiteral("Cancel"), "CancelButton", this);
    HelpButton = MakeDialogButton(QStringLiteral("&Help"), "HelpButton", this);
    OkButton->setDefault(true);
    bottom->addWidget(OkButton);
    bottom->addWidget(CancelButton);
    bottom->addWidget(HelpButton);
    layout->addLayout(bottom);

    connect(TabControl, &QTabBar::currentChanged, this, [this] { TabChanged(); });
    // The mode grids get the same handlers, each bound to its own pointer. The event filter is
    // there for focus moves, for which QTableWidget has no signal.
    for (QTableWidget* grid : ModeGrids()) {
        grid->installEventFilter(this);
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this, grid] { GridDoubleClick(grid); });
        connect(grid, &QTableWidget::currentCellChanged, this, [this, grid](int current) {
            // Qt reports row -1 when a grid loses its current cell; that is not a selection.
            if (current >= 0)
                GridSelectRow(grid, current);
        });
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
            // The row under the mouse is the one the menu acts on.
            GridEnter(grid);
            const int row = grid->rowAt(at.y());
            if (row >= 0)
                grid->selectRow(row);
            // UpdateButtons, run by GridEnter, turns Copy off on a blank row. The popup offers it
            // all the same, and MenuCopyClick can then put a blank record on the clipboard.
            MenuCopy->setEnabled(true);
            DefaultPopupMenu->popup(grid->viewport()->mapToGlobal(at));
        });
    }
    connect(ChangeButton, &QPushButton::clicked, this, [this] { ChangeButtonClick(); });
    connect(MenuChange, &QAction::triggered, this, [this] { ChangeButtonClick(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
    connect(MenuClear, &QAction::triggered, this, [this] { DeleteButtonClick(); });
    connect(UpBitBtn, &QPushButton::clicked, this, [this] { UpBitBtnClick(); });
    connect(DownBitBtn, &QPushButton::clicked, this, [this] { DownBitBtnClick(); });
    connect(CopyBitBtn, &QPushButton::clicked, this, [this] { MenuCopyClick(); });
    connect(MenuCopy, &QAction::triggered, this, [this] { MenuCopyClick(); });
    connect(PasteBitBtn, &QPushButton::clicked, this, [this] { MenuPasteClick(); });
    connect(MenuPaste, &QAction::triggered, this, [this] { MenuPasteClick(); });
    connect(UndoBitBtn, &QPushButton::clicked, this, [this] { UndoBitBtnClick(); });
    connect(OptionButton, &QPushButton::clicked, this, [this] { OptionButtonClick(); });
    connect(CopyButton, &QPushButton::clicked, this, [this] { CopyButtonClick(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
    BuildCommonPanels();
    BuildPanelStudioPanel();
    // Ctrl+Tab is seen before any control can take it.
    qApp->installEventFilter(this);
}

// Runs once from the constructor. The order matters: the tabs must exist before TabControl is
// given an index, and TabChanged is called by hand at the end because setting index 0 emits
// nothing when the first tab is current already.
void TFormDisplay::FormCreate()
{
    const int rowHeight = BottomInfoStringGrid->verticalHeader()->defaultSectionSize();
    for (QTableWidget* grid : {TopOverStringGrid, LeftOverStringGrid, RightOverStringGrid, BottomInfoStringGrid})
        grid->setFixedHeight(rowHeight * 2 + 6);
    for (QWidget* hidden : std::initializer_list<QWidget*> {PageLabelLabel, PageLabelStringGrid, GainLossLabel,
                                                             GainLossStringGrid})
        hidden->hide();
    PageLabelStringGrid->setEnabled(false);
    // Without a display section there is nothing to select.
    if (m_section.Present()) {
        m_currentGrid = BarStringGrid;
        BarStringGrid->setFocus();
    }
    EnableChannelFields();
    RebuildTabs();
    FillBacklight();
    FillPanelStudio();
    FillPageTab();
    TabControl->setCurrentIndex(0);
    TabChanged();
}

void TFormDisplay::RebuildTabs()
{
    // Without the blocker, removing and adding tabs would fire currentChanged and run TabChanged
    // on a half-built bar.
    const QSignalBlocker block(TabControl);
    while (TabControl->count() > 0)
        TabControl->removeTab(0);
    // With a display section the caption is taken from its bytes; with none, the view is empty and
    // the fixed name is used.
    for (int mode = 0; mode < kModeTabCount; ++mode)
        TabControl->addTab(AnsiToUnicode(m_section.Edit([mode](CDisplayBytes section) {
            return section.Size() != 0 ? GetDisplayModeName(section.Data(), mode, true)
                                       : std::string(kFixedModeNames[mode]);
        })));
    for (const char* name : {"Channels", "Backlight", "Panel Studio Channels", "Panel Studio Settings"})
        TabControl->addTab(QString::fromLatin1(name));
}

// Shows the page of the chosen tab and, for a mode tab, makes that mode current and fills its
// grids. It also serves as the refresh after an editor closes, when the tab has not changed.
void TFormDisplay::TabChanged()
{
    const int tab = TabControl->currentIndex();
    QWidget* const panels[] = {DetailPanel, ButtonsPanel, PanelBacklight, PanelDisplayCreator,
                               PanelDisplayCreatorSettings};
    // The mode tabs share the first page. With three mode tabs, tabs 0 to 2 clamp to panel 0, tab
    // 3 gives panel 1 and tab 6 gives panel 4; an index of -1 also clamps to 0.
    Pages->setCurrentWidget(panels[std::clamp(tab - (kModeTabCount - 1), 0, 4)]);
    if (tab == kChannelsTab) {
        FillChannelsTab();
        return;
    }
    if (tab < 0 || tab >= kModeTabCount)
        return;
    // Giving the focus back can run GridEnter, which updates the buttons while m_mode is still the
    // old tab. ShowMode at the end updates them again for the new mode.
    if (m_lastFocused != nullptr)
        m_lastFocused->setFocus();
    m_mode = tab;
    ModeText->setText(QString::fromLatin1(kFixedModeNames[m_mode]));
    // Shapes: top left/right, middle, bottom.
    const bool top = m_mode >= 1;
    const bool middle = m_mode != 1;
    // Mode 0 shows the middle pair, mode 1 the top and bottom pairs, mode 2 all three.
    Shapes[0]->setVisible(top);
    Shapes[1]->setVisible(top);
    Shapes[2]->setVisible(middle);
    Shapes[3]->setVisible(middle);
    Shapes[4]->setVisible(top);
    Shapes[5]->setVisible(top);
    GridKind kind = GridKind::None;
    // The focused widget may be a button or nothing at all; kind then stays None and no part of
    // the display picture is marked.
    if (auto* grid = qobject_cast<QTableWidget*>(focusWidget()))
        kind = KindOf(grid);
    int picture = 0;
    if (kind != GridKind::None && kind != GridKind::GainLoss && kind != GridKind::Label) {
        auto* grid = static_cast<QTableWidget*>(focusWidget());
        // Positions run top, left, right, while the picture table in SetPicture holds those parts
        // at 5, 3 and 4.
        static const int positionPictures[] = {5, 3, 4};
        picture = kind == GridKind::BarGraph  ? 1
                  : kind == GridKind::Centre  ? 2
                  : kind == GridKind::Lines || kind == GridKind::OverrideLines ? 6
                                              : positionPictures[PositionOf(grid)];
    }
    SetPicture(picture);
    ShowMode();
}

std::vector<QTableWidget*> TFormDisplay::ModeGrids() const
{
    return {BarStringGrid,       CenterStringGrid,   TopStringGrid,      TopOverStringGrid,
            LeftStringGrid,      LeftOverStringGrid, RightStringGrid,    RightOverStringGrid,
            BottomStringGrid,    BottomInfoStringGrid, GainLossStringGrid, PageLabelStringGrid};
}

// Grids are told apart by pointer, and the code that acts on a selection branches on the result:
// editors, clipboard, clearing, moving and compacting. A new grid has to be added here and in
// ModeGrids; otherwise it is treated as None and GridEnter does not clear its selection.
TFormDisplay::GridKind TFormDisplay::KindOf(const QTableWidget* grid) const
{
    if (grid == nullptr)
        return GridKind::None;
    if (grid == BarStringGrid)
        return GridKind::BarGraph;
    if (grid == CenterStringGrid)
        return GridKind::Centre;
    if (grid == GainLossStringGrid)
        return GridKind::GainLoss;
    if (grid == TopStringGrid || grid == LeftStringGrid || grid == RightStringGrid)
        return GridKind::Numeric;
    if (grid == TopOverStringGrid || grid == LeftOverStringGrid || grid == RightOverStringGrid)
        return GridKind::NumericOverride;
    if (grid == BottomStringGrid)
        return GridKind::Lines;
    if (grid == BottomInfoStringGrid)
        return GridKind::OverrideLines;
    if (grid == PageLabelStringGrid)
        return GridKind::Label;
    return GridKind::None;
}

// The clamp keeps the result usable as an array index. A grid without a tag reads as 0, since an
// unset property converts to 0.
int TFormDisplay::PositionOf(const QTableWidget* grid) const
{
    return std::clamp(grid->property("Tag").toInt(), 0, kNumericCount - 1);
}

QTableWidget* TFormDisplay::NumericGrid(int position, bool overrides) const
{
    QTableWidget* const defaults[] = {TopStringGrid, LeftStringGrid, RightStringGrid};
    QTableWidget* const others[] = {TopOverStringGrid, LeftOverStringGrid, RightOverStringGrid};
    return overrides ? others[position] : defaults[position];
}

// The selection wins over the current cell, because the two can differ; -1 means there is neither.
// Callers that index a record with the result first raise -1 to 0 or return.
int TFormDisplay::SelectedRow(const QTableWidget* grid) const
{
    if (grid == nullptr)
        return -1;
    const QList<QTableWidgetSelectionRange> ranges = grid->selectedRanges();
    if (!ranges.isEmpty())
        return ranges.first().topRow();
    return grid->currentRow();
}

// Reads the marker that SetRow stores in column 0: a nonzero value, which is the channel id or,
// for a bottom line, the sum of its ids, means the row holds something. A missing item or row -1
// counts as blank.
bool TFormDisplay::RowFilled(const QTableWidget* grid, int row) const
{
    const QTableWidgetItem* item = grid != nullptr && row >= 0 ? grid->item(row, 0) : nullptr;
    return item != nullptr && item->data(Qt::UserRole).toInt() != 0;
}

void TFormDisplay::SetPicture(int index)
{
    // Focus moves call this often, so the pixmap is replaced only when the marked part changes.
    if (index == m_picture)
        return;
    m_picture = index;
    static const DisplayPart parts[] = {DisplayPart::None, DisplayPart::BarGraph, DisplayPart::Centre, DisplayPart::Left,
                                        DisplayPart::Right, DisplayPart::Top, DisplayPart::Bottom};
    DisplayPaintBox->setPixmap(DisplayPicture(parts[std::clamp(index, 0, 6)]));
}

// Returns a view into the section, not a copy, so writing through it edits the working bytes. It
// is meant for use inside the Edit call that lent the section.
CDisplayBytes TFormDisplay::ModeIn(CDisplayBytes section, int mode)
{
    return section.Part(ModeOffset(mode), kModeSize);
}

// Part of a mode's data lies outside its mode record, in a block per mode elsewhere in the setup,
// so snapshot and undo have to carry both. It takes a raw setup pointer because it serves the
// section, m_snapshot and m_undo alike. A null pointer is treated as a setup of size 0.
CDisplayBytes TFormDisplay::ModeSettings(std::uint8_t* setup, int mode) const
{
    return CDisplayBytes(setup, setup != nullptr ? kSetupSize : 0)
        .Part(kModeSettings + kModeSettingsSize * static_cast<std::size_t>(mode), kModeComparisonCount);
}

// Selection -----------------------------------------------------------------

void TFormDisplay::GridEnter(QTableWidget* grid)
{
    // Makes this grid the one that the buttons and the menu act on. m_currentGrid is set before a
    // row is selected, because GridSelectRow ignores signals from any other grid.
    m_currentGrid = grid;
    m_lastFocused = grid;
    for (QTableWidget* other : ModeGrids())
        if (other != grid) {
            // The other grids lose their selection, so the highlighted row is the one the buttons
            // act on. Blocked signals keep this clearing from being reported as a row change.
            const QSignalBlocker block(other);
            other->clearSelection();
            other->setCurrentCell(-1, -1);
        }
    // A grid entered without a selection gets its first row, so that a button pressed next has
    // something to act on.
    if (SelectedRow(grid) < 0 && grid->rowCount() > 0)
        grid->selectRow(0);
    const GridKind kind = KindOf(grid);
    static const int positionPictures[] = {5, 3, 4};
    int picture = 0;
    if (kind == GridKind::BarGraph)
        picture = 1;
    else if (kind == GridKind::Centre)
        picture = 2;
    else if (kind == GridKind::Numeric || kind == GridKind::NumericOverride)
        picture = positionPictures[PositionOf(grid)];
    else if (kind == GridKind::Lines || kind == GridKind::OverrideLines)
        picture = 6;
    SetPicture(picture);
    UpdateButtons();
}

// Only the current grid may change the buttons; a row change in another grid is passed over. The
// row number is not needed, because UpdateButtons reads the selection itself.
void TFormDisplay::GridSelectRow(QTableWidget* grid, int row)
{
    if (grid != m_currentGrid)
        return;
    (void)row;
    UpdateButtons();
}

// In a two-row override grid, a filled row 0 can go down and a filled row 1 can go up. A one-row
// grid fails both row tests, so single items offer no move. A blank row can be neither moved nor
// cleared.
void TFormDisplay::UpdateButtons()
{
    const int row = SelectedRow(m_currentGrid);
    const bool filled = RowFilled(m_currentGrid, row);
    const int rows = m_currentGrid != nullptr ? m_currentGrid->rowCount() : 0;
    UpBitBtn->setEnabled(row > 0 && filled);
    DownBitBtn->setEnabled(row >= 0 && row < rows - 1 && filled);
    DeleteButton->setEnabled(filled);
    MenuClear->setEnabled(filled);
    UpdateClipboardButtons();
    UpdateUndoButton();
}

// Copying needs a filled row, but pasting needs only a clipboard that fits, so an item can be
// pasted onto a blank row.
void TFormDisplay::UpdateClipboardButtons()
{
    const bool filled = RowFilled(m_currentGrid, SelectedRow(m_currentGrid));
    CopyBitBtn->setEnabled(filled);
    MenuCopy->setEnabled(filled);
    const bool fits = ClipboardFits();
    PasteBitBtn->setEnabled(fits);
    MenuPaste->setEnabled(fits);
}

// m_undoBits has one bit per mode: bit 2 set means that mode 2 can be undone. The button therefore
// follows the tab shown.
void TFormDisplay::UpdateUndoButton()
{
    UndoBitBtn->setEnabled((m_undoBits & (1U << m_mode)) != 0);
}

// A default and an override numeric accept each other's copy, and so do plain and override lines.
// Bar graph, centre and gain / loss records fit only their own kind. The page label, or no grid at
// all, accepts nothing.
bool TFormDisplay::ClipboardFits() const
{
    switch (KindOf(m_currentGrid)) {
    case GridKind::BarGraph:
        return (m_clipKinds & ClipBarGraph) != 0;
    case GridKind::Centre:
        return (m_clipKinds & ClipCentre) != 0;
    case GridKind::GainLoss:
        return (m_clipKinds & ClipGainLoss) != 0;
    case GridKind::Numeric:
    case GridKind::NumericOverride:
        return (m_clipKinds & (ClipNumeric | ClipNumericOverride)) != 0;
    case GridKind::Lines:
    case GridKind::OverrideLines:
        return (m_clipKinds & (ClipLine | ClipOverrideLine)) != 0;
    default:
        return false;
    }
}

// Grid fill -----------------------------------------------------------------

void TFormDisplay::SetRow(QTableWidget* grid, int row, const std::vector<std::string>& cells, std::int32_t object)
{
    // Existing items are reused, so refilling a grid keeps its selection. A column past the end of
    // cells keeps its earlier text: the gain / loss grid has two columns but is given one cell.
    // The object goes into column 0, where RowFilled looks for it.
    for (int column = 0; column < grid->columnCount(); ++column) {
        QTableWidgetItem* item = grid->item(row, column);
        if (item == nullptr) {
            item = new QTableWidgetItem;
            grid->setItem(row, column, item);
        }
        if (static_cast<std::size_t>(column) < cells.size())
            item->setText(AnsiToUnicode(cells[static_cast<std::size_t>(column)]));
        if (column == 0)
            item->setData(Qt::UserRole, object);
    }
}

// Refills the grids of the mode page from the working bytes, so a change is made in the section
// first and then shown by calling this. Nothing happens without a section or without the channel
// texts.
void TFormDisplay::ShowMode()
{
    if (!m_section.Present() || !m_texts)
        return;
    m_section.Edit([this](CDisplayBytes section) {
        const CDisplayBytes mode = ModeIn(section, m_mode);
        // The label row carries object 0, so RowFilled sees it as blank and the Clear and Copy
        // buttons stay off for it.
        SetRow(PageLabelStringGrid, 0, {GetDisplayModeName(section.Data(), m_mode, true)}, 0);
        ShowBarGraph(mode);
        for (int position = 0; position < kNumericCount; ++position)
            ShowNumeric(mode, position);
        ShowCentre(mode);
        ShowGainLoss(mode);
        ShowBottomLines(mode);
    });
    // The buttons come last, as they depend on the row markers just stored.
    UpdateButtons();
}

void TFormDisplay::ShowBarGraph(CDisplayBytes mode)
{
    const CDisplayBytes bar = mode.Part(kBarGraph, kBarGraphSize);
    // BarGraphTexts receives both strings to fill in, and they start out as the texts already on
    // show.
    std::string name = BarStringGrid->item(0, 0) != nullptr ? UnicodeToAnsi(BarStringGrid->item(0, 0)->text()) : "";
    std::string range = BarStringGrid->item(0, 1) != nullptr ? UnicodeToAnsi(BarStringGrid->item(0, 1)->text()) : "";
    m_texts->BarGraphTexts(bar, name, range);
    SetRow(BarStringGrid, 0, {name, range}, bar.Int16(kBarChannel));
    // The range takes what it needs, the name the rest.
    const int margin = 8;
    // With a 200 pixel viewport and a range text of 52 pixels, the range column gets 60 and the
    // name 140. A range wider than the grid leaves the name a width of 0 rather than a negative
    // one.
    const int rangeWidth = BarStringGrid->fontMetrics().horizontalAdvance(AnsiToUnicode(range)) + margin;
    const int width = BarStringGrid->viewport()->width();
    BarStringGrid->setColumnWidth(1, rangeWidth);
    BarStringGrid->setColumnWidth(0, std::max(width - rangeWidth, 0));
}

void TFormDisplay::ShowNumeric(CDisplayBytes mode, int position)
{
    const CDisplayBytes numeric =
        mode.Part(kNumerics + kNumericSize * static_cast<std::size_t>(position), kNumericSize);
    // Item 0 is the default and has a grid of its own; items 1 and 2 become rows 0 and 1 of the
    // override grid.
    for (int item = 0; item < kNumericItemCount; ++item) {
        const CDisplayBytes record = numeric.Part(kNumericItemSize * static_cast<std::size_t>(item), kNumericItemSize);
        QTableWidget* grid = NumericGrid(position, item > 0);
        SetRow(grid, item > 0 ? item - 1 : 0,
               {m_texts->ItemText(record), CDisplayModeTexts::NumericPreview(record, position)},
               record.Int16(kItemChannel));
    }
    FitColumns(NumericGrid(position, false));
    FitColumns(NumericGrid(position, true));
}

void TFormDisplay::ShowCentre(CDisplayBytes mode)
{
    const CDisplayBytes gear = mode.Part(kGear, kGearSize);
    const std::string text = m_texts->ItemText(gear);
    // The second column is a fixed sample rather than a preview computed from the record, and it
    // appears only when the gear has a text.
    SetRow(CenterStringGrid, 0, {text, text.empty() ? std::string() : std::string("<9>")}, gear.Int16(kGearChannel));
    FitColumns(CenterStringGrid);
}

void TFormDisplay::ShowGainLoss(CDisplayBytes mode)
{
    const CDisplayBytes gainLoss = mode.Part(kGainLoss, kGainLossSize);
    SetRow(GainLossStringGrid, 0, {m_texts->GainLossText(gainLoss)}, gainLoss.Int16(0));
}

// Gives the last column the width of its longest text and shares the rest among the others. With a
// 300 pixel grid, a 1 pixel frame and a 60 pixel text, the last column gets 60 + 2 + 8 = 70 and a
// single other column 300 - 2 - 70 = 228. The other columns keep at least 20.
void TFormDisplay::FitColumns(QTableWidget* grid) const
{
    const int edge = grid->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, grid);
    const int last = grid->columnCount() - 1;
    int widest = 0;
    for (int row = 0; row < grid->rowCount(); ++row)
        if (const QTableWidgetItem* item = grid->item(row, last))
            widest = std::max(widest, grid->fontMetrics().horizontalAdvance(item->text()));
    const int lastWidth = widest + 2 * edge + 8;
    int rest = grid->width() - 2 * edge - lastWidth;
    if (grid->verticalScrollBar()->isVisible())
        rest -= grid->verticalScrollBar()->width();
    grid->setColumnWidth(last, lastWidth);
    for (int column = 0; column < last; ++column)
        grid->setColumnWidth(column, std::max(rest / std::max(last, 1), 20));
}

// Fills both line grids in one pass because they share their column widths: a column is measured
// by its longest text in either grid, so the plain and override lines stand in line under each
// other.
void TFormDisplay::ShowBottomLines(CDisplayBytes mode)
{
    std::array<int, 4> widths {};
    int used[2] = {0, 0};
    QTableWidget* const grids[] = {BottomStringGrid, BottomInfoStringGrid};
    for (int g = 0; g < 2; ++g) {
        const bool overrides = g == 1;
        const int count = overrides ? kOverrideLineCount : kAlphaLineCount;
        const std::size_t size = overrides ? kOverrideLineSize : kAlphaLineSize;
        const std::size_t first = overrides ? kOverrideLines : kAlphaLines;
        for (int row = 0; row < count; ++row) {
            const CDisplayBytes line = mode.Part(first + size * static_cast<std::size_t>(row), size);
            std::vector<std::string> cells;
            std::int32_t sum = 0;
            for (int i = 0; i < kAlphaItemCount; ++i) {
                const CDisplayBytes item = line.Part(kAlphaItemSize * static_cast<std::size_t>(i), kAlphaItemSize);
                cells.push_back(m_texts->ItemText(item));
                // The sum of the channel ids becomes the row's marker, so a line with any one of
                // its items set counts as filled.
                sum += item.Int16(kItemChannel);
            }
            char number[8];
            // The number is right aligned in two places, so row 0 starts with " 1: " and row 9
            // with "10: ". A blank line still shows its number; what makes it blank is the marker,
            // not the text.
            std::snprintf(number, sizeof number, "%2d: ", row + 1);
            cells[0] = number + cells[0];
            cells.push_back(CDisplayModeTexts::LinePreview(line));
            SetRow(grids[g], row, cells, sum);
            // Counts filled lines wherever they stand, gaps or not; gaps are closed only on OK.
            if (sum != 0)
                ++used[g];
            for (std::size_t c = 0; c < widths.size(); ++c)
                widths[c] = std::max(widths[c], grids[g]->fontMetrics().horizontalAdvance(AnsiToUnicode(cells[c])) + 8);
        }
    }
    FitLineColumns(widths);
    BottomLabel->setText(AnsiToUnicode(CDisplayModeTexts::BottomLabel(used[0], used[1])));
}

// Spreads the spare width over the three item columns, while the preview keeps its measured width.
// With 110 pixels to spare, each gets 36 and column 2 also takes the remaining 2. A grid that is
// too narrow gives a negative spare, which shrinks the same columns, though not below 16.
void TFormDisplay::FitLineColumns(const std::array<int, 4>& widths)
{
    for (QTableWidget* grid : {BottomStringGrid, BottomInfoStringGrid}) {
        // The width of the scroll bar is set aside even while it is hidden, so two grids of equal
        // width get equal columns whether or not they scroll.
        int sum = grid->verticalScrollBar()->sizeHint().width();
        for (int width : widths)
            sum += width;
        const int spare = grid->width() - sum;
        const int share = spare / 3;
        for (int column = 0; column < 4; ++column) {
            int width = widths[static_cast<std::size_t>(column)];
            if (column < 3)
                width += share + (column == 2 ? spare - 3 * share : 0);
            grid->setColumnWidth(column, std::max(width, 16));
        }
    }
}

// Editing -------------------------------------------------------------------

void TFormDisplay::SnapshotMode()
{
    // Opens a change: keeps the mode's record and its settings block as they are now and clears
    // m_changed. It has to run before the edit. Only the current mode's share of m_snapshot is
    // refreshed, so the bytes of other modes in it may be old.
    m_section.Edit([this](CDisplayBytes section) {
        if (section.Size() == 0)
            return;
        const std::size_t mode = ModeOffset(m_mode);
        std::memcpy(m_snapshot.data() + mode, section.Data() + mode, kModeSize);
        const CDisplayBytes settings = ModeSettings(section.Data(), m_mode);
        ModeSettings(m_snapshot.data(), m_mode).CopyIn(0, settings.Data(), settings.Size());
        m_changed = false;
    });
}

// Compares with the snapshot, so an editor accepted without a real change uses up no undo step. It
// looks at the mode record only; OptionButtonClick compares the settings block itself. It sets
// m_changed but never clears it, which is left to SnapshotMode.
void TFormDisplay::MarkChanged()
{
    m_section.Edit([this](CDisplayBytes section) {
        if (section.Size() == 0)
            return;
        const std::size_t mode = ModeOffset(m_mode);
        if (std::memcmp(m_snapshot.data() + mode, section.Data() + mode, kModeSize) != 0)
            m_changed = true;
    });
}

// Closes the change begun by SnapshotMode. The snapshot replaces the mode's undo copy only when
// m_changed is set, so an edit without effect leaves the earlier undo step usable. A mode has one
// step: a second change overwrites the first.
void TFormDisplay::CommitUndo()
{
    if (m_changed && m_section.Present()) {
        const std::size_t mode = ModeOffset(m_mode);
        std::memcpy(m_undo.data() + mode, m_snapshot.data() + mode, kModeSize);
        const CDisplayBytes settings = ModeSettings(m_snapshot.data(), m_mode);
        ModeSettings(m_undo.data(), m_mode).CopyIn(0, settings.Data(), settings.Size());
        m_undoBits |= 1U << m_mode;
    }
    UpdateUndoButton();
}

void TFormDisplay::RefreshMode()
{
    ShowMode();
}

// Runs one item editor inside the snapshot and undo bracket. The caller has given the editor the
// clone to work on, so what remains here is to find out whether the bytes changed. refreshNeeded
// points at the editor's own flag and is read after the dialog ends, so a cancelled editor can
// still ask for a refresh.
void TFormDisplay::EditItem(QDialog& editor, const std::uint8_t* refreshNeeded)
{
    SnapshotMode();
    const bool accepted = ExecDialog(editor) == QDialog::Accepted;
    if (accepted)
        MarkChanged();
    if (accepted || *refreshNeeded != 0)
        TabChanged();
    CommitUndo();
}

// Opens the editor that belongs to the grid's kind, on the selected row. The gain / loss and page
// label grids have none and end in the default case.
void TFormDisplay::GridDoubleClick(QTableWidget* grid)
{
    if (grid != m_currentGrid)
        GridEnter(grid);
    if (m_clone == nullptr)
        return;
    const int row = std::max(SelectedRow(grid), 0);
    switch (KindOf(grid)) {
    case GridKind::BarGraph: {
        TFormDisplayBarGraph editor(m_clone.get(), nullptr, m_mode);
        EditItem(editor, &editor.RefreshNeeded);
        break;
    }
    case GridKind::Centre: {
        TFormDisplayGear editor(m_clone.get(), nullptr, m_mode);
        EditItem(editor, &editor.RefreshNeeded);
        break;
    }
    case GridKind::Numeric:
    case GridKind::NumericOverride: {
        const int position = PositionOf(grid);
        // Item 0 is the default; override row 0 gives item 1 and row 1 gives item 2, the same
        // numbering as in kItemNames and in the numeric record.
        const int item = KindOf(grid) == GridKind::Numeric ? 0 : std::min(row, 1) + 1;
        TFormDisplayNumeric editor(m_clone.get(), nullptr, item, position, m_mode);
        editor.setWindowTitle(QString::fromLatin1(kPositionNames[position]) + QStringLiteral(" - ") +
                              QString::fromLatin1(kItemNames[item]));
        EditItem(editor, &editor.RefreshNeeded);
        break;
    }
    case GridKind::Lines:
    case GridKind::OverrideLines: {
        const bool overrides = KindOf(grid) == GridKind::OverrideLines;
        TFormDisplayAlpha editor(m_clone.get(), nullptr, m_mode);
        editor.setWindowTitle((overrides ? QStringLiteral("Bottom Override - line ") : QStringLiteral("Bottom - line ")) +
                              QString::number(row + 1));
        // The line is passed through fields rather than the constructor, so they have to be set
        // before EditItem runs the dialog.
        editor.LineIndex = row;
        editor.Override = overrides;
        EditItem(editor, &editor.RefreshNeeded);
        break;
    }
    default:
        break;
    }
}

void TFormDisplay::ChangeButtonClick()
{
    if (m_currentGrid == nullptr) {
        ShowMessageBox(QStringLiteral("Please select an item to change."), QStringLiteral("Change"), MB_OK);
        return;
    }
    GridDoubleClick(m_currentGrid);
}

// Finds the bytes of the selected item and reports their kind as one clipboard bit. Clear, copy
// and paste go through it, so they agree on what is selected. The view points into the section
// passed in and is for use only while that is lent. For the page label, or with no grid, kind is 0
// and the view is empty.
CDisplayBytes TFormDisplay::SelectedThing(CDisplayBytes section, unsigned& kind) const
{
    const CDisplayBytes mode = ModeIn(section, m_mode);
    const int row = std::max(SelectedRow(m_currentGrid), 0);
    kind = 0;
    switch (KindOf(m_currentGrid)) {
    case GridKind::BarGraph:
        kind = ClipBarGraph;
        return mode.Part(kBarGraph, kBarGraphSize);
    case GridKind::Centre:
        kind = ClipCentre;
        return mode.Part(kGear, kGearSize);
    case GridKind::GainLoss:
        kind = ClipGainLoss;
        return mode.Part(kGainLoss, kGainLossSize);
    case GridKind::Numeric:
        kind = ClipNumeric;
        return mode.Part(kNumerics + kNumericSize * static_cast<std::size_t>(PositionOf(m_currentGrid)),
                         kNumericItemSize);
    case GridKind::NumericOverride:
        kind = ClipNumericOverride;
        // Row 0 lands on item 1 and row 1 on item 2, because the default comes first in the
        // numeric.
        return mode.Part(kNumerics + kNumericSize * static_cast<std::size_t>(PositionOf(m_currentGrid)) +
                             kNumericItemSize * static_cast<std::size_t>(std::min(row, 1) + 1),
                         kNumericItemSize);
    case GridKind::Lines:
        kind = ClipLine;
        return mode.Part(kAlphaLines + kAlphaLineSize * static_cast<std::size_t>(row), kAlphaLineSize);
    case GridKind::OverrideLines:
        kind = ClipOverrideLine;
        return mode.Part(kOverrideLines + kOverrideLineSize * static_cast<std::size_t>(row), kOverrideLineSize);
    default:
        return CDisplayBytes(nullptr, 0);
    }
}

void TFormDisplay::DeleteButtonClick()
{
    if (m_currentGrid == nullptr) {
        ShowMessageBox(QStringLiteral("Please select an item to clear."), QStringLiteral("Clear"), MB_OK);
        return;
    }
    // Clearing covers the whole record unless a case below sets a smaller count. Bar graph, centre
    // and gain / loss use a count of their own, and the bytes of the record beyond it keep their
    // values.
    std::size_t bytes = m_section.Edit([this](CDisplayBytes section) {
        unsigned kind = 0;
        return SelectedThing(section, kind).Size();
    });
    const int row = std::max(SelectedRow(m_currentGrid), 0);
    QString name;
    switch (KindOf(m_currentGrid)) {
    case GridKind::BarGraph:
        name = QStringLiteral("Bar Graph");
        bytes = 4;
        break;
    case GridKind::Centre:
        name = QStringLiteral("Center Numeric");
        bytes = kGearCleared;
        break;
    case GridKind::GainLoss:
        name = QStringLiteral("Gain / Loss Bar");
        bytes = 4;
        break;
    case GridKind::Numeric:
        name = QString::fromLatin1(kPositionNames[PositionOf(m_currentGrid)]) + QStringLiteral(" - Default");
        break;
    case GridKind::NumericOverride:
        name = QString::fromLatin1(kPositionNames[PositionOf(m_currentGrid)]) + QStringLiteral(" - ") +
               QString::fromLatin1(kItemNames[std::min(row, 1) + 1]);
        break;
    case GridKind::Lines:
        name = QStringLiteral("Bottom - Line ") + QString::number(row + 1);
        break;
    case GridKind::OverrideLines:
        name = QStringLiteral("Bottom Override - Line ") + QString::number(row + 1);
        break;
    default:
        return;
    }
    if (ShowMessageBox(QStringLiteral("Are you sure you want to clear the \"") + name + QStringLiteral("\" item ?"),
                       QStringLiteral("Clear Item"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Taken after the question, so answering No leaves the snapshot and the undo step alone.
    SnapshotMode();
    m_section.Edit([this, bytes](CDisplayBytes section) {
        unsigned kind = 0;
        SelectedThing(section, kind).Zero(0, bytes);
    });
    // A confirmed clear counts as a change without a comparison. The used counts in the mode
    // record are not adjusted here; RecountUsed works them out on OK.
    m_changed = true;
    CommitUndo();
    RefreshMode();
}

// The swap takes items 1 and 2, the only two overrides, so moving up and moving down are the same
// exchange and no direction is passed. The default, item 0, stays where it is.
void TFormDisplay::SwapOverrides(int position)
{
    m_section.Edit([this, position](CDisplayBytes section) {
        const CDisplayBytes numeric =
            ModeIn(section, m_mode).Part(kNumerics + kNumericSize * static_cast<std::size_t>(position), kNumericSize);
        SwapBytes(numeric.Part(kNumericItemSize, kNumericItemSize),
                  numeric.Part(2 * kNumericItemSize, kNumericItemSize));
    });
}

// Whole line records trade places, so whatever is stored with a line moves along with it.
void TFormDisplay::SwapLines(QTableWidget* grid, int row, int other)
{
    const bool overrides = KindOf(grid) == GridKind::OverrideLines;
    const std::size_t first = overrides ? kOverrideLines : kAlphaLines;
    const std::size_t size = overrides ? kOverrideLineSize : kAlphaLineSize;
    m_section.Edit([&](CDisplayBytes section) {
        const CDisplayBytes mode = ModeIn(section, m_mode);
        SwapBytes(mode.Part(first + size * static_cast<std::size_t>(row), size),
                  mode.Part(first + size * static_cast<std::size_t>(other), size));
    });
}

// Only overrides and bottom lines have an order to change. A step of -1 from row 2 swaps it with
// row 1. A move past either end returns before the snapshot, so the undo step is not touched.
void TFormDisplay::MoveSelected(int step)
{
    const GridKind kind = KindOf(m_currentGrid);
    const bool lines = kind == GridKind::Lines || kind == GridKind::OverrideLines;
    if (kind != GridKind::NumericOverride && !lines) {
        ShowMessageBox(step < 0 ? QStringLiteral("Please select an item to move up.")
                                : QStringLiteral("Please select an item to move down."),
                       QStringLiteral("Move"), MB_OK);
        return;
    }
    const int row = SelectedRow(m_currentGrid);
    const int target = row + step;
    if (row < 0 || target < 0 || target >= m_currentGrid->rowCount())
        return;
    SnapshotMode();
    if (kind == GridKind::NumericOverride)
        SwapOverrides(PositionOf(m_currentGrid));
    else
        SwapLines(m_currentGrid, row, target);
    m_changed = true;
    CommitUndo();
    RefreshMode();
    // The selection follows the moved item, so the same button can be pressed again to move it
    // further. UpdateButtons runs once more because the directions on offer depend on the new row.
    m_currentGrid->selectRow(target);
    m_currentGrid->scrollToItem(m_currentGrid->item(target, 0));
    UpdateButtons();
}

void TFormDisplay::UpBitBtnClick()
{
    MoveSelected(-1);
}

void TFormDisplay::DownBitBtnClick()
{
    MoveSelected(1);
}

// Copies the selected record to the form's own clipboard, at an offset taken from the mode
// record's layout. The old content is wiped first, so one kind is held at a time. Changing the tab
// does not reset it, which lets an item be copied from one mode to another.
void TFormDisplay::MenuCopyClick()
{
    std::fill(m_clipboard.begin(), m_clipboard.end(), 0);
    m_clipKinds = 0;
    if (m_currentGrid != nullptr) {
        m_section.Edit([this](CDisplayBytes section) {
            unsigned kind = 0;
            const CDisplayBytes thing = SelectedThing(section, kind);
            std::size_t place = 0;
            switch (kind) {
            case ClipBarGraph:
                place = kBarGraph;
                break;
            case ClipCentre:
                place = kGear;
                break;
            case ClipGainLoss:
                place = kGainLoss;
                break;
            case ClipNumeric:
            case ClipNumericOverride:
                // A numeric goes into the first slot whatever its position, so a copy of a right
                // override can be pasted as the top default. Lines likewise go to the place of the
                // first line.
                place = kNumerics;
                break;
            case ClipLine:
                place = kAlphaLines;
                break;
            case ClipOverrideLine:
                place = kOverrideLines;
                break;
            default:
                break;
            }
            if (kind != 0 && thing.Size() > 0) {
                CDisplayBytes(m_clipboard.data(), m_clipboard.size()).CopyIn(place, thing.Data(), thing.Size());
                m_clipKinds = kind;
            }
        });
    }
    MenuCopy->setEnabled(true);
    UpdateClipboardButtons();
}

// Reads back from the fixed places that MenuCopyClick used, after ClipboardFits has made sure that
// the held kind suits the grid. Pasting bytes equal to those already there leaves the undo step as
// it was, because MarkChanged compares.
void TFormDisplay::MenuPasteClick()
{
    if (!ClipboardFits())
        return;
    SnapshotMode();
    m_section.Edit([this](CDisplayBytes section) {
        unsigned kind = 0;
        const CDisplayBytes thing = SelectedThing(section, kind);
        const CDisplayBytes held(m_clipboard.data(), m_clipboard.size());
        switch (KindOf(m_currentGrid)) {
        case GridKind::BarGraph:
            thing.CopyIn(0, held.Part(kBarGraph, kBarGraphSize).Data(), kBarGraphSize);
            break;
        case GridKind::Centre:
            thing.CopyIn(0, held.Part(kGear, kGearSize).Data(), kGearSize);
            break;
        case GridKind::GainLoss:
            thing.CopyIn(0, held.Part(kGainLoss, kGainLossSize).Data(), kGainLossSize);
            break;
        case GridKind::Numeric:
        case GridKind::NumericOverride:
            thing.CopyIn(0, held.Part(kNumerics, kNumericItemSize).Data(), kNumericItemSize);
            break;
        case GridKind::Lines:
        case GridKind::OverrideLines:
            // A plain line and an override line share their first 192 bytes.
            if ((m_clipKinds & ClipLine) != 0)
                thing.CopyIn(0, held.Part(kAlphaLines, kAlphaLineSize).Data(), kAlphaLineSize);
            else
                thing.CopyIn(0, held.Part(kOverrideLines, kOverrideLineSize).Data(),
                             std::min(thing.Size(), kOverrideLineSize));
            break;
        default:
            break;
        }
    });
    MarkChanged();
    CommitUndo();
    RefreshMode();
}

// Swaps the current bytes with the undo copy, the mode record and its settings block together, so
// the two cannot drift apart. The mode's bit is then cleared, which uses up the step: the button
// stays off until the next change in this mode.
void TFormDisplay::UndoBitBtnClick()
{
    if ((m_undoBits & (1U << m_mode)) == 0 || !m_section.Present())
        return;
    m_section.Edit([this](CDisplayBytes section) {
        const std::size_t mode = ModeOffset(m_mode);
        std::swap_ranges(section.Data() + mode, section.Data() + mode + kModeSize, m_undo.data() + mode);
        SwapBytes(ModeSettings(section.Data(), m_mode), ModeSettings(m_undo.data(), m_mode));
    });
    m_undoBits &= ~(1U << m_mode);
    RefreshMode();
}

void TFormDisplay::OptionButtonClick()
{
    if (m_clone == nullptr || !m_section.Present())
        return;
    SnapshotMode();
    TFormDisplaySettings settings(m_clone.get(), this, m_mode);
    ExecDialog(settings);
    // The dialog's result is not consulted; whether something changed is read from the bytes. A
    // different bottom timeout or settings block arms the undo. MarkChanged would not do here,
    // because it does not look at the settings block.
    const bool changed = m_section.Edit([this](CDisplayBytes section) {
        const CDisplayBytes mode = ModeIn(section, m_mode);
        const CDisplayBytes before = CDisplayBytes(m_snapshot.data(), kSetupSize).Part(ModeOffset(m_mode), kModeSize);
        const CDisplayBytes blockNow = ModeSettings(section.Data(), m_mode);
        const CDisplayBytes blockBefore = ModeSettings(m_snapshot.data(), m_mode);
        return mode.Int16(kBottomTimeout) != before.Int16(kBottomTimeout) ||
               std::memcmp(blockNow.Data(), blockBefore.Data(), blockNow.Size()) != 0;
    });
    if (changed)
        m_changed = true;
    if (settings.RefreshNeeded != 0)
        TabChanged();
    CommitUndo();
}

// The dialog is given m_section itself rather than the clone. Once it is accepted, the current
// mode is compared with its snapshot and shown again; after a cancel, CommitUndo finds m_changed
// still clear and keeps the earlier step.
void TFormDisplay::CopyButtonClick()
{
    if (!m_section.Present())
        return;
    SnapshotMode();
    TFormDisplayAssign assign(m_section, this, m_mode);
    if (ExecDialog(assign) == QDialog::Accepted) {
        MarkChanged();
        TabChanged();
    }
    CommitUndo();
}

// OK ------------------------------------------------------------------------

void TFormDisplay::CompactLines(int mode, QTableWidget* grid)
{
    // Closes gaps in the working copy, so that the used entries stand first and keep their order.
    m_section.Edit([&](CDisplayBytes section) {
        const CDisplayBytes record = ModeIn(section, mode);
        const GridKind kind = KindOf(grid);
        if (kind == GridKind::NumericOverride) {
            const CDisplayBytes numeric =
                record.Part(kNumerics + kNumericSize * static_cast<std::size_t>(PositionOf(grid)), kNumericSize);
            // With two overrides one test is enough: a blank first and a used second trade places.
            if (numeric.Int16(kNumericItemSize) <= 0 && numeric.Int16(2 * kNumericItemSize) > 0)
                SwapBytes(numeric.Part(kNumericItemSize, kNumericItemSize),
                          numeric.Part(2 * kNumericItemSize, kNumericItemSize));
            return;
        }
        const bool overrides = kind == GridKind::OverrideLines;
        const int count = overrides ? kOverrideLineCount : kAlphaLineCount;
        const std::size_t first = overrides ? kOverrideLines : kAlphaLines;
        const std::size_t size = overrides ? kOverrideLineSize : kAlphaLineSize;
        auto line = [&](int index) { return record.Part(first + size * static_cast<std::size_t>(index), size); };
        int firstEmpty = -1;
        for (int index = 0; index < count; ++index) {
            const bool empty = LineEmpty(line(index)) && (overrides || index > 0);
            if (empty) {
                if (firstEmpty < 0)
                    firstEmpty = index;
            } else if (firstEmpty >= 0) {
                SwapBytes(line(firstEmpty), line(index));
                ++firstEmpty;
            }
        }
    });
}

// Rebuilds the counts stored in the setup from the channel ids, mode by mode. The counts for lines
// and numeric items are one past the last used index, not the number in use: with numeric items 0
// and 2 used, the count is 3.
void TFormDisplay::RecountUsed(std::uint8_t* setup) const
{
    for (int mode = 0; mode < kModeCount; ++mode) {
        const CDisplayBytes record = CDisplayBytes(setup, kSetupSize).Part(ModeOffset(mode), kModeSize);
        auto lastUsed = [&record](std::size_t first, std::size_t size, int count) {
            // Each line's own item count is stored on the way. Unlike the result of lastUsed, it
            // is the plain number of items with a channel, and a blank line gets 0.
            int last = 0;
            for (int index = 0; index < count; ++index) {
                const CDisplayBytes line = record.Part(first + size * static_cast<std::size_t>(index), size);
                int items = 0;
                for (int i = 0; i < kAlphaItemCount; ++i)
                    if (line.Int16(kAlphaItemSize * static_cast<std::size_t>(i) + kItemChannel) > 0)
                        ++items;
                line.SetInt16(kLineItemsUsed, items);
                if (items > 0)
                    last = index + 1;
            }
            return last;
        };
        record.SetInt16(kAlphaLinesUsed, lastUsed(kAlphaLines, kAlphaLineSize, kAlphaLineCount));
        record.SetInt16(kOverrideLinesUsed, lastUsed(kOverrideLines, kOverrideLineSize, kOverrideLineCount));
        for (int position = 0; position < kNumericCount; ++position) {
            const CDisplayBytes numeric =
                record.Part(kNumerics + kNumericSize * static_cast<std::size_t>(position), kNumericSize);
            int last = 0;
            for (int item = 0; item < kNumericItemCount; ++item)
                if (numeric.Int16(kNumericItemSize * static_cast<std::size_t>(item)) > 0)
                    last = item + 1;
            numeric.SetInt16(kNumericItemsUsed, last);
        }
    }
}

// Commits in stages that can each refuse: the Panel Studio checks before anything is written, then
// the common settings, then the channel count. After a refusal the window stays open. Without a
// configuration or a display section there is nothing to write, and it closes as accepted.
void TFormDisplay::OkButtonClick()
{
    if (m_config == nullptr || !m_section.Present()) {
        CloseAccepted();
        return;
    }
    if (m_panelStudio && (m_panelStudio->CheckReservedRange() || m_panelStudio->CheckDuplicateChannels()))
        return;
    // Only the working copy is compacted, and the restore point below does not cover it, so after
    // a later refusal the lines stay closed up.
    for (int mode = 0; mode < kModeCount; ++mode)
        for (QTableWidget* grid :
             {TopOverStringGrid, LeftOverStringGrid, RightOverStringGrid, BottomStringGrid, BottomInfoStringGrid})
            CompactLines(mode, grid);
    // A stop from here on puts the whole source image back.
    CImageRestorePoint before(m_config);
    // Held over the checks, which look the written channels up.
    CImageWriteHandle image = m_config->WriteImage();
    // The result is false only when the common settings refuse. A configuration without display
    // settings counts as committed, and the rest of OK still runs.
    const bool committed = image.Edit([this](std::span<std::uint8_t> bytes) {
        std::uint8_t* source = nullptr;
        if (!CDeviceConfigT<Dev_WFT>::GetDisplaySettings(bytes, source) || source == nullptr)
            return true;
        // The whole section is copied first, because the common settings are then written over it;
        // done the other way round, the copy would wipe them out. The recount comes last and reads
        // the lines just copied.
        m_section.Edit([source](CDisplayBytes working) { working.CopyOut(0, source, kSetupSize); });
        if (!CommitCommonSettings(source))
            return false;
        RecountUsed(source);
        return true;
    });
    if (!committed) {
        before.Restore();
        return;
    }
    // Written before the closing check, so that ChannelCountAllowsClose judges the configuration
    // as OK would leave it.
    CommitPanelStudio();
    if (!FormCloseQuery()) {
        before.Restore();
        ShowMode();
        return;
    }
    CloseAccepted();
}

bool TFormDisplay::FormCloseQuery()
{
    return ChannelCountAllowsClose(m_config);
}

// The grids are filled again here because their column widths are computed from the grid widths,
// and the first fill ran in the constructor, before the window had been shown.
void TFormDisplay::FormShow()
{
    PlaceWindow();
    ShowMode();
}

// Installed on the application as well as on the grids, so it also sees events meant for other
// windows; the window test limits Ctrl+Tab to this form. Returning true swallows an event, and the
// rest go on to the base class.
bool TFormDisplay::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->window() == this && key->key() == Qt::Key_Tab &&
            (key->modifiers() & Qt::ControlModifier) != 0) {
            // The press is swallowed and the tab moves on the release, so holding the keys down
            // does not run through the tabs. From the last of seven tabs, (6 + 1) % 7 leads back
            // to tab 0.
            if (type == QEvent::KeyRelease && !key->isAutoRepeat())
                TabControl->setCurrentIndex((TabControl->currentIndex() + 1) % TabControl->count());
            return true;
        }
    }
    if (watched == ListViewChannels && type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (ListViewKeyDown(key->key(), key->modifiers()))
            return true;
    }
    if (auto* grid = qobject_cast<QTableWidget*>(watched)) {
        if (type == QEvent::FocusIn)
            GridEnter(grid);
        else if (type == QEvent::FocusOut) {
            // Remembered so that TabChanged can give the focus back. m_currentGrid is left alone,
            // so a button that takes the focus still acts on this grid.
            m_lastFocused = grid;
            SetPicture(0);
        }
    }
    return QDialog::eventFilter(watched, event);
}
