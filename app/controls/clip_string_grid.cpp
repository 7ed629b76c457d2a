/*
 * Moves tables between a text grid and the clipboard and supplies the cell editor that takes part
 * in it. The delegate creates editors through the grid and records which editor is open on which
 * cell. A paste in the editor goes first to PasteTableFromClipboard, which walks the text with
 * GetNextCell from the current cell on, and falls back to an ordinary paste if the text is no
 * table. Copying writes tabs and line ends that the same delimiter tests recognize.
 */
#include "app/controls/clip_string_grid.h"

#include "platform/ansi_text.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Blanks and control characters off both ends, as the cell texts are compared.
QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= ' ')
        ++first;
    while (last > first && text[last - 1].unicode() <= ' ')
        --last;
    return text.mid(first, last - first);
}

} // namespace

// Makes the grid's own editors and shows fixed cells as titles.
class CClipGridDelegate : public QStyledItemDelegate {
public:
    explicit CClipGridDelegate(TClipStringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        // Without an editor the view cannot start editing, which is what keeps title cells
        // read-only for the user.
        if (m_grid->IsFixedCell(index.column(), index.row()))
            return nullptr;
        TClipInplaceEdit* editor = m_grid->CreateEditor(parent);
        // Kept as a persistent index, so it still names the same cell after rows or columns are
        // inserted or removed.
        m_grid->m_editorIndex = index;
        return editor;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        // Another editor may already have been created, and its record must survive. Clearing is
        // needed because the base class deletes the widget later, and until then Editor() would
        // still return it.
        if (editor == m_grid->m_editor) {
            m_grid->m_editor = nullptr;
            m_grid->m_editorIndex = QPersistentModelIndex();
        }
        QStyledItemDelegate::destroyEditor(editor, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_grid->IsFixedCell(index.column(), index.row()))
            option->backgroundBrush = m_grid->palette().button();
    }

private:
    TClipStringGrid* m_grid;
};

TClipInplaceEdit::TClipInplaceEdit(TClipStringGrid* grid, QWidget* parent)
    : QLineEdit(parent), m_grid(grid)
{
    setObjectName("ClipInplaceEdit");
    setFrame(false);
}

void TClipInplaceEdit::WMPaste()
{
    if (m_grid && m_grid->PasteTableFromClipboard())
        return;
    paste();
}

void TClipInplaceEdit::keyPressEvent(QKeyEvent* event)
{
    // Caught before QLineEdit sees the key, since its own handling would paste the whole text into
    // this one cell.
    if (event->matches(QKeySequence::Paste)) {
        WMPaste();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TClipInplaceEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        if (action->objectName() == "edit-paste") {
            // The standard action is connected to QLineEdit's own paste; leaving that connection
            // would paste into the cell in addition to WMPaste.
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &TClipInplaceEdit::WMPaste);
        }
    }
    // popup() returns at once and the menu belongs to the caller, so it has to delete itself when
    // it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

