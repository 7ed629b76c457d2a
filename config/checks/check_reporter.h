#pragma once

#include <QString>

class CDeviceConfig;

// What the configuration checks need of the program's error reporter: quiet
// mode, messages and questions with a detail text, the main window's
// caption and the window listing channels without a source. The shell
// installs its own at start-up; a tool or test without it gets the reporter
// that asks through the prompt seam, is never quiet, and raises EMissingWiring
// for the no-source window.
class IConfigCheckReporter {
public:
    virtual ~IConfigCheckReporter() = default;
    virtual bool IsQuietErrors() = 0;
    // flags are MB_* styles; the answer pressed (IDOK in quiet mode).
    virtual int ShowErrorMessage(const QString& text, const QString& caption, unsigned flags) = 0;
    // In quiet mode shows nothing and returns quietAnswer.
    virtual int ShowErrorMessageEx(const QString& text, const QString& detail, const QString& caption,
                                   unsigned flags, int quietAnswer) = 0;
    virtual QString MainWindowCaption() = 0;
    // Modal; lists the channels the document reads without a source.
    virtual void ShowNoSourceForm(CDeviceConfig& document) = 0;
};

// The one installed, else the prompting one.
IConfigCheckReporter& GetConfigCheckReporter();
// Installs a reporter (not owned; null brings back the prompting one) and returns
// the one it replaces.
IConfigCheckReporter* SetConfigCheckReporter(IConfigCheckReporter* reporter);
