#pragma once

#include "channels/dictionary/channel_list_entry.h"
#include "online/simulate/scope_read_thread.h"
#include "online/simulate/scope_view_context.h"

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <memory>
#include <mutex>

class CDeviceComms;
class CGraphInteraction;
class CDeviceConfig;
class QLabel;
class QPushButton;
class QTimer;

// The picture the view copies its off-screen image into; hands its mouse on.
class TScopeImage : public QWidget {
    Q_OBJECT
public:
    explicit TScopeImage(QWidget* parent);
    QImage Canvas;
    std::function<void(QMouseEvent*)> OnMouseDown;
    std::function<void(QMouseEvent*)> OnMouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

// "Oscilloscope View": one live channel of the logger as a trace against
// time, fed by its own read thread. Hold freezes the picture for scrolling,
// zooming and reading samples with the cursor. Shown modally; while it is
// open nobody else may use the comms object.
class TFormScopeView : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 1095;
    static constexpr int kRedrawInterval = 100;
    static constexpr int kImageWidth = 560;
    static constexpr int kImageHeight = 320;

    // comms, config: not owned; config may be null (the program's channel list).
    // The clock's empty members are the system's.
    TFormScopeView(CDeviceComms* comms, std::int16_t channel, int slot, QWidget* owner, CDeviceConfig* config,
                   ScopeClock clock = {});
    ~TFormScopeView() override;

    QPushButton* ButtonHold;
    QPushButton* ButtonLeft;
    QPushButton* ButtonRight;
    QPushButton* ButtonZoomIn;
    QPushButton* ButtonZoomOut;
    QPushButton* ButtonOptions;
    QPushButton* ButtonClose;
    QPushButton* ButtonHelp;
    TScopeImage* ImageReal;
    // The hidden off-screen image every drawing goes to first.
    QImage ImageBuffer;
    QLabel* ImageCursor;
    QTimer* TimerRedraw;
    QTimer* TimerRepeat;

    void FormCreate();
    void ButtonHelpClick();
    void ButtonHoldClick();
    void ButtonLeftClick();
    void ButtonRightClick();
    void ButtonZoomInClick();
    void ButtonZoomOutClick();
    void ButtonOptionsClick();
    void TimerRedrawTimer();
    void TimerRepeatTimer();
    void ButtonLeftMouseDown(Qt::KeyboardModifiers modifiers);
    void ButtonRightMouseDown(Qt::KeyboardModifiers modifiers);
    void ButtonMouseUp();
    void ButtonLeftKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void ButtonRightKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void ButtonKeyUp();
    void ImageRealMouseDown(const QPoint& at);
    void ImageRealMouseMove(const QPoint& at);

    void DrawView();
    void LoadOptions();
    void SaveOptions();
    void PickCursor(const QPoint& at);
    void ShowCursor(const GraphPoint& sample);
    void HideCursor();
    void UpdateButtons();

    // State the tests read.
    ScopeViewContext& Context() { return m_context; }
    const GraphPoints& DisplayCopy() const { return m_display; }
    // A copy of the read thread's buffer, taken under its lock.
    GraphPoints SampleBuffer();
    // Appends to the buffer as the read thread does; for a view without one.
    void AppendSamples(const GraphPoints& samples);
    bool IsHolding() const { return m_hold; }
    bool HasReadThread() const { return m_thread != nullptr; }
    std::uint64_t ReadCycles() const { return m_thread ? m_thread->Cycles() : 0; }
    bool IsCursorSet() const { return m_cursorSet; }
    const GraphPoint& CursorPoint() const { return m_cursor; }
    std::uint32_t SampleRate() const { return m_rate; }
    QString RateText() const;
    QString ReadoutText() const { return m_readout; }
    const CHANNEL_LIST_ENTRY& Channel() const { return m_channel; }
    int RepeatDirection() const { return m_repeatDirection; }
    // The readout box above the plot area, on the displayed image.
    QRect ReadoutRect() const;
    // The wheel zooms the values about the pointer while time scrolls on; a
    // drag pans them unless held, where it moves the cursor.
    CGraphInteraction& Graph() const { return *m_graph; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void CalculateGeometry(QPainter& canvas);
    // Tells the graph layer the plot, the range and the units.
    void UpdateGraph();
    void DrawBorder(QPainter& canvas);
    void DrawGraticule(QPainter& canvas);
    void DrawLabels(QPainter& canvas);
    void DrawCurrentValue(QPainter& canvas);
    void DrawTrace(QPainter& canvas);
    void DrawClippedLine(QPainter& canvas, double x0, double y0, double x1, double y1);
    void StartRepeat(int direction);
    double ZoomCentre() const;
    void ApplyZoom(std::int16_t duration);
    int Step() const;

    CDeviceComms* m_comms;
    CDeviceConfig* m_config;
    const std::int16_t m_channelId;
    const int m_slot;
    const ScopeClock m_clock;
    std::uint32_t m_startTick = 0;
    bool m_hold = false;
    CHANNEL_LIST_ENTRY m_channel {};
    ScopeViewContext m_context;
    GraphPoints m_samples;
    GraphPoints m_display;
    std::uint32_t m_lastNewestTime = 0;
    std::uint32_t m_rate = 0;
    std::timed_mutex m_mutex;
    std::unique_ptr<TScopeReadThread> m_thread;
    GraphPoint m_cursor;
    bool m_cursorSet = false;
    QString m_readout;
    int m_repeatDirection = 0;
    CGraphInteraction* m_graph = nullptr;
};
