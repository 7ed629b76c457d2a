/*
 * Shows the channels of a live stream as a sortable table and keeps its value cells current. A
 * slot table goes through BuildChannelList, which makes the rows, then SortAndFill, which orders
 * them and writes the cells; samples then pass through RefreshValues, and warning lists set a flag
 * that the draw handler turns red. The methods share m_rows, whose order must match the grid's
 * data rows: row i sits at grid row i plus the fixed rows. Samples are dropped until a slot table
 * with channels has been shown.
 */
#include "telemetry/gauges/form_channel_grid.h"

#include "app/controls/window_message.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/dictionary/channel_list_filers.h"
#include "foundation/grid_helpers.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "telemetry/gauges/gauge_value_text.h"
#include "telemetry/warning_messages.h"

#include <QActionGroup>
#include <QCollator>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Painted by StringGrid1DrawCell; the cell itself stays empty, so reading the grid's text does not
// return this.
const QString kNoChannelsText = QStringLiteral("No channels to display.");

// Stands in when a channel's own units cannot be built. The arguments match the default of
// ChannelGridChannel::Units, so unknown channels and failed units format alike.
DisplayUnits UnitlessUnits()
{
    return DisplayUnits(22, 0, 0, -1);
}

// Gives an empty string for a type outside 0 to 24 or one whose lookup throws, so the sort
// comparison and the cell texts can call it without handling errors.
std::string DataTypeName(std::int32_t dataType)
{
    if (dataType < 0 || dataType > 24)
        return std::string();
    try {
        return DisplayUnits::GetDataTypeName(dataType);
    } catch (const Exception&) {
        return std::string();
    }
}

// Below zero when a sorts before b, ignoring case, in the user's locale.
int CompareIgnoringCase(const std::string& a, const std::string& b)
{
    // Built once, on the first call, because a sort calls this many times.
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(AnsiToUnicode(a), AnsiToUnicode(b));
}

// A row's value as its cell shows it.
QString ValueText(const DisplayUnits& units, std::int32_t raw)
{
    return AnsiToUnicode(GaugeTimeText(units, raw, true, 0));
}

// The width a cell needs for its text: drawn 2 pixels in, with a gap before
// the next column.
int CellWidthFor(const QFontMetrics& metrics, const QString& text)
{
    return metrics.horizontalAdvance(text) + 6;
}

// Scales a width given for 96 dpi to the widget's screen, rounded to the nearest pixel. At 120
// dpi, 255 becomes 318.75, and adding 0.5 before the cast gives 319. Without a screen the width
// stays as it is.
int ScaledWidth(const QWidget& widget, int width)
{
    const QScreen* screen = widget.screen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return static_cast<int>(width * dpi / 96.0 + 0.5);
}

} // namespace

// Known channels come before unknown ones whatever the order chosen. An order other than 1 or 2
// sorts by name.
bool ChannelGridSortLess::operator()(const ChannelGridChannel& a, const ChannelGridChannel& b) const
{
    if (a.Known && b.Known) {
        switch (SortOrder) {
        case 1: return CompareIgnoringCase(a.Abbreviation, b.Abbreviation) < 0;
        case 2: {
            const std::string typeA = DataTypeName(a.Units.GetDataType());
            const std::string typeB = DataTypeName(b.Units.GetDataType());
            // The unit number decides only between rows whose type names are identical, which
            // keeps channels of one type grouped by unit.
            if (typeA != typeB)
                return CompareIgnoringCase(typeA, typeB) < 0;
            return a.Units.GetUnits() < b.Units.GetUnits();
        }
        default: return CompareIgnoringCase(a.Name, b.Name) < 0;
        }
    }
    // Unknown channels have no real name or type to compare, so they stay in slot order under
    // every sort.
    if (!a.Known && !b.Known)
        return a.SlotIndex < b.SlotIndex;
    return a.Known;
}

