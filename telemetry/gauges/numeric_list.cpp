/*
 * Lays a grid with fixed texts over the gauge's face. The grid is a child widget that paints
 * itself, so after construction the gauge only has to keep it sized, which resizeEvent does. Its
 * stream class adds no rows to the base's, so the cells are not part of a layout.
 */
#include "telemetry/gauges/numeric_list.h"

#include "app/controls/string_grid_owner_draw.h"
#include "telemetry/gauges/form_numeric_list_options.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_stream_class.h"

#include <QHeaderView>

namespace {

[[maybe_unused]] const bool kRegistered =
    RegisterGaugeKind(kTagNumericList, [](QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) {
        return std::make_unique<TNumericList>(owner, slotIds);
    });

constexpr int kMargin = 10;
constexpr int kColumns = 4;
constexpr int kRows = 5;

} // namespace

TNumericList::TNumericList(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) : TTelemetryGauge(owner, slotIds)
{
    // The gauge is the grid's Qt parent and deletes it, so the public pointer must not be deleted
    // by others.
    Grid = new TStringGridOwnerDraw(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->SetAllowFocus(false);
    Grid->setFrameShape(QFrame::Box);
    Grid->setFrameShadow(QFrame::Plain);
    Grid->setLineWidth(1);
    Grid->setShowGrid(false);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setColumnCount(kColumns);
    Grid->setRowCount(kRows);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(0);
    Grid->SetDefaultDrawText(true);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    for (int row = 0; row < kRows; ++row) {
        // SetCell takes the column first, while the texts name the row first: column 2 of row 1
        // reads "VALUE1,2".
        Grid->SetCell(0, row, QStringLiteral("NAME%1").arg(row));
        for (int column = 1; column < kColumns; ++column)
            Grid->SetCell(column, row, QStringLiteral("VALUE%1,%2").arg(row).arg(column));
    }
    Grid->setGeometry(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
}

void TNumericList::resizeEvent(QResizeEvent* event)
{
    TTelemetryGauge::resizeEvent(event);
    // Must use the same margins as the constructor, or the grid would jump at the first resize. A
    // face of 200 x 100 gives a grid of 180 x 80 at (10, 10).
    Grid->setGeometry(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
}

bool TNumericList::ShowOptions()
{
    TFormNumericListOptions dialog(this);
    return dialog.Run();
}

const CStreamClass& TNumericList::StreamClass() const
{
    static const CStreamClass streamClass = GaugeBaseStreamClass().Derived("TNumericList", kTagNumericList, {});
    return streamClass;
}
