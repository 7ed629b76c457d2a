#pragma once

#include <QDialog>

class CFeedbackCollector;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;

// The build output window: the errors and warnings one build collected,
// filtered by kind. Its close button answers mrAbort after errors and mrOk
// when there were only warnings, and that answer tells the caller whether
// to go on.
class TFrmBuildOutput : public QDialog {
public:
    // Modal results of the close button.
    static constexpr int mrOk = 1;
    static constexpr int mrAbort = 3;
    // Filters of ShowFeeds: the message kinds, or everything.
    static constexpr int kShowErrors = 1;
    static constexpr int kShowWarnings = 3;
    static constexpr int kShowAll = 4;

    // The collector is not owned; it outlives the window.
    TFrmBuildOutput(QWidget* owner, const CFeedbackCollector& collector);

    void ShowFeeds(int filter);
    // Each row as high as its message wraps to in the column's width: the
    // view itself measures rows as one line.
    void FitRowsToText();
    void TBttnErrorsClick();
    void TbttnWarningsClick();

    QLabel* lblmsg = nullptr;
    QPushButton* ButtonClose = nullptr;
    QTreeWidget* lvoutput = nullptr;
    QToolButton* TBttnErrors = nullptr;
    QToolButton* TbttnWarnings = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();

    const CFeedbackCollector& m_collector;
    int m_closeResult = mrOk;
};
