/*
 * Draws a table's cells through one overridable method and a callback, and filters input so that
 * clicks, drags and scroll bars can be kept from scrolling it. The delegate links the grid to Qt:
 * the view calls its paint and editor methods, and it passes them on to the grid, which comes back
 * to it for Qt's own editor. Mouse and wheel events over the cells are judged in viewportEvent,
 * those over the scroll bars in eventFilter, both by the click-scroll setting. A window's own
 * editor is lent to the viewport while a cell is edited and handed back by EditorDone.
 */
#include "app/controls/string_grid_owner_draw.h"

#include "platform/colour.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

// Hands cell drawing and editor making to the grid.
class COwnerDrawGridDelegate : public QStyledItemDelegate {
public:
    explicit COwnerDrawGridDelegate(TStringGridOwnerDraw* grid)
        : QStyledItemDelegate(grid), m_grid(grid)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        TGridDrawState state = 0;
        if (cell.state & QStyle::State_Selected)
            state |= gdSelected;
        if (cell.state & QStyle::State_HasFocus)
            state |= gdFocused;
        // The flags add up: with FixedRows at 1, a selected cell in row 0 gets gdSelected |
        // gdFixed, which is 5. Fixed cells are told apart by their index alone.
        if (index.row() < m_grid->FixedRows() || index.column() < m_grid->FixedCols())
            state |= gdFixed;
        m_grid->DrawCell(index.column(), index.row(), cell.rect, state, *painter, cell);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = m_grid->CreateEditor(parent, option, index);
        m_grid->m_inplaceEditor = editor;
        return editor;
    }

    // Reaches Qt's stock editor without going through the override above, which would call the
    // grid's CreateEditor again and never return.
    QWidget* BaseEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const
    {
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        if (editor == m_grid->m_inplaceEditor)
            m_grid->m_inplaceEditor = nullptr;
        // The base class deletes the editor it is given. A window's own editor must outlive the
        // edit, so it goes back to its window instead.
        if (editor == m_grid->m_customEditor)
            m_grid->EditorDone(editor);
        else
            QStyledItemDelegate::destroyEditor(editor, index);
    }

private:
    TStringGridOwnerDraw* m_grid;
};

TStringGridOwnerDraw::TStringGridOwnerDraw(QWidget* parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setItemDelegate(new COwnerDrawGridDelegate(this));
    // Scroll bars receive their events directly, not through viewportEvent, so the grid has to
    // watch them itself.
    horizontalScrollBar()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    ApplyEnabledColour();
}

// Qt deletes child widgets with their parent, so an editor still sitting on the viewport has to be
// moved off before the base destructor runs.
TStringGridOwnerDraw::~TStringGridOwnerDraw()
{
    // The custom editor belongs to the window, not to the grid.
    if (m_customEditor && m_customEditor->parentWidget() == viewport())
        EditorDone(m_customEditor);
}

void TStringGridOwnerDraw::SetDefaultDrawText(bool value)
{
    m_defaultDrawText = value;
    viewport()->update();
}

void TStringGridOwnerDraw::SetAllowFocus(bool value)
{
    m_allowFocus = value;
    setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus);
    viewport()->update();
}

void TStringGridOwnerDraw::SetClickScroll(bool value)
{
    m_clickScroll = value;
    // The timer that scrolls while the mouse is dragged past an edge.
    setAutoScroll(value);
}

// A negative count becomes 0. No cells are added or removed; the repaint is needed because gdFixed
// is worked out afresh each time a cell is painted.
void TStringGridOwnerDraw::SetFixedRows(int count)
{
    m_fixedRows = std::max(0, count);
    viewport()->update();
}

void TStringGridOwnerDraw::SetFixedCols(int count)
{
    m_fixedCols = std::max(0, count);
    viewport()->update();
}

void TStringGridOwnerDraw::SetCustomEditor(QWidget* editor)
{
    m_customEditor = editor;
}

// Column comes first here, while the table's own item() takes the row first. A cell that never had
// an item reads as an empty string.
QString TStringGridOwnerDraw::Cells(int column, int row) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void TStringGridOwnerDraw::SetCell(int column, int row, const QString& text)
{
    if (QTableWidgetItem* cell = item(row, column))
        cell->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

// rowAt gives -1 when no row lies at the top edge, as in an empty grid; that is reported as row 0.
int TStringGridOwnerDraw::TopRow() const
{
    return std::max(0, rowAt(0));
}

int TStringGridOwnerDraw::LeftCol() const
{
    return std::max(0, columnAt(0));
}

int TStringGridOwnerDraw::VisibleRowCount() const
{
    int count = 0;
    for (int row = TopRow(); row < rowCount(); ++row) {
        // Stops at the first row whose lower edge passes the viewport's: with rows 30 high
        // starting at 0 and a viewport 100 high, the fourth would end at 120, so the count is 3.
        if (rowViewportPosition(row) + rowHeight(row) > viewport()->height())
            break;
        ++count;
    }
    return count;
}

int TStringGridOwnerDraw::VisibleColCount() const
{
    int count = 0;
    for (int column = LeftCol(); column < columnCount(); ++column) {
        if (columnViewportPosition(column) + columnWidth(column) > viewport()->width())
            break;
        ++count;
    }
    return count;
}

void TStringGridOwnerDraw::InvalidateRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
}

