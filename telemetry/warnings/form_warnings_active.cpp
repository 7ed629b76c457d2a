/*
 * Shows telemetry warnings in a grid and keeps their channel values current. A posted message
 * brings a warning list, which is assigned to m_list and laid out one row per listed warning;
 * ShowSample then refills only the value column from each live sample. The two steps meet in the
 * grid's cell objects: column 1 holds the warning's index in m_list, column 0 whether it is
 * active. SetupGrid switches between the table and a single "No warnings active." cell, and the
 * grid's enabled flag and fixed row count tell the other methods which of the two is showing.
 */
#include "telemetry/warnings/form_warnings_active.h"

#include "app/controls/string_grid_owner_draw.h"
#include "foundation/grid_helpers.h"
#include "platform/ansi_text.h"
#include "telemetry/warning_messages.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTime>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace {

constexpr int kStatusWidth = 55;
constexpr int kTimeWidth = 80;
// 24 * 60 * 60 * 1000, which still fits a 32-bit int.
constexpr int kMillisecondsPerDay = 86400000;

// Without a primary screen this gives 96, the density at which WarningColumnWidths leaves its
// widths unscaled.
int ScreenPixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? static_cast<int>(screen->logicalDotsPerInch()) : 96;
}

// The time of day of a fraction of a day.
QString TimeText(double time)
{
    // Dropping the whole days with floor keeps the fraction at or above zero for negative times
    // too: -0.25 gives 0.75, shown as 18:00:00.
    const double fraction = time - std::floor(time);
    // A fraction just below 1 can round up to 86400000, which is no valid time of day; the modulo
    // wraps it to 0, so it reads 00:00:00 instead of an empty text.
    const int ms = static_cast<int>(std::lround(fraction * kMillisecondsPerDay)) % kMillisecondsPerDay;
    return QTime::fromMSecsSinceStartOfDay(ms).toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

// Status and time have fixed widths, and message and values share the rest. At 96 pixels per inch
// a grid 555 wide gives 55, 210, 210 and 80.
std::array<int, 4> WarningColumnWidths(int gridWidth, int pixelsPerInch)
{
    // 135 is kStatusWidth plus kTimeWidth, so a change to either constant must be repeated here.
    int message = (gridWidth - 135) / 2;
    int status = kStatusWidth;
    int time = kTimeWidth;
    // Reached for grids narrower than 405, where the columns become quarters: 300 gives 75 for
    // each of the four.
    if (message < 135)
        message = status = time = gridWidth / 4;
    // Taking the remainder puts the pixels lost by the integer divisions into this column: a width
    // of 402 gives 100, 100, 102 and 100.
    const int values = gridWidth - status - time - message;
    std::array<int, 4> widths = {status, message, values, time};
    // Scaling comes last because the limits above are in 96-per-inch pixels; at 120 the status
    // column's 55 becomes 68.
    for (int& width : widths)
        width = width * pixelsPerInch / 96;
    return widths;
}

// Builds the grid and its popup menu as Qt children, which are deleted along with this widget, and
// starts in the empty state until a list arrives.
TFormWarningsActive::TFormWarningsActive(QWidget* owner) : QWidget(owner, Qt::FramelessWindowHint)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    StringGrid1 = new TStringGridOwnerDraw(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setFrameShape(QFrame::NoFrame);
    StringGrid1->verticalHeader()->setDefaultSectionSize(17);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid leaves the painting of its cells to DrawCell; of the state flags only the selected
    // bit is passed on.
    StringGrid1->OnDrawCell = [this](TStringGridOwnerDraw* grid, int column, int row, const QRect& rect,
                                     TGridDrawState state, QPainter& painter) {
        (void)grid;
        DrawCell(column, row, rect, painter, (state & gdSelected) != 0);
    };
    layout->addWidget(StringGrid1);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    MenuItemSetup = PopupMenu->addAction(QStringLiteral("&Setup..."));
    MenuItemSetup->setObjectName(QStringLiteral("MenuItemSetup"));
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt reports this position in viewport coordinates, so it is mapped from the
    // viewport and not from the grid itself.
    connect(StringGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu->popup(StringGrid1->viewport()->mapToGlobal(at)); });

    ScaleAndFitGrid(*StringGrid1, false);
    SetupGrid(0);
}