TFormChannelGrid::TFormChannelGrid(QWidget* owner) : QWidget(owner, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormChannelGrid"));
    setWindowTitle(QStringLiteral("FormChannelGrid"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    StringGrid1 = new TStringGridOwnerDraw(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setFrameShape(QFrame::NoFrame);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    StringGrid1->verticalScrollBar()->setTracking(true);
    StringGrid1->SetDefaultDrawText(false);
    StringGrid1->setWordWrap(false);
    StringGrid1->hide();
    layout->addWidget(StringGrid1);
    StringGrid1->OnDrawCell = [this](TStringGridOwnerDraw* sender, int column, int row, const QRect& rect,
                                     TGridDrawState state, QPainter& canvas) {
        StringGrid1DrawCell(sender, column, row, rect, state, canvas);
    };
    // Mouse presses in a Qt scroll area go to its viewport, so a filter on the grid itself would
    // not see them.
    StringGrid1->viewport()->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto* group = new QActionGroup(this);
    // Makes one checkable sort item. The action group is exclusive by default, so checking one
    // item unchecks the others.
    const auto addItem = [this, group](const char* name, const QString& caption,
                                       void (TFormChannelGrid::*handler)(QAction*)) {
        QAction* item = PopupMenu1->addAction(caption);
        item->setObjectName(QLatin1String(name));
        item->setCheckable(true);
        group->addAction(item);
        // Qt emits triggered when the item is activated but not from setChecked, so SetSortOrder
        // can check an item without coming back here.
        connect(item, &QAction::triggered, this, [this, handler, item] { (this->*handler)(item); });
        return item;
    };
    MenuItemSortByName = addItem("MenuItemSortByName", QStringLiteral("Sort By &Name"),
                                 &TFormChannelGrid::MenuItemSortByNameClick);
    MenuItemSortByAbbreviation = addItem("MenuItemSortByAbbreviation", QStringLiteral("Sort By &Abbreviation"),
                                         &TFormChannelGrid::MenuItemSortByAbbreviationClick);
    MenuItemSortByDataType = addItem("MenuItemSortByDataType", QStringLiteral("Sort By &Data Type"),
                                     &TFormChannelGrid::MenuItemSortByDataTypeClick);
    MenuItemSortByName->setChecked(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Asks for the menu at the moment of the click, so one given later through SetPopupMenu is
    // used without connecting again.
    const auto popup = [this](QWidget* from, const QPoint& at) {
        GetPopupMenu()->popup(from->mapToGlobal(at));
    };
    connect(this, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint& at) { popup(this, at); });
    // For a scroll area Qt reports this position in viewport coordinates, so it has to be mapped
    // from the viewport and not from the grid.
    connect(StringGrid1, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup(StringGrid1->viewport(), at); });

    resize(400, 300);
    FormCreate();
    // No rows exist yet, so this just stores the order; the null item leaves the Name item checked
    // as set above.
    SetSortOrder(0, nullptr);
}

TFormChannelGrid::~TFormChannelGrid() = default;

// Sets up what must stand before the first fill: the column count and the section sizes. The
// minimum sizes are lowered to 1 so that they cannot hold rows above kRowHeight or the icon column
// above its 16 pixels.
void TFormChannelGrid::FormCreate()
{
    StringGrid1->setColumnCount(GetColumnCount());
    StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    StringGrid1->verticalHeader()->setMinimumSectionSize(1);
    // The icon column is as wide as its icons.
    StringGrid1->horizontalHeader()->setMinimumSectionSize(1);
    ScaleAndFitGrid(*StringGrid1, false);
}

// The list is kept by pointer and must outlive its use here. Only the column count changes at
// once; texts are placed by ShowHeader, so the images are best given before the first slot table.
void TFormChannelGrid::SetImageList(const ImageList* images)
{
    m_images = images;
    StringGrid1->setColumnCount(GetColumnCount());
}

// Without images the columns move one to the left: Value is logical 3 and lands in grid column 2.
// Logical 0 then gives 0, the same as Name, so callers check m_images before using the icon
// column.
int TFormChannelGrid::GridColumn(int logical) const
{
    return m_images ? logical : std::max(0, logical - 1);
}

// Sorts again at once when there are rows. That refills the grid, so the value cells are blank
// until the next sample and the selection returns to the first data row.
void TFormChannelGrid::SetSortOrder(int order, QAction* item)
{
    if (order < 0 || order > 2)
        return;
    m_sortOrder = order;
    if (item)
        item->setChecked(true);
    if (!m_rows.empty())
        SortAndFill();
}

int TFormChannelGrid::GetChannelIdAtRow(int row) const
{
    // The cast to unsigned folds two checks into one. With one fixed row, header row 0 gives -1,
    // which wraps to the largest unsigned value and fails the size test; a current row of -1 fails
    // the same way.
    const auto index = static_cast<unsigned>(row - StringGrid1->FixedRows());
    if (index >= m_rows.size())
        return -1;
    return m_rows[index].ChannelId;
}

int TFormChannelGrid::GetSelectedChannelId() const
{
    return GetChannelIdAtRow(StringGrid1->currentRow());
}

bool TFormChannelGrid::event(QEvent* event)
{
    const int type = event->type();
    if (type == WM_TELEMETRY_WARNINGS) {
        // The type number alone does not prove the class, so an event that fails the cast goes on
        // to QWidget like any other.
        if (auto* warnings = dynamic_cast<TWarningListMessage*>(event)) {
            OnWarnings(warnings->List.get());
            return true;
        }
    }
    return QWidget::event(event);
}

// A null table leaves the present rows alone. New rows start out of warning, and the next call of
// OnWarnings marks them.
void TFormChannelGrid::ShowSlots(std::shared_ptr<const TelemetrySlotIds> slotIds)
{
    if (!slotIds)
        return;
    BuildChannelList(*slotIds);
    SortAndFill();
}

// A hidden grid is skipped to save work, and a disabled one is the empty grid, which has no value
// cells. A skipped sample is not kept; the cells catch up with the next one.
void TFormChannelGrid::ShowSample(const TelemetryValueStore& store)
{
    if (!StringGrid1->isVisible() || !StringGrid1->isEnabled())
        return;
    RefreshValues(store);
}

void TFormChannelGrid::OnWarnings(const CTelemetryWarningList* list)
{
    if (list == nullptr)
        return;
    m_warningList.Assign(*list);
    // Repaints just the rows whose state changed. The index can serve as a grid row because
    // SortAndFill writes the cells in the order of m_rows.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        ChannelGridChannel& row = m_rows[i];
        const bool inWarning = m_warningList.IsChannelInActiveWarning(row.ChannelId);
        if (inWarning == row.InWarning)
            continue;
        row.InWarning = inWarning;
        StringGrid1->InvalidateRow(static_cast<int>(i) + StringGrid1->FixedRows());
    }
}

void TFormChannelGrid::BuildChannelList(const TelemetrySlotIds& slotIds)
{
    m_rows.clear();
    // The slot table holds the real-time ids first and the end-of-lap ids after them. SlotIndex is
    // counted from the start of the chosen half: in end-of-lap mode, slot 5 reads its id at
    // kTelemetryRealTimeSlots + 5 but keeps SlotIndex 5, which RefreshValues uses in
    // EndOfLapValues.
    const int first = m_endOfLap ? kTelemetryRealTimeSlots : 0;
    const ChannelList* channels = GetMasterChannelList();
    for (int slot = 0; slot < kTelemetryRealTimeSlots; ++slot) {
        const std::int16_t id = slotIds[static_cast<std::size_t>(first + slot)];
        // An id of zero or less marks a slot without a channel, so the rows may skip slot numbers.
        if (id <= 0)
            continue;
        ChannelGridChannel row;
        row.ChannelId = id;
        row.SlotIndex = slot;
        CHANNEL_LIST_ENTRY entry;
        if (channels != nullptr && channels->TryGetChannel(id, entry)) {
            row.Name = FixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize);
            row.Abbreviation = FixedFieldText(entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize);
            // Units that cannot be built cost the row its formatting but not its place: it stays
            // known, keeps its name and shows its value without units.
            try {
                row.Units = DisplayUnits(entry.DataType, entry.Units, entry.DecimalExponent, -1);
            } catch (const Exception&) {
                row.Units = UnitlessUnits();
            }
            row.Known = true;
        } else {
            char name[48];
            // The longest text, for id 32767, is 23 characters and fits the buffer with room to
            // spare.
            std::snprintf(name, sizeof name, "Channel %hd not found", id);
            row.Name = name;
            row.Abbreviation = "None";
            row.Known = false;
        }
        m_rows.push_back(std::move(row));
    }
    MeasureNamedColumns();
}