TClipStringGrid::TClipStringGrid(QWidget* parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setItemDelegate(new CClipGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
}

TClipStringGrid::~TClipStringGrid() = default;

void TClipStringGrid::SetFixedRows(int count)
{
    m_fixedRows = std::max(0, count);
    // Fixed cells differ only in how the delegate paints them; no cell data changes, so the
    // repaint must be requested.
    viewport()->update();
}

void TClipStringGrid::SetFixedCols(int count)
{
    m_fixedCols = std::max(0, count);
    viewport()->update();
}

void TClipStringGrid::SetAlwaysShowEditor(bool value)
{
    m_alwaysShowEditor = value;
    EditTriggers triggers = editTriggers();
    // This trigger opens an editor when the current cell changes. The cell that is already current
    // would be missed, so it is opened below. Switching the property off does not close an open
    // editor.
    triggers.setFlag(QAbstractItemView::CurrentChanged, value);
    setEditTriggers(triggers);
    const QModelIndex current = currentIndex();
    if (value && current.isValid() && !IsFixedCell(current.column(), current.row()))
        edit(current);
}

bool TClipStringGrid::IsFixedCell(int column, int row) const
{
    // With one fixed row and one fixed column, (0, 5) and (5, 0) are fixed and (1, 1) is the first
    // ordinary cell.
    return column < m_fixedCols || row < m_fixedRows;
}

QString TClipStringGrid::Cells(int column, int row) const
{
    // QTableWidget takes the row first, this class the column first. A cell that was never set has
    // no item and reads as empty.
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void TClipStringGrid::SetCell(int column, int row, const QString& text)
{
    if (QTableWidgetItem* cell = item(row, column))
        cell->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

TClipInplaceEdit* TClipStringGrid::CreateEditor(QWidget* parent)
{
    // destroyEditor and the paste rely on this pointer. It is private, so an override has to call
    // this method to have its editor known.
    m_editor = new TClipInplaceEdit(this, parent);
    return m_editor;
}

void TClipStringGrid::CopyTableToClipboard(bool withFixedRows, bool withFixedCols)
{
    const int firstRow = withFixedRows ? 0 : m_fixedRows;
    const int firstColumn = withFixedCols ? 0 : m_fixedCols;
    const int lastColumn = columnCount() - 1;
    QString table;
    for (int row = firstRow; row < rowCount(); ++row) {
        QString line;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            line += Cells(column, row);
            if (column != lastColumn)
                line += '\t';
        }
        // A row of three empty cells gives two tabs, which trim to nothing, so the row is dropped.
        if (!TrimBlanks(line).isEmpty())
            table += line + "\r\n";
    }
    // With nothing to copy, the clipboard keeps its former content.
    if (!TrimBlanks(table).isEmpty())
        QGuiApplication::clipboard()->setText(table);
}

bool TClipStringGrid::PasteTableFromClipboard()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return false;
    // Read as the 8-bit text form, as the system offers a Unicode text in it.
    const std::string text = UnicodeToAnsi(data->text());
    if (!IsTable(text))
        return false;

    int column = StartColumn();
    int row = StartRow();
    const char* cursor = text.c_str();
    QString cellText;
    while (GetNextCell(cursor, cellText, column, row)) {
        // Cells beyond the grid's edge are read and dropped, and the grid does not grow. The walk
        // continues because a later line may be back inside.
        if (column < columnCount() && row < rowCount())
            SetCell(column, row, cellText);
    }
    // An open editor would write its old text back over the pasted cell.
    if (m_editor && m_editorIndex.isValid())
        m_editor->setText(Cells(m_editorIndex.column(), m_editorIndex.row()));
    if (OnTablePasted)
        OnTablePasted(this);
    return true;
}

int TClipStringGrid::StartColumn() const
{
    return currentColumn() >= 0 ? currentColumn() : m_fixedCols;
}

int TClipStringGrid::StartRow() const
{
    return currentRow() >= 0 ? currentRow() : m_fixedRows;
}

// "42" has no delimiter and is left to the normal paste, while "1,5" counts as a table because a
// comma separates columns too.
bool TClipStringGrid::IsTable(const std::string& text)
{
    for (char c : text) {
        if (IsStringDelimiter(c))
            return false;
        if (IsColDelimiter(c) || IsRowDelimiter(c))
            return true;
    }
    return false;
}

// Pasting "a", tab, "b", CR LF, "c" at column 1, row 1 puts a at (1, 1). The tab moves b to (2,
// 1); CR moves to row 2 and back to column 1, LF is skipped as part of the run, and c lands at (1,
// 2).
bool TClipStringGrid::GetNextCell(const char*& cursor, QString& cellText, int& column,
                                  int& row) const
{
    // Only the first delimiter of a run decides the step.
    if (IsColDelimiter(*cursor)) {
        ++column;
    } else if (IsRowDelimiter(*cursor)) {
        ++row;
        // Filling cells does not move the current cell, so this gives the same column throughout a
        // paste.
        column = StartColumn();
    }
    while (IsDelimiter(*cursor)) {
        // A line end after the last row leads here, so it adds no empty cell.
        if (IsStringDelimiter(*cursor))
            return false;
        ++cursor;
    }
    // The scan needs the terminating zero of the string, which counts as a delimiter and stops the
    // loop at the end of the text.
    const char* start = cursor;
    while (!IsDelimiter(*cursor))
        ++cursor;
    cellText = TrimBlanks(AnsiToUnicode(std::string(start, cursor)));
    return true;
}

bool TClipStringGrid::IsDelimiter(char c)
{
    return IsColDelimiter(c) || IsRowDelimiter(c) || IsStringDelimiter(c);
}

bool TClipStringGrid::IsColDelimiter(char c)
{
    return c == '\t' || c == ',';
}

bool TClipStringGrid::IsRowDelimiter(char c)
{
    return c == '\r' || c == '\n';
}

bool TClipStringGrid::IsStringDelimiter(char c)
{
    return c == '\0';
}