void TStringGridOwnerDraw::InvalidateCell(int column, int row)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    viewport()->update(visualRect(model()->index(row, column)));
}

void TStringGridOwnerDraw::Update()
{
    viewport()->repaint();
}

void TStringGridOwnerDraw::DrawCell(int column, int row, const QRect& rect, TGridDrawState state,
                                    QPainter& painter, const QStyleOptionViewItem& option)
{
    QStyleOptionViewItem cell = option;
    // Taking out the text and its feature flag makes the style draw just the rest of the cell,
    // such as its background and selection, leaving the text to OnDrawCell.
    if (!m_defaultDrawText) {
        cell.text.clear();
        cell.features &= ~QStyleOptionViewItem::HasDisplay;
    }
    if (state & gdFixed)
        cell.backgroundBrush = palette().button();
    style()->drawControl(QStyle::CE_ItemViewItem, &cell, &painter, this);
    if (OnDrawCell) {
        // The handler paints over what the style drew. Saving and restoring keeps its pen, brush
        // or clipping from carrying over into the cells painted next.
        painter.save();
        OnDrawCell(this, column, row, rect, state, painter);
        painter.restore();
    }
}

QWidget* TStringGridOwnerDraw::CreateEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index)
{
    if (m_customEditor) {
        // The old parent is noted only when the editor really moves. Were it noted while the
        // editor already sat on the viewport, EditorDone would hand it back to the viewport and
        // the window would lose it.
        if (m_customEditor->parentWidget() != parent) {
            m_customEditorParent = m_customEditor->parentWidget();
            m_customEditor->setParent(parent);
        }
        // setParent hides a widget, so the editor has to be shown again after the move.
        m_customEditor->show();
        return m_customEditor;
    }
    // The cast holds only while the delegate set in the constructor stays in place; giving the
    // grid another delegate would break it.
    return static_cast<COwnerDrawGridDelegate*>(itemDelegate())->BaseEditor(parent, option, index);
}

void TStringGridOwnerDraw::EditorDone(QWidget* editor)
{
    editor->hide();
    // The remembered parent is a QPointer, so if that widget has been destroyed meanwhile it reads
    // as null and the editor is left without a parent.
    editor->setParent(m_customEditorParent);
    m_customEditorParent = nullptr;
}

bool TStringGridOwnerDraw::PassMessage(QEvent* event)
{
    if (m_clickScroll)
        return true;
    switch (event->type()) {
    case QEvent::Wheel: return false;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Presses and releases of other buttons go through wherever they fall. Moves are checked
        // against the cell under the mouse whatever button is held.
        if (event->type() != QEvent::MouseMove && mouse->button() != Qt::LeftButton)
            return true;
        const QPoint pos = mouse->position().toPoint();
        const int column = columnAt(pos.x());
        const int row = rowAt(pos.y());
        // Outside every cell, or on one only partly in view.
        if (column < 0 || row < 0)
            return false;
        // With TopRow 2 and three rows counted as visible, rows 2 to 4 pass and row 5, cut off by
        // the lower edge, does not. Columns follow the same rule.
        return column < LeftCol() + VisibleColCount() && row < TopRow() + VisibleRowCount();
    }
    default: return true;
    }
}

bool TStringGridOwnerDraw::viewportEvent(QEvent* event)
{
    if (!PassMessage(event)) {
        // Both steps matter: returning true keeps the event from the table, and accepting it keeps
        // Qt from offering it to the parent widget, which might scroll in its turn.
        event->accept();
        return true;
    }
    return QTableWidget::viewportEvent(event);
}

bool TStringGridOwnerDraw::eventFilter(QObject* watched, QEvent* event)
{
    // Only input is held back; paint, resize and other events still reach the bars, and scrolling
    // from code still works.
    if (!m_clickScroll && (watched == horizontalScrollBar() || watched == verticalScrollBar())) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress: return true;
        default: break;
        }
    }
    return QTableWidget::eventFilter(watched, event);
}

void TStringGridOwnerDraw::changeEvent(QEvent* event)
{
    // Setting the palette sends a change event of its own, which comes back here with another
    // type, so this test also keeps the call from repeating itself.
    if (event->type() == QEvent::EnabledChange)
        ApplyEnabledColour();
    QTableWidget::changeEvent(event);
}

void TStringGridOwnerDraw::ApplyEnabledColour()
{
    const QColor colour = ColorToQColor(isEnabled() ? clWindow : clBtnFace);
    QPalette p = palette();
    // Qt picks the colour group from the widget's state, so all three get the same colour and the
    // field looks alike whichever group is in use.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, colour);
    setPalette(p);
}
