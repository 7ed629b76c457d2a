#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QWidget>

// What the renderers and the colour chooser change on a light: its pen colour
// and the brush that fills it.
class ILightShape {
public:
    virtual ~ILightShape() = default;
    virtual void SetPenColour(const QColor& colour) = 0;
    virtual void SetBrushColour(const QColor& colour) = 0;
    virtual void SetBrushStyle(Qt::BrushStyle style) = 0;
};

// A round light on a window: an ellipse filling the widget, outlined in the
// pen colour and filled with the brush.
class TLightShape : public QWidget, public ILightShape {
    Q_OBJECT
public:
    explicit TLightShape(QWidget* parent = nullptr);

    void SetPenColour(const QColor& colour) override;
    void SetBrushColour(const QColor& colour) override;
    void SetBrushStyle(Qt::BrushStyle style) override;

    const QBrush& Brush() const { return m_brush; }
    const QColor& PenColour() const { return m_penColour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_penColour = Qt::black;
    QBrush m_brush = QBrush(Qt::white, Qt::SolidPattern);
};
