#include "firmware/memo_close.h"

#include "foundation/auto_disabler.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>
#include <QTimer>

#include <cstdint>
#include <string>

namespace {

constexpr int kClientWidth = 599;
constexpr int kClientHeight = 392;
constexpr int kPanelHeight = 39;

// The application's last word on a failure nobody caught.
void ReportUncaught(const QString& message)
{
    ShowMessageBox(message, QApplication::applicationDisplayName(), MB_OK | MB_ICONERROR);
}

MaintenanceWindowRunner& InstalledRunner()
{
    static MaintenanceWindowRunner runner = nullptr;
    return runner;
}

} // namespace

int ExecMaintenanceWindow(QDialog& dialog)
{
    return InstalledRunner() ? InstalledRunner()(dialog) : dialog.exec();
}

MaintenanceWindowRunner SetMaintenanceWindowRunner(MaintenanceWindowRunner runner)
{
    const MaintenanceWindowRunner previous = InstalledRunner();
    InstalledRunner() = runner;
    return previous;
}

TFormMemoClose::TFormMemoClose(QWidget* owner)
    : QDialog(owner)
{
}

TFormMemoClose::~TFormMemoClose() = default;

// ---------------------------------------------------------------------------

TFormMemoCloseWithCallback::TFormMemoCloseWithCallback(QWidget* owner, IFormMemoCloseCallbackOperation* operation,
                                                       const std::string& caption)
    : TFormMemoClose(owner)
    , m_operation(operation)
{
    setObjectName(QStringLiteral("FormMemoCloseWithCallback"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    QFont designFont = font();
    designFont.setPixelSize(11);
    setFont(designFont);

    MemoOutput = new QPlainTextEdit(this);
    MemoOutput->setObjectName(QStringLiteral("MemoOutput"));
    MemoOutput->setReadOnly(true);
    MemoOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPixelSize(13);
    MemoOutput->setFont(courier);

    PanelButtons = new QWidget(this);
    PanelButtons->setObjectName(QStringLiteral("PanelButtons"));
    ButtonClose = new QPushButton(QStringLiteral("&Close"), PanelButtons);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->resize(75, 25);
    connect(ButtonClose, &QAbstractButton::clicked, this, [this] { done(1); });

    setFixedSize(kClientWidth, kClientHeight);
    ApplyAnchors();
    SetDoubleBufferedAll(this);
    setWindowTitle(AnsiToUnicode(caption));
    Clear();
}

TFormMemoCloseWithCallback::~TFormMemoCloseWithCallback() = default;

// The memo's lines are its text blocks; a memo nothing was written to has
// none, although its document always holds one empty block.
int TFormMemoCloseWithCallback::GetLineCount()
{
    return m_hasLines ? MemoOutput->document()->blockCount() : 0;
}

void TFormMemoCloseWithCallback::AddLine(const std::string& line)
{
    QTextCursor cursor(MemoOutput->document());
    cursor.movePosition(QTextCursor::End);
    if (m_hasLines)
        cursor.insertBlock();
    cursor.insertText(AnsiToUnicode(line));
    m_hasLines = true;
    MemoOutput->verticalScrollBar()->setValue(MemoOutput->verticalScrollBar()->maximum());
}

std::string TFormMemoCloseWithCallback::GetLine(int index)
{
    if (index < 0 || index >= GetLineCount())
        return {};
    return UnicodeToAnsi(MemoOutput->document()->findBlockByNumber(index).text());
}

void TFormMemoCloseWithCallback::SetLine(int index, const std::string& line)
{
    // An empty memo has room for its first line.
    const int count = GetLineCount();
    if (index < 0 || index >= (count > 0 ? count : 1))
        return;
    QTextCursor cursor(MemoOutput->document()->findBlockByNumber(index));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(AnsiToUnicode(line));
    m_hasLines = true;
}

void TFormMemoCloseWithCallback::Clear()
{
    MemoOutput->clear();
    m_hasLines = false;
}

bool TFormMemoCloseWithCallback::RunChildProcess(const std::string& commandLine)
{
    CRedirectToMemo redirect(this);
    if (!redirect.Start(commandLine, m_childTimeOut, false)) {
        AddLine("ERROR: Could not spawn process. Please check your installation.");
        return false;
    }
    return FinishChild(redirect);
}

bool TFormMemoCloseWithCallback::RunChildProcess(const std::vector<std::string>& arguments, int silenceSeconds)
{
    CRedirectToMemo redirect(this);
    if (!redirect.Start(arguments, silenceSeconds)) {
        AddLine("ERROR: Could not spawn process. Please check your installation.");
        return false;
    }
    return FinishChild(redirect);
}

bool TFormMemoCloseWithCallback::FinishChild(CRedirectChildProcessIO& redirect)
{
    // The output arrives while events are processed; the tick bounds each wait
    // so that the end of a silent child is seen too.
    QTimer tick;
    tick.start(10);
    while (redirect.IsRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    tick.stop();
    redirect.Stop();

    int exitCode = -1;
    if (!redirect.GetExitCode(exitCode)) {
        AddLine("ERROR: Could not get return value.  Child not terminated or timed out?");
        return false;
    }
    switch (exitCode) {
    case -2:
        AddLine("ERROR: Timed out while waiting for child.");
        return false;
    case -1:
        AddLine("ERROR: Could not get return value.  Child terminated prematurely?");
        return false;
    case 0:
        return true;
    default:
        AddLine("ERROR: Return value was " + std::to_string(static_cast<std::uint32_t>(exitCode)) + " expected 0.");
        return false;
    }
}

void TFormMemoCloseWithCallback::CloseWhenDone()
{
    m_closeWhenDone = true;
}

void TFormMemoCloseWithCallback::FormShow()
{
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(WM_MEMO_RUN_OPERATION)));
    CenterFormOnOwner(this);
}

void TFormMemoCloseWithCallback::FormCloseQuery(bool& canClose)
{
    // Not while the operation runs.
    canClose = ButtonClose->isEnabled();
}

void TFormMemoCloseWithCallback::WMRunOperation()
{
    if (!m_operation || m_started)
        return;
    m_started = true;
    try {
        {
            CAutoDisabler disabler(ButtonClose);
            m_operation->Run(this);
        }
        if (m_closeWhenDone)
            close();
    } catch (const Exception& error) {
        ReportUncaught(error.Message());
    } catch (const std::exception& error) {
        ReportUncaught(QString::fromLocal8Bit(error.what()));
    }
}

void TFormMemoCloseWithCallback::reject()
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose)
        QDialog::reject();
}

