#pragma once

#include "foundation/progress.h"

#include <string>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QWidget;

// Progress shown on a bar and labels of a window; any of them may be absent.
class CProgressImpl : public IProgress {
public:
    // None of the widgets is owned; they belong to the owner window.
    CProgressImpl(QWidget* owner, QProgressBar* progressBar, QLabel* operationLabel,
                  QLabel* percentLabel, QLabel* detailLabel);
    virtual ~CProgressImpl();
    CProgressImpl(const CProgressImpl&) = delete;
    CProgressImpl& operator=(const CProgressImpl&) = delete;

    // The window that owns the button hands it over once it exists.
    void SetCancelButton(QAbstractButton* button) { m_cancelButton = button; }

    void BeginUpdate() override;
    void EndUpdate() override;
    void SetTitle(const std::string& title) override;
    std::string GetTitle() override;
    void SetOperation(const std::string& text) override;
    void SetDetail(const std::string& text) override;
    void EnableCancel(bool enable) override;
    void SetCancelCaption(const std::string& caption) override;
    bool IsCancelled() override;
    void SetCancelled(bool cancelled) override;
    void Reset() override;
    void Finish() override;
    void SetPercent(int value) override;
    int GetPosition() override;
    void BeginStage(int end, int steps) override;
    void StageStep(int step) override;

protected:
    QWidget* Owner() const { return m_owner; }

private:
    void SetPosition(int value);
    void Refresh();

    QWidget* m_owner;
    QProgressBar* m_progressBar;
    QLabel* m_operationLabel;
    QLabel* m_percentLabel;
    QLabel* m_detailLabel;
    QAbstractButton* m_cancelButton = nullptr;
    bool m_cancelled = false;
    int m_stageEnd = 100;
    int m_stageStart = 0;
    int m_stageSteps = 1;
    const int m_maximum = 100;
    int m_position = 0;
    bool m_suspended = false;
};
