#pragma once

#include <QStatusBar>

#include <vector>

class QLabel;

// A status bar of text panels side by side, each of its own width.
class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    // Adds a panel at the right of the others.
    void AddPanel(int width, Qt::Alignment alignment);
    int PanelCount() const { return static_cast<int>(m_panels.size()); }
    int PanelWidth(int index) const;
    void SetPanelWidth(int index, int width);
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);

private:
    std::vector<QLabel*> m_panels;
};
