#include "setup/tables/table_grid_events.h"

#include "app/controls/clip_string_grid.h"
#include "foundation/grid_helpers.h"

#include <QApplication>
#include <QKeyEvent>

CTableGridEvents::CTableGridEvents(TClipStringGrid* grid, QWidget* cancelButton)
    : QObject(grid), m_grid(grid), m_cancel(cancelButton)
{
    connect(grid, &QTableWidget::currentCellChanged, this, &CTableGridEvents::CurrentCellChanged);
    // Only a move to another control of the same window leaves the grid: a
    // message box shown by a check must not run the check again.
    m_focus = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (!InGrid(old) || InGrid(now) || now == nullptr || now->window() != m_grid->window() || now == m_cancel)
            return;
        if (OnExit && !m_busy) {
            m_busy = true;
            OnExit();
            m_busy = false;
        }
    });
    // The cell editor's keys pass the item delegate before any filter on the
    // editor itself; the application's filter sees them first.
    qApp->installEventFilter(this);
}

CTableGridEvents::~CTableGridEvents()
{
    qApp->removeEventFilter(this);
    disconnect(m_focus);
}

bool CTableGridEvents::InGrid(const QWidget* widget) const
{
    return widget != nullptr && (widget == m_grid || m_grid->isAncestorOf(widget));
}

void CTableGridEvents::CurrentCellChanged(int row, int column, int previousRow, int previousColumn)
{
    if (m_busy || !OnSelectCell || previousRow < 0 || previousColumn < 0)
        return;
    m_busy = true;
    // A refusing check may have selected the cell to correct; only a move it
    // left alone is undone.
    if (!OnSelectCell() && m_grid->currentRow() == row && m_grid->currentColumn() == column)
        m_grid->setCurrentCell(previousRow, previousColumn);
    m_busy = false;
}

bool CTableGridEvents::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    QLineEdit* editor = m_grid->Editor();
    const bool editing = editor != nullptr && watched == editor && !editor->isHidden();
    if (!editing && watched != m_grid)
        return false;
    if (editing) {
        const int row = m_grid->currentRow();
        const int column = m_grid->currentColumn();
        if (row >= 0 && column >= 0)
            m_grid->SetCell(column, row, editor->text());
        if (OnEnterWhileEditing)
            OnEnterWhileEditing();
    } else {
        StartGridCellEdit(*m_grid);
    }
    return true;
}
