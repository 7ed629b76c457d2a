#pragma once

#include <QWidget>

#include <functional>

class QPainter;

// A plain area that its owner draws on when it is painted.
class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent = nullptr);

    std::function<void(QPainter&)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};