// The message is consumed even when the cast fails or its list is null; other events go on to
// QWidget.
bool TFormWarningsActive::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(WM_TELEMETRY_WARNINGS)) {
        if (auto* message = dynamic_cast<TWarningListMessage*>(event))
            UpdateWarnings(message->List.get());
        return true;
    }
    return QWidget::event(event);
}

// Takes the number of warning rows without the header. The texts are cleared first, so the caller
// has to fill rows 1 to rows again afterwards.
void TFormWarningsActive::SetupGrid(int rows)
{
    StringGrid1->clearContents();
    if (rows <= 0) {
        StringGrid1->setRowCount(1);
        StringGrid1->setColumnCount(1);
        // No fixed row marks the empty state for DrawCell, which then paints in plain window
        // colours.
        StringGrid1->SetFixedRows(0);
        SetGridCell(*StringGrid1, 0, 0, QStringLiteral("No warnings active."));
        StringGrid1->setShowGrid(false);
        ClearGridSelection(*StringGrid1);
        // Disabling also makes ShowSample return early and resizeEvent skip the four-column
        // layout, which this single column could not take.
        StringGrid1->setEnabled(false);
    } else {
        // One extra row for the headers, so warnings start at row 1.
        StringGrid1->setRowCount(rows + 1);
        StringGrid1->setColumnCount(4);
        StringGrid1->SetFixedRows(1);
        const char* headers[] = {"Status", "Message", "Channel Values", "Time"};
        for (int column = 0; column < 4; ++column)
            SetGridCell(*StringGrid1, column, 0, QString::fromLatin1(headers[column]));
        LayoutColumns();
        StringGrid1->setShowGrid(true);
        StringGrid1->setEnabled(true);
    }
    FitGridColumns(*StringGrid1, false);
}

void TFormWarningsActive::LayoutColumns()
{
    const std::array<int, 4> base = WarningColumnWidths(StringGrid1->width(), ScreenPixelsPerInch());
    std::vector<int> widths(base.begin(), base.end());
    FitGridColumnWidths(*StringGrid1, widths);
}

void TFormWarningsActive::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (StringGrid1->isEnabled())
        LayoutColumns();
    // The empty list's one column follows the grid too, or its text stays cut
    // at the width the grid had when the list emptied.
    FitGridColumns(*StringGrid1, false);
}

// ShowSample comes here for its rows on every sample it shows, so a cell whose text is unchanged
// is not written again.
void TFormWarningsActive::SetCellIfChanged(int column, int row, const QString& text)
{
    if (GetGridCell(*StringGrid1, column, row) != text)
        SetGridCell(*StringGrid1, column, row, text);
}

// A null list leaves the grid and m_list as they are; an empty one brings back the "No warnings
// active." cell.
void TFormWarningsActive::UpdateWarnings(const CTelemetryWarningList* list)
{
    if (list == nullptr)
        return;
    m_list.Assign(*list);
    m_listReceived = true;
    const int rows = m_list.GetListedCount();
    SetupGrid(rows);
    int row = 1;
    // The row limit keeps the writes inside the grid SetupGrid has just sized. With no listed
    // warnings the loop does not run, which preserves the text in cell 0, 0.
    for (int i = 0; i < m_list.GetCount() && row <= rows; ++i) {
        const CTelemetryWarningList::TWarningStatus status = m_list.GetStatus(i);
        // Only a warning that is both inactive and cleared is left out; an inactive one stays,
        // with a blank status, until it is cleared.
        if (!status.Active && status.Cleared)
            continue;
        SetCellIfChanged(1, row, AnsiToUnicode(m_list.GetWarning(i).Message));
        SetCellIfChanged(0, row, status.Active ? QStringLiteral("Active") : QString());
        SetCellIfChanged(2, row, QString());
        SetCellIfChanged(3, row, TimeText(status.ActiveTime));
        // Skipped warnings make row and index drift apart: if warning 0 is left out, warning 1
        // lands in row 1, and ShowSample needs the stored 1 to find it.
        SetGridObject(*StringGrid1, 1, row, i);
        // DrawCell reads this flag to pick the bold red style.
        SetGridObject(*StringGrid1, 0, row, status.Active);
        ++row;
    }
}

