#pragma once

#include <QList>
#include <QScrollArea>

class TGaugeImage;

// The scroll box of a gauge window: the gauges and the background picture
// are its controls, and its scroll range grows to take in every gauge, so
// that the grid stays fixed to the unscrolled area.
class TGaugeScrollBox : public QScrollArea {
    Q_OBJECT
public:
    explicit TGaugeScrollBox(QWidget* parent);

    // The parent of the box's controls.
    QWidget* Client() const { return m_client; }
    // The box's controls, bottom of the z-order first.
    QList<QWidget*> Controls() const;
    // The background picture, which always covers the client area.
    void SetBackground(TGaugeImage* picture) { m_background = picture; }
    void UpdateScrollRange();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_client;
    TGaugeImage* m_background = nullptr;
};
