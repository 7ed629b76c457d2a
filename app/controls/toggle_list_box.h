#pragma once

#include <QBitmap>
#include <QEvent>
#include <QListWidget>

#include <functional>

class TToggleListBox;

// state: 0 clear, 1 ticked, 2 grey.
using TToggleGetStateEvent = std::function<void(TToggleListBox* Sender, int item, int& state)>;
using TToggleSetStateEvent = std::function<void(TToggleListBox* Sender, int item, bool new_state)>;
using TToggleStateChangingEvent =
    std::function<void(TToggleListBox* Sender, int item, bool new_state, bool& allow_change)>;

// The message the list posts to itself to toggle an entry once the mouse or
// key message that asked for it has been handled.
constexpr int UM_TOGGLE_ITEM = 0x0400 + 2001;

// Carries the entry index of a toggle.
class CToggleItemEvent : public QEvent {
public:
    explicit CToggleItemEvent(int item)
        : QEvent(static_cast<QEvent::Type>(UM_TOGGLE_ITEM)), WParam(item)
    {
    }
    const int WParam;
    const int LParam = 0;
};

// List whose entries carry a tick box in front of their text. The window
// keeps the states: the list asks for them when it draws and, after asking
// whether a toggle is allowed, tells the window the new state.
class TToggleListBox : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(bool ShowTicks READ ShowTicks WRITE SetShowTicks)
    Q_PROPERTY(bool TriState READ TriState WRITE SetTriState)
    Q_PROPERTY(QColor TickColor READ TickColor WRITE SetTickColor)
public:
    explicit TToggleListBox(QWidget* parent = nullptr);
    ~TToggleListBox() override;

    TToggleGetStateEvent OnGetState;
    TToggleSetStateEvent OnSetState;
    TToggleStateChangingEvent OnStateChanging;

    bool ShowTicks() const { return m_showTicks; }
    void SetShowTicks(bool value);
    bool TriState() const { return m_triState; }
    void SetTriState(bool value);
    QColor TickColor() const { return m_tickColor; }
    void SetTickColor(const QColor& colour);

    const QBitmap& TickBitmap() const { return m_tick; }
    int ItemHeight() const { return m_itemHeight; }
    // Box metrics: indent, the box's offset from the entry's top, the tick
    // bitmap's height and the box's width.
    void get_box_size(int& indent, int& boxTop, int& bitmapHeight, int& boxWidth) const;
    // The tick box of the entry whose rectangle starts at origin.
    QRect TickBoxRect(const QPoint& origin) const;

    // Toggles one entry; 1 when the change was allowed, 0 when refused or
    // nobody takes the new state.
    int UMToggleItem(int item);

protected:
    friend class CToggleListDelegate;
    virtual void DrawItem(int index, const QRect& rect, bool selected, QPainter& painter);

    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PostToggle(int item);
    int GetState(int item);

    QColor m_tickColor;
    bool m_showTicks = true;
    bool m_triState = false;
    QBitmap m_tick;
    int m_itemHeight = 0;
};