void TFormChannelGrid::MeasureNamedColumns()
{
    const QFontMetrics metrics = StringGrid1->fontMetrics();
    m_dataTypeWidth = CellWidthFor(metrics, QStringLiteral("Data Type"));
    m_valueWidth = CellWidthFor(metrics, QStringLiteral("Value"));
    // Indexed by slot and not by row, so a new sort order leaves the lengths valid.
    m_valueLengths.assign(kTelemetryRealTimeSlots, 0);
    for (const ChannelGridChannel& row : m_rows) {
        m_dataTypeWidth = std::max(m_dataTypeWidth, CellWidthFor(metrics, DataTypeText(row)));
        // The ends of a slot's range give its longest values.
        for (const std::int32_t raw : {-32768, 32767}) {
            const QString text = ValueText(row.Units, raw);
            m_valueWidth = std::max(m_valueWidth, CellWidthFor(metrics, text));
            // Lengths count characters, not pixels. They are a cheap first test that lets
            // RefreshValues avoid measuring most texts.
            qsizetype& length = m_valueLengths[static_cast<std::size_t>(row.SlotIndex)];
            length = std::max(length, text.size());
        }
    }
}

// Everything that follows a change of rows or order, in the order it needs: sort, clear, fill,
// show, then widths. FormResize has to come last because it reads the column count and tells the
// empty grid by its shape.
void TFormChannelGrid::SortAndFill()
{
    // Rows of equal keys keep slot order whatever order they were in before.
    std::sort(m_rows.begin(), m_rows.end(),
              [](const ChannelGridChannel& a, const ChannelGridChannel& b) { return a.SlotIndex < b.SlotIndex; });
    std::stable_sort(m_rows.begin(), m_rows.end(), ChannelGridSortLess {m_sortOrder});
    ClearStringGrid(*StringGrid1);
    if (!m_rows.empty())
        ShowHeader();
    else
        ShowEmpty();
    StringGrid1->show();
    FitGridColumns(*StringGrid1, false);
    FormResize();
}

