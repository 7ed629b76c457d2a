#pragma once

#include "foundation/progress.h"

#include <QWidget>

#include <memory>
#include <string>

class QLabel;
class QProgressBar;
class TStdButton;

// Window with one bar that a long operation reports its progress through;
// shown by its caller through CNonBlockingModalDlgMgr.
class TFormProgressSimple : public QWidget {
    Q_OBJECT
public:
    // Not cancellable: the Cancel button is hidden and the window shorter.
    TFormProgressSimple(QWidget* owner, bool cancellable);
    ~TFormProgressSimple() override;

    // Lives as long as the window.
    IProgress* GetProgress();
    void SetOperation(const std::string& text);

    QLabel* Label1;
    QProgressBar* ProgressBar1;
    QLabel* LabelOperationLbl;
    QLabel* LabelOperation;
    TStdButton* ButtonCancel;

    void ButtonCancelClick();
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Also shows the title as the window's caption.
    class CSimpleProgressImpl;

    std::unique_ptr<CSimpleProgressImpl> m_progress;
    bool m_cancellable;
};
