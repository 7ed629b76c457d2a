#pragma once

#include <QPointer>
#include <QTableWidget>

#include <functional>

class QPainter;
class QStyleOptionViewItem;

// The state a cell is drawn in.
using TGridDrawState = int;
constexpr TGridDrawState gdSelected = 0x1;
constexpr TGridDrawState gdFocused = 0x2;
constexpr TGridDrawState gdFixed = 0x4;

class TStringGridOwnerDraw;

// Draws one cell; Canvas is the grid's painter, clipped to nothing in
// particular, and Rect the cell's rectangle on it.
using TDrawCellEvent = std::function<void(TStringGridOwnerDraw* Sender, int ACol, int ARow,
                                          const QRect& Rect, TGridDrawState State,
                                          QPainter& Canvas)>;

// String grid the telemetry windows draw themselves: cell text can be left
// to OnDrawCell, the grid can be kept from taking the keyboard focus and from
// being scrolled by clicks, drags and its scroll bars, and a window can give
// it an editor of its own. Fixed rows and columns are ordinary cells at the
// top and left, counted in FixedRows and FixedCols.
class TStringGridOwnerDraw : public QTableWidget {
    Q_OBJECT
    Q_PROPERTY(bool DefaultDrawText READ DefaultDrawText WRITE SetDefaultDrawText)
    Q_PROPERTY(bool AllowFocus READ AllowFocus WRITE SetAllowFocus)
    Q_PROPERTY(bool ClickScroll READ ClickScroll WRITE SetClickScroll)
    Q_PROPERTY(int FixedRows READ FixedRows WRITE SetFixedRows)
    Q_PROPERTY(int FixedCols READ FixedCols WRITE SetFixedCols)
public:
    explicit TStringGridOwnerDraw(QWidget* parent = nullptr);
    ~TStringGridOwnerDraw() override;

    TDrawCellEvent OnDrawCell;

    bool DefaultDrawText() const { return m_defaultDrawText; }
    void SetDefaultDrawText(bool value);
    bool AllowFocus() const { return m_allowFocus; }
    void SetAllowFocus(bool value);
    bool ClickScroll() const { return m_clickScroll; }
    void SetClickScroll(bool value);
    int FixedRows() const { return m_fixedRows; }
    int FixedCols() const { return m_fixedCols; }
    void SetFixedRows(int count);
    void SetFixedCols(int count);

    // The editor in use at the moment, or null.
    QWidget* InplaceEditor() const { return m_inplaceEditor; }
    // An editor to use instead of the grid's own, or null. The grid does not
    // own it: while a cell is edited it sits on the grid and afterwards goes
    // back, hidden, to the parent it had.
    QWidget* CustomEditor() const { return m_customEditor; }
    void SetCustomEditor(QWidget* editor);

    // The grid may take the keyboard focus; nothing else is asked.
    bool CanFocus() const { return m_allowFocus; }

    QString Cells(int column, int row) const;
    void SetCell(int column, int row, const QString& text);

    // First row and column in view, and how many from there are wholly in view.
    int TopRow() const;
    int LeftCol() const;
    int VisibleRowCount() const;
    int VisibleColCount() const;

    void InvalidateRow(int row);
    void InvalidateCell(int column, int row);
    // Paints pending updates at once.
    void Update();

protected:
    friend class COwnerDrawGridDelegate;
    // The cell text (only when DefaultDrawText) and then OnDrawCell.
    virtual void DrawCell(int column, int row, const QRect& rect, TGridDrawState state,
                          QPainter& painter, const QStyleOptionViewItem& option);
    virtual QWidget* CreateEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                  const QModelIndex& index);

    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // True when the message goes on to the grid.
    bool PassMessage(QEvent* event);
    void ApplyEnabledColour();
    void EditorDone(QWidget* editor);

    bool m_allowFocus = true;
    bool m_clickScroll = true;
    bool m_defaultDrawText = false;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    QPointer<QWidget> m_customEditor;
    QPointer<QWidget> m_customEditorParent;
    QPointer<QWidget> m_inplaceEditor;
};
