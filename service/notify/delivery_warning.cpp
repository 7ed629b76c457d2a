#include "service/notify/delivery_warning.h"

#include "service/common/write_fully.h"
#include "service/context/app_context.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <mutex>
#include <unistd.h>

namespace qrn {

namespace {

std::mutex g_promptLock;
WarningPrompt g_prompt; // guarded by g_promptLock

void ShowBox(const QString& text, const QString& caption)
{
    QWidget* owner = GetAppContext()->GetMainWindow();
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

void DefaultPrompt(const std::wstring& text, const std::wstring& caption)
{
    const QString qtext = QString::fromStdWString(text);
    const QString qcaption = QString::fromStdWString(caption);
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application) {
        const std::string line = qcaption.toStdString() + ": " + qtext.toStdString() + "\n";
        WriteFully(STDERR_FILENO, line.data(), line.size());
        return;
    }
    if (QThread::currentThread() == application->thread()) {
        ShowBox(qtext, qcaption);
        return;
    }
    // Boxes live on the window thread only.
    QMetaObject::invokeMethod(application, [qtext, qcaption] { ShowBox(qtext, qcaption); }, Qt::QueuedConnection);
}

} // namespace

void ShowDeliveryBlockedWarning()
{
    WarningPrompt prompt;
    {
        std::lock_guard guard(g_promptLock);
        prompt = g_prompt;
    }
    const std::wstring text = L"Internal Warning - Notification delivery blocked.";
    const std::wstring caption = L"Program Warning";
    if (prompt)
        prompt(text, caption);
    else
        DefaultPrompt(text, caption);
}

void SetDeliveryWarningPrompt(WarningPrompt prompt)
{
    std::lock_guard guard(g_promptLock);
    g_prompt = std::move(prompt);
}

} // namespace qrn