void TFormChannelGrid::ShowHeader()
{
    // Two rows first, so that a data row stands below the header when the fixed row is set. The
    // real row count follows once the captions are in.
    StringGrid1->setRowCount(2);
    StringGrid1->setColumnCount(GetColumnCount());
    StringGrid1->SetFixedRows(1);
    if (m_images)
        StringGrid1->SetCell(GridColumn(0), 0, QString());
    StringGrid1->SetCell(GridColumn(1), 0, QStringLiteral("Name"));
    StringGrid1->SetCell(GridColumn(2), 0, QStringLiteral("Data Type"));
    StringGrid1->SetCell(GridColumn(3), 0, QStringLiteral("Value"));
    StringGrid1->setShowGrid(true);
    StringGrid1->setEnabled(true);
    StringGrid1->setRowCount(static_cast<int>(m_rows.size()) + 1);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const ChannelGridChannel& row = m_rows[i];
        const int gridRow = static_cast<int>(i) + 1;
        StringGrid1->SetCell(GridColumn(1), gridRow, AnsiToUnicode(row.Name));
        StringGrid1->SetCell(GridColumn(2), gridRow, DataTypeText(row));
        // Blank until the next sample. RefreshValues compares with the cell's text, so the blank
        // makes it write each row's value again after a sort.
        StringGrid1->SetCell(GridColumn(3), gridRow, QString());
    }
    StringGrid1->setCurrentCell(1, GridColumn(1));
}

// Gives the grid the one-cell shape that IsEmptyGrid looks for. Disabling it also makes ShowSample
// drop samples.
void TFormChannelGrid::ShowEmpty()
{
    StringGrid1->setShowGrid(false);
    StringGrid1->setColumnCount(1);
    StringGrid1->setRowCount(1);
    StringGrid1->SetFixedRows(0);
    StringGrid1->SetCell(0, 0, QString());
    StringGrid1->setEnabled(false);
    ClearGridSelection(*StringGrid1);
}

// A filled grid cannot match: it has a fixed header and at least one data row below it.
bool TFormChannelGrid::IsEmptyGrid() const
{
    return StringGrid1->columnCount() == 1 && StringGrid1->rowCount() == 1 && StringGrid1->FixedRows() == 0;
}

