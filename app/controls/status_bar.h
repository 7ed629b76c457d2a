#pragma once

#include <QStatusBar>

#include <functional>
#include <vector>

class QLabel;
class QPainter;
class QUrl;

// A status bar of text panels side by side from its left edge, each of its
// own width, with no gaps: panels whose widths add up to the bar's width end
// exactly at its right edge.
class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Paints an owner-drawn panel: the panel's index and its rectangle.
    using PanelPainter = std::function<void(QPainter& painter, int panel, const QRect& rect)>;

    // Adds a panel at the right of the others.
    void AddPanel(int width, Qt::Alignment alignment);
    // A panel its owner paints; its text is kept but drawn by the painter.
    void AddOwnerDrawnPanel(int width, Qt::Alignment alignment, PanelPainter painter);
    bool IsOwnerDrawn(int index) const;
    // The panel's widget, for a repaint or a look at its pixels.
    QWidget* PanelWidget(int index) const;
    int PanelCount() const { return static_cast<int>(m_panels.size()); }
    int PanelWidth(int index) const;
    void SetPanelWidth(int index, int width);
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);
    // The text as a link: a click on it opens the target through the
    // desktop (a folder in the file manager). The whole text is also its
    // tooltip, since the panel may be too narrow for it. SetPanelText makes
    // the panel plain again.
    void SetPanelLink(int index, const QString& text, const QUrl& target);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOutPanels();

    std::vector<QLabel*> m_panels;
};
