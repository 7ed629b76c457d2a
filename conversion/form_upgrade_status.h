#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The status window of a batch upgrade of stored files: progress, the file
// in work and, once it has finished with errors, their count, a Close button
// and the log behind Details. Its start handler runs once the window is up.
class TFormUpgradeStatus : public QDialog {
    Q_OBJECT
public:
    explicit TFormUpgradeStatus(QWidget* owner);

    std::function<void(TFormUpgradeStatus&)> StartHandler;

    QLabel* LabelProgress;
    QProgressBar* ProgressBar1;
    QLabel* LabelOperationTitle;
    QLabel* LabelOperation;
    QPushButton* ButtonClose;
    QPushButton* ButtonDetails;
    QPlainTextEdit* Memo1;

    void ButtonDetailsClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Start();
};