// Rewrites the Value cells from one sample, leaving alone those whose text is unchanged, and lays
// the columns out again at most once, after the loop.
void TFormChannelGrid::RefreshValues(const TelemetryValueStore& store)
{
    const int column = GridColumn(3);
    const int firstRow = StringGrid1->FixedRows();
    const QFontMetrics metrics = StringGrid1->fontMetrics();
    bool wider = false;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const ChannelGridChannel& row = m_rows[i];
        const std::int32_t raw = m_endOfLap ? store.EndOfLapValues[row.SlotIndex] : GetSlotValue(store, row.SlotIndex);
        const QString text = ValueText(row.Units, raw);
        const int gridRow = static_cast<int>(i) + firstRow;
        if (StringGrid1->Cells(column, gridRow) == text)
            continue;
        StringGrid1->SetCell(column, gridRow, text);
        // A 32-bit value may be longer than any of a 16-bit range; a text no
        // longer than the slot's longest yet is not measured again.
        qsizetype& longest = m_valueLengths[static_cast<std::size_t>(row.SlotIndex)];
        if (text.size() <= longest)
            continue;
        longest = text.size();
        // The width only grows here, so the column does not jump to and fro with the values;
        // MeasureNamedColumns starts it afresh with the next slot table.
        if (const int needs = CellWidthFor(metrics, text); needs > m_valueWidth) {
            m_valueWidth = needs;
            wider = true;
        }
    }
    if (wider)
        FormResize();
}

QString TFormChannelGrid::DataTypeText(const ChannelGridChannel& row)
{
    return row.Known ? AnsiToUnicode(DataTypeName(row.Units.GetDataType())) : QStringLiteral("Unknown");
}

// Shares the grid's width among the columns, starting from nominal widths of 255, 100 and 90
// pixels at 96 dpi, with 16 unscaled pixels for the icons.
void TFormChannelGrid::FormResize()
{
    const int columns = StringGrid1->columnCount();
    if (columns <= 0)
        return;
    std::vector<int> widths;
    if (m_images)
        widths.push_back(16);
    widths.push_back(ScaledWidth(*this, 255));
    widths.push_back(ScaledWidth(*this, 100));
    widths.push_back(ScaledWidth(*this, 90));
    // The grid may have fewer columns than the list has widths, as the empty grid does. The size
    // test further down then skips the part that needs every column.
    widths.resize(std::min<std::size_t>(widths.size(), static_cast<std::size_t>(columns)));
    if (IsEmptyGrid())
        widths.assign(1, StringGrid1->viewport()->width());
    FitGridColumnWidthsFrom(*StringGrid1, widths, m_images && !IsEmptyGrid() ? 1 : 0);
    if (!IsEmptyGrid() && widths.size() == static_cast<std::size_t>(GetColumnCount())) {
        // Data types and values are read whole; what they lack comes off the
        // names, down to the Name header's width.
        const auto name = static_cast<std::size_t>(GridColumn(1));
        // Suppose the fit left 255, 100 and 90 and the texts need 120 and 95. The two columns grow
        // by 20 and 5, lacking is 25, and the name column drops to 230.
        int lacking = 0;
        for (const auto& [logical, least] : {std::pair {2, m_dataTypeWidth}, std::pair {3, m_valueWidth}}) {
            int& width = widths[static_cast<std::size_t>(GridColumn(logical))];
            lacking += std::max(0, least - width);
            width = std::max(width, least);
        }
        const int leastName = CellWidthFor(StringGrid1->fontMetrics(), QStringLiteral("Name"));
        widths[name] = std::max(leastName, widths[name] - lacking);
        for (std::size_t column = 0; column < widths.size(); ++column)
            StringGrid1->setColumnWidth(static_cast<int>(column), widths[column]);
    }
    FitGridColumns(*StringGrid1, false);
}

void TFormChannelGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

bool TFormChannelGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StringGrid1->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The press is not consumed: the base filter's result is returned, so the table still
        // handles the click itself.
        StringGrid1MouseDown(mouse->button(), mouse->position().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}