bool TFormMemoCloseWithCallback::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(WM_MEMO_RUN_OPERATION)) {
        WMRunOperation();
        return true;
    }
    return TFormMemoClose::event(event);
}

void TFormMemoCloseWithCallback::showEvent(QShowEvent* event)
{
    TFormMemoClose::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormMemoCloseWithCallback::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    TFormMemoClose::closeEvent(event);
}

void TFormMemoCloseWithCallback::resizeEvent(QResizeEvent* event)
{
    TFormMemoClose::resizeEvent(event);
    ApplyAnchors();
}

void TFormMemoCloseWithCallback::ApplyAnchors()
{
    PanelButtons->setGeometry(0, height() - kPanelHeight, width(), kPanelHeight);
    ButtonClose->move(PanelButtons->width() - ButtonClose->width() - 8, 7);
    MemoOutput->setGeometry(8, 8, width() - (kClientWidth - 583), height() - (kClientHeight - 337));
}

// ---------------------------------------------------------------------------

CSynchronizeToMemo::CSynchronizeToMemo(TFormMemoClose* window)
    : m_window(window)
{
}

CSynchronizeToMemo::~CSynchronizeToMemo() = default;

void CSynchronizeToMemo::Append(const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_pending.push_back(text);
    }
    if (QThread::currentThread() == thread())
        Flush();
    else
        QMetaObject::invokeMethod(this, [this] { Flush(); }, Qt::BlockingQueuedConnection);
}

void CSynchronizeToMemo::Flush()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_pending.empty())
        return;
    const int count = m_window->GetLineCount();
    int last = count > 0 ? count - 1 : 0;
    std::string current = count > 0 ? m_window->GetLine(last) : std::string();
    for (const std::string& chunk : m_pending) {
        for (char c : chunk) {
            if (c == '\r' || c == '\n') {
                m_window->SetLine(last, current);
                current.clear();
                m_window->AddLine(std::string());
                last = m_window->GetLineCount() - 1;
            } else {
                current += c;
            }
        }
    }
    m_window->SetLine(last, current);
    m_pending.clear();
}

// ---------------------------------------------------------------------------

CRedirectToMemo::CRedirectToMemo(TFormMemoClose* window)
    : m_synchronize(std::make_unique<CSynchronizeToMemo>(window))
{
}

CRedirectToMemo::~CRedirectToMemo()
{
    // The reader threads use the synchroniser: they end first.
    Stop();
}

void CRedirectToMemo::OnStarted(const std::string&) {}

void CRedirectToMemo::OnOutput(const std::string& text)
{
    m_synchronize->Append(text);
}

void CRedirectToMemo::OnErrorOutput(const std::string& text)
{
    m_synchronize->Append(text);
}

void CRedirectToMemo::OnTerminated(int)
{
    // Wakes the GUI thread's wait for the end: its tick timer does not fire
    // when the run was started from inside another timer's handler.
    QMetaObject::invokeMethod(m_synchronize.get(), [] {}, Qt::QueuedConnection);
}
