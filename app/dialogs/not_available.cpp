#include "app/dialogs/not_available.h"

#include "foundation/prompt.h"

#include <QApplication>
#include <QWidget>

QString NotAvailableText(const QString& what)
{
    return what + QStringLiteral(" is not available yet.");
}

void ShowNotAvailable(const QString& what)
{
    QWidget* active = QApplication::activeWindow();
    const QString caption = active ? active->windowTitle() : QGuiApplication::applicationDisplayName();
    ShowMessageBox(NotAvailableText(what), caption, MB_OK | MB_ICONINFORMATION);
}