// Moves the selection to the row under a right click before the menu opens, so that
// GetSelectedChannelId gives the row the user pointed at. Outside the rows rowAt gives -1, which
// fails the test, and the header is left out too.
void TFormChannelGrid::StringGrid1MouseDown(Qt::MouseButton button, const QPoint& at)
{
    if (button != Qt::RightButton)
        return;
    const int row = StringGrid1->rowAt(at.y());
    if (row >= StringGrid1->FixedRows() && row < StringGrid1->rowCount())
        StringGrid1->setCurrentCell(row, StringGrid1->currentColumn() < 0 ? 0 : StringGrid1->currentColumn());
}

// Paints a cell completely, from the palette, the owner's state callback and the row's warning
// flag. The empty grid and the icon column are handled first and return early.
void TFormChannelGrid::StringGrid1DrawCell(TStringGridOwnerDraw* sender, int column, int row, const QRect& rect,
                                           TGridDrawState state, QPainter& canvas)
{
    const QPalette& palette = sender->palette();
    if (IsEmptyGrid()) {
        if (column == 0 && row == 0) {
            canvas.fillRect(rect, palette.color(QPalette::Window));
            canvas.setPen(palette.color(QPalette::WindowText));
            canvas.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                            kNoChannelsText);
        }
        return;
    }
    if (column < 0 || column >= sender->columnCount() || row < 0 || row >= sender->rowCount())
        return;
    const int fixedRows = sender->FixedRows();
    const bool dataRow = row >= fixedRows;
    const int index = row - fixedRows;
    // Null for the header and for a grid row without an entry in m_rows. dataRow is tested first
    // because index is negative in the header and would wrap in the cast.
    const ChannelGridChannel* channel =
        dataRow && static_cast<std::size_t>(index) < m_rows.size() ? &m_rows[static_cast<std::size_t>(index)] : nullptr;
    const bool selected = (state & gdSelected) != 0;

    if (m_images && column == 0 && dataRow && sender->columnCount() > 1) {
        if (channel && !sender->Cells(GridColumn(1), row).isEmpty()) {
            const bool stateIcon = m_stateCallback && m_stateCallback(channel->ChannelId) != 0;
            const int image = stateIcon ? StateImageIndex : NormalImageIndex;
            // An index outside the list draws no icon, so the owner may give fewer images than the
            // two indexes suggest.
            if (image >= 0 && image < m_images->size()) {
                const QPixmap picture = m_images->at(image).pixmap(16, 16);
                canvas.drawPixmap(rect.topLeft(), picture);
            }
        }
        return;
    }

    QColor fontColour = palette.color(selected ? QPalette::HighlightedText : QPalette::WindowText);
    QColor brushColour = selected ? palette.color(QPalette::Highlight)
                                  : (row < fixedRows ? palette.color(QPalette::Button) : palette.color(QPalette::Base));
    // Runs before the warning test, so that red wins over grey when an unselected channel has
    // both.
    if (channel && channel->ChannelId > 0 && m_stateCallback) {
        switch (m_stateCallback(channel->ChannelId)) {
        case 0: break;
        case 1:
        case 2: fontColour = palette.color(QPalette::Disabled, QPalette::WindowText); break;
        default: break;
        }
    }
    QFont font = sender->font();
    if (channel && channel->InWarning) {
        font.setBold(true);
        // Red text would be hard to read on the highlight, so a selected row turns its background
        // red and keeps its text colour.
        if (selected)
            brushColour = Qt::red;
        else
            fontColour = Qt::red;
    }
    canvas.fillRect(rect, brushColour);
    canvas.setFont(font);
    canvas.setPen(fontColour);
    // Keeps a long text from running into the next column.
    canvas.setClipRect(rect);
    canvas.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    sender->Cells(column, row));
}

void TFormChannelGrid::MenuItemSortByNameClick(QAction* sender)
{
    SetSortOrder(0, sender ? sender : MenuItemSortByName);
}

void TFormChannelGrid::MenuItemSortByAbbreviationClick(QAction* sender)
{
    SetSortOrder(1, sender ? sender : MenuItemSortByAbbreviation);
}

void TFormChannelGrid::MenuItemSortByDataTypeClick(QAction* sender)
{
    // An owner with its own menu can pass its item here and have that one checked in place of the
    // grid's.
    SetSortOrder(2, sender ? sender : MenuItemSortByDataType);
}
