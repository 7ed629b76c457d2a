#pragma once

#include "foundation/child_process_io.h"

#include <QDialog>
#include <QObject>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QWidget;

// Runs the maintenance windows and their file dialog modally: their own
// modal loop unless the shell has installed its runner, through which its
// modal seam sees them too.
using MaintenanceWindowRunner = int (*)(QDialog& dialog);
int ExecMaintenanceWindow(QDialog& dialog);
// Null brings back the windows' own loops; returns the runner replaced.
MaintenanceWindowRunner SetMaintenanceWindowRunner(MaintenanceWindowRunner runner);

// Posted by the memo window to itself once it is shown, to run its operation.
inline constexpr int WM_MEMO_RUN_OPERATION = 2029;

// A window that shows lines of 8-bit text and runs child processes whose
// output it shows while they run.
class TFormMemoClose : public QDialog {
    Q_OBJECT
public:
    explicit TFormMemoClose(QWidget* owner);
    ~TFormMemoClose() override;

    virtual void AddLine(const std::string& line) = 0;
    virtual std::string GetLine(int index) = 0;
    virtual void SetLine(int index, const std::string& line) = 0;
    virtual int GetLineCount() = 0;
    virtual void Clear() = 0;
    // Runs the command line to its end with its output shown; false, with an
    // error line added, when it could not run or did not end with exit code 0.
    virtual bool RunChildProcess(const std::string& commandLine) = 0;
    // Seconds a child may stay silent before it counts as timed out.
    static constexpr int kDefaultChildTimeOut = 120;
    // The same with the program and its arguments apart; a silence limit of 0
    // lets the child stay silent for as long as it runs.
    virtual bool RunChildProcess(const std::vector<std::string>& arguments,
                                 int silenceSeconds = kDefaultChildTimeOut) = 0;
    virtual void CloseWhenDone() = 0;
};

// The long operation a memo window runs once it is shown; other parts of the
// program implement it.
class IFormMemoCloseCallbackOperation {
public:
    virtual void Run(TFormMemoClose* window) = 0;
    virtual ~IFormMemoCloseCallbackOperation() = default;
};

// Memo window that runs one operation on its first showing and cannot be
// closed until it has ended.
class TFormMemoCloseWithCallback : public TFormMemoClose {
    Q_OBJECT
public:
    // The operation is not owned and may be null.
    TFormMemoCloseWithCallback(QWidget* owner, IFormMemoCloseCallbackOperation* operation,
                               const std::string& caption);
    ~TFormMemoCloseWithCallback() override;

    void AddLine(const std::string& line) override;
    std::string GetLine(int index) override;
    void SetLine(int index, const std::string& line) override;
    int GetLineCount() override;
    void Clear() override;
    bool RunChildProcess(const std::string& commandLine) override;
    bool RunChildProcess(const std::vector<std::string>& arguments,
                         int silenceSeconds = kDefaultChildTimeOut) override;
    void CloseWhenDone() override;

    void SetChildTimeOut(int seconds) { m_childTimeOut = seconds; }

    QPlainTextEdit* MemoOutput;
    QWidget* PanelButtons;
    QPushButton* ButtonClose;

    void FormShow();
    void FormCloseQuery(bool& canClose);
    void WMRunOperation();

public slots:
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyAnchors();
    // Waits for the started child and turns its end into the result.
    bool FinishChild(CRedirectChildProcessIO& redirect);

    IFormMemoCloseCallbackOperation* m_operation;
    bool m_started = false;
    bool m_closeWhenDone = false;
    bool m_hasLines = false;
    int m_childTimeOut = kDefaultChildTimeOut;
};

// Carries child output from the reader threads into the memo window in the
// GUI thread, continuing the window's last line where a chunk broke off.
class CSynchronizeToMemo : public QObject {
    Q_OBJECT
public:
    // Made in the GUI thread; the window is not owned.
    explicit CSynchronizeToMemo(TFormMemoClose* window);
    ~CSynchronizeToMemo() override;

    // Any thread; returns once the text is in the window.
    void Append(const std::string& text);

private:
    void Flush();

    TFormMemoClose* m_window;
    std::mutex m_lock; // guards m_pending
    std::vector<std::string> m_pending;
};

// Runs a child process with its standard output and error, mixed in arrival
// order, copied into a memo window.
class CRedirectToMemo : public CRedirectChildProcessIO {
public:
    explicit CRedirectToMemo(TFormMemoClose* window);
    ~CRedirectToMemo() override;

protected:
    void OnStarted(const std::string& commandLine) override;
    void OnOutput(const std::string& text) override;
    void OnErrorOutput(const std::string& text) override;
    void OnTerminated(int exitCode) override;

private:
    std::unique_ptr<CSynchronizeToMemo> m_synchronize;
};
