#pragma once

#include <QObject>

#include <functional>

class QWidget;
class TClipStringGrid;

// The entry events of a table editor's grid that the grid has no signals
// for: moving to another cell, which the handler may refuse; leaving the
// grid for another control of the window other than its Cancel button; and
// Enter, which checks the cell being edited or else starts editing.
class CTableGridEvents : public QObject {
public:
    // Neither is owned; both outlive this object.
    CTableGridEvents(TClipStringGrid* grid, QWidget* cancelButton);
    ~CTableGridEvents() override;

    // False keeps the cell that was current.
    std::function<bool()> OnSelectCell;
    std::function<void()> OnExit;
    std::function<void()> OnEnterWhileEditing;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CurrentCellChanged(int row, int column, int previousRow, int previousColumn);
    bool InGrid(const QWidget* widget) const;

    TClipStringGrid* m_grid;
    QWidget* m_cancel;
    QMetaObject::Connection m_focus;
    bool m_busy = false;
};
