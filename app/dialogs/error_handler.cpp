#include "app/dialogs/error_handler.h"

#include "foundation/prompt.h"

int CErrorHandler::Report(const QString& text, const QString& detail, const QString& caption,
                          unsigned flags, int quietAnswer)
{
    if (m_quiet) {
        AddMessage(text);
        return quietAnswer;
    }
    const QString message = detail.isEmpty() ? text : text + QLatin1String("\r\n\r\n") + detail;
    return ShowMessageBox(message, caption, flags);
}

void CErrorHandler::AddMessage(const QString& text)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_messages.append(line);
}

CErrorHandler& GetErrorHandler()
{
    static CErrorHandler handler;
    return handler;
}

bool BeginQuietErrors()
{
    CErrorHandler& handler = GetErrorHandler();
    if (handler.IsQuiet())
        return false;
    handler.SetQuiet(true);
    return true;
}

bool EndQuietErrors()
{
    CErrorHandler& handler = GetErrorHandler();
    if (!handler.IsQuiet())
        return false;
    handler.SetQuiet(false);
    handler.ClearMessages();
    return true;
}

bool IsQuietErrors()
{
    return GetErrorHandler().IsQuiet();
}

int ShowErrorMessage(const QString& text, const QString& caption, unsigned flags)
{
    return GetErrorHandler().Report(text, QString(), caption, flags, IDOK);
}

int ShowErrorMessageEx(const QString& text, const QString& detail, const QString& caption,
                       unsigned flags, int quietAnswer)
{
    return GetErrorHandler().Report(text, detail, caption, flags, quietAnswer);
}

void AddQuietMessage(const QString& text)
{
    GetErrorHandler().AddMessage(text);
}

const QStringList& GetQuietMessages()
{
    return GetErrorHandler().GetMessages();
}
