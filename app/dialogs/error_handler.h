#pragma once

#include <QString>
#include <QStringList>

// Tells the user about failures and asks simple questions; in quiet mode
// (unattended runs) shows nothing, collects the texts and gives the caller's
// preset answer instead.
class CErrorHandler {
public:
    CErrorHandler() = default;
    CErrorHandler(const CErrorHandler&) = delete;
    CErrorHandler& operator=(const CErrorHandler&) = delete;

    bool IsQuiet() const { return m_quiet; }
    void SetQuiet(bool quiet) { m_quiet = quiet; }

    // flags are MB_* styles; returns the button pressed (IDOK ... IDNO), or
    // quietAnswer in quiet mode.
    int Report(const QString& text, const QString& detail, const QString& caption,
               unsigned flags, int quietAnswer);
    // Collected as one line: line breaks become blanks.
    void AddMessage(const QString& text);
    const QStringList& GetMessages() const { return m_messages; }
    void ClearMessages() { m_messages.clear(); }

private:
    bool m_quiet = false;
    QStringList m_messages;
};

// The process's one reporter.
CErrorHandler& GetErrorHandler();

// False when quiet mode was already on.
bool BeginQuietErrors();
// False when quiet mode was off; otherwise also forgets the collected texts.
bool EndQuietErrors();
bool IsQuietErrors();

// Quiet answer IDOK.
int ShowErrorMessage(const QString& text, const QString& caption, unsigned flags);
int ShowErrorMessageEx(const QString& text, const QString& detail, const QString& caption,
                       unsigned flags, int quietAnswer);
void AddQuietMessage(const QString& text);
// Owned by the reporter; valid until the next successful EndQuietErrors.
const QStringList& GetQuietMessages();
