#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <functional>

class QDragMoveEvent;
class QMimeData;

// A picture on a gauge window: the window's background, drawn centred and
// stretched as set, and where channels dragged onto the window or onto one of
// its gauges land. The window's owner handles the drops.
class TGaugeImage : public QWidget {
    Q_OBJECT
public:
    // at: in the picture's parent's coordinates.
    using DragOverEvent = std::function<bool(QObject* source, const QMimeData* data, const QPoint& at)>;
    using DragDropEvent = std::function<void(QObject* source, const QMimeData* data, const QPoint& at)>;

    explicit TGaugeImage(QWidget* parent);

    void SetPicture(const QPixmap& picture);
    const QPixmap& Picture() const { return m_picture; }
    bool Center = true;
    bool Stretch = true;

    DragOverEvent OnDragOver;
    DragDropEvent OnDragDrop;

    // A drop on the picture or handed on from a gauge.
    void DragDrop(QObject* source, const QMimeData* data, const QPoint& at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Whether the owner takes what is dragged over the picture.
    void DragOver(QDragMoveEvent* event);

    QPixmap m_picture;
};