// Shares ownership of the slot table, so it stays alive while samples are read through it. Null
// stops the value updates.
void TFormWarningsActive::ShowSlots(std::shared_ptr<const TelemetrySlotIds> slotIds)
{
    m_slotIds = std::move(slotIds);
}

// Rebuilds the value text of the warning rows from one sample, and does nothing before slots and a
// list have arrived or while the grid is hidden or empty.
void TFormWarningsActive::ShowSample(const TelemetryValueStore& sample)
{
    if (!m_slotIds)
        return;
    const TelemetrySlotIds* slotIds = m_slotIds.get();
    const TelemetryValueStore* store = &sample;
    if (!m_listReceived || m_list.UnclearedCount <= 0 || StringGrid1->isHidden() || !StringGrid1->isEnabled())
        return;
    for (int row = 1; row < StringGrid1->rowCount(); ++row) {
        const QVariant object = GetGridObject(*StringGrid1, 1, row);
        // A row without a stored index gets -1, fails the range check below and ends up with an
        // empty text.
        const int index = object.isValid() ? object.toInt() : -1;
        QString text;
        if (index >= 0 && index < m_list.GetCount()) {
            const CTelemetryWarning& warning = m_list.GetWarning(index);
            // Count comes with the list, so it is clamped before it is used to index the
            // conditions.
            const int count = std::min(std::max(warning.Count, 0), CTelemetryWarning::kMaxConditions);
            // Appends one channel of condition i as abbreviation and value; which is 1 or 2. A
            // side without a channel, or whose channel has no value in the sample, adds nothing.
            auto append = [&](int i, int which, bool separator) {
                std::int32_t value = 0;
                const std::int16_t channel = warning.GetConditionChannel(i, which);
                if (channel <= 0 || !CTelemetryWarning::FindSlotValue(slotIds, store, channel, value))
                    return;
                if (separator)
                    text += QStringLiteral(", ");
                const DisplayUnits units = warning.GetConditionChannelUnits(i, which);
                text += AnsiToUnicode(warning.GetConditionChannelAbbreviation(i, which) + " " +
                                      units.Raw16ToText(static_cast<std::int16_t>(value), true));
            };
            for (int i = 0; i < count; ++i) {
                append(i, 1, !text.isEmpty());
                append(i, 2, true);
            }
        }
        // Written even when empty, so a value that is no longer available does not linger.
        SetCellIfChanged(2, row, text);
    }
}

// Colours are chosen by state in this order: empty list, header row, active warning, then the
// ordinary palette. The order matters because row 0 is the message cell in one state and the
// header in the other.
void TFormWarningsActive::DrawCell(int column, int row, const QRect& rect, QPainter& painter, bool selected)
{
    const QColor brush = painter.brush().color();
    const QColor pen = painter.pen().color();
    QColor background = selected ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base);
    QColor foreground = selected ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text);
    QFont font = StringGrid1->font();
    if (StringGrid1->FixedRows() == 0) {
        background = palette().color(QPalette::Window);
        foreground = palette().color(QPalette::WindowText);
    } else if (row == 0) {
        background = palette().color(QPalette::Button);
        foreground = palette().color(QPalette::ButtonText);
    } else if (GetGridObject(*StringGrid1, 0, row).toBool()) {
        // The font is a copy, so the bold applies to this cell alone. Selecting an active row
        // swaps red and white, which keeps it distinct from an ordinary selection.
        font.setBold(true);
        background = selected ? QColor(Qt::red) : QColor(Qt::white);
        foreground = selected ? QColor(Qt::white) : QColor(Qt::red);
    }
    painter.save();
    painter.setClipRect(rect);
    painter.fillRect(rect, background);
    painter.setFont(font);
    painter.setPen(foreground);
    painter.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     GetGridCell(*StringGrid1, column, row));
    painter.restore();
    painter.setBrush(brush);
    painter.setPen(pen);
}
