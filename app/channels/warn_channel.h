#pragma once

#include <QDialog>

#include <memory>

class IChannelUsageSummaryFrame;
class QLabel;
class TStdButton;

// "Channel In Use": lists the functions that read the channels about to be
// replaced or cleared and asks whether to go on. Yes answers IDYES; No,
// Escape and closing the window answer IDNO.
class TFormWarnChannel : public QDialog {
    Q_OBJECT
public:
    explicit TFormWarnChannel(QWidget* owner);
    ~TFormWarnChannel() override;

    QLabel* ImageWarning;
    QLabel* LabelFirstLine;
    QWidget* PanelSummary;
    // The channel summary with its destinations list; its widget is named UsedSummary.
    IChannelUsageSummaryFrame* UsedSummary;
    QLabel* LabelSecondLine;
    QWidget* ButtonPanel;
    TStdButton* ButtonYes;
    TStdButton* ButtonNo;

    // Places the controls after the texts were set.
    void ArrangeControls();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<IChannelUsageSummaryFrame> m_summary;
};
