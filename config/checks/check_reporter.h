#pragma once

#include <QString>

class CDeviceConfig;

// What the configuration checks need of the program's error reporter: quiet
// mode, messages and questions with a detail text, the main window's
// caption and the window listing channels without a source. The shell
// installs its own; until then the stand-in asks through the prompt seam,
// is never quiet, and says that the no-source window is not available yet.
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

// The one installed, else the stand-in.
IConfigCheckReporter& GetConfigCheckReporter();
// Installs a reporter (not owned; null brings back the stand-in) and returns
// the one it replaces.
IConfigCheckReporter* SetConfigCheckReporter(IConfigCheckReporter* reporter);
