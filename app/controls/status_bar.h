#pragma once

#include <QStatusBar>

#include <vector>

class QLabel;

// A status bar of text panels side by side from its left edge, each of its
// own width, with no gaps: panels whose widths add up to the bar's width end
// exactly at its right edge.
class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Adds a panel at the right of the others.
    void AddPanel(int width, Qt::Alignment alignment);
    int PanelCount() const { return static_cast<int>(m_panels.size()); }
    int PanelWidth(int index) const;
    void SetPanelWidth(int index, int width);
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOutPanels();

    std::vector<QLabel*> m_panels;
};
