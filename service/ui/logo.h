#pragma once

#include <QImage>
#include <QWidget>

namespace qrn {

// The maker's logo in the status window's top right corner: the bitmap at
// its own size on the button-face colour, its cyan pixels left out.
class CLogo : public QWidget {
    Q_OBJECT

public:
    explicit CLogo(QWidget* parent = nullptr);

    int BitmapWidth() const { return m_bitmap.width(); }
    int BitmapHeight() const { return m_bitmap.height(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_bitmap;
};

} // namespace qrn
