#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>

#include <functional>
#include <string>

class TClipStringGrid;

// Called after a table was pasted into the grid; Sender is the grid.
using TTablePastedEvent = std::function<void(TClipStringGrid* Sender)>;

// The grid's cell editor: a paste command first offers the clipboard to the
// grid as a table, and only pastes into the cell when it is not one.
class TClipInplaceEdit : public QLineEdit {
    Q_OBJECT
public:
    TClipInplaceEdit(TClipStringGrid* grid, QWidget* parent);

    TClipStringGrid* Grid() const { return m_grid; }

    // The paste command, from the keyboard or the context menu.
    void WMPaste();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TClipStringGrid* m_grid;
};

// Editable table of text cells that copies itself to the clipboard as
// tab-separated text and takes tables pasted from spreadsheets or text
// editors, starting at the current cell. Fixed (title) rows and columns are
// ordinary cells at the top and left, counted in the properties FixedRows and
// FixedCols; they are not edited.
class TClipStringGrid : public QTableWidget {
    Q_OBJECT
    Q_PROPERTY(int FixedRows READ FixedRows WRITE SetFixedRows)
    Q_PROPERTY(int FixedCols READ FixedCols WRITE SetFixedCols)
    Q_PROPERTY(bool AlwaysShowEditor READ AlwaysShowEditor WRITE SetAlwaysShowEditor)
public:
    explicit TClipStringGrid(QWidget* parent = nullptr);
    ~TClipStringGrid() override;

    TTablePastedEvent OnTablePasted;

    int FixedRows() const { return m_fixedRows; }
    int FixedCols() const { return m_fixedCols; }
    void SetFixedRows(int count);
    void SetFixedCols(int count);
    // The current non-fixed cell is always being edited, so that the paste
    // command always reaches the cell editor.
    bool AlwaysShowEditor() const { return m_alwaysShowEditor; }
    void SetAlwaysShowEditor(bool value);
    bool IsFixedCell(int column, int row) const;

    QString Cells(int column, int row) const;
    void SetCell(int column, int row, const QString& text);

    // The editor made for the cell being edited, or null.
    TClipInplaceEdit* Editor() const { return m_editor; }
    virtual TClipInplaceEdit* CreateEditor(QWidget* parent);

    // Every kept row as one line of cells separated by tabs and ended by CR LF;
    // rows with only blank cells are left out and an empty table copies nothing.
    void CopyTableToClipboard(bool withFixedRows, bool withFixedCols);
    // True when the clipboard held a table and it was pasted.
    bool PasteTableFromClipboard();

    // True when a column or row delimiter comes before the end of the text.
    static bool IsTable(const std::string& text);
    // Reads the cell after the cursor; the delimiter at the cursor moves the
    // position one column right or one row down (back to the paste's first
    // column). False at the end of the text.
    bool GetNextCell(const char*& cursor, QString& cellText, int& column, int& row) const;

    static bool IsDelimiter(char c);
    static bool IsColDelimiter(char c);
    static bool IsRowDelimiter(char c);
    static bool IsStringDelimiter(char c);

private:
    friend class CClipGridDelegate;
    // Where a paste starts: the current cell, else the first non-fixed one.
    int StartColumn() const;
    int StartRow() const;

    QPointer<TClipInplaceEdit> m_editor;
    QPersistentModelIndex m_editorIndex;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    bool m_alwaysShowEditor = false;
};
