#pragma once

#include "config/checks/check_reporter.h"

// The configuration checks' reporter of the shell: the program's error
// handler (quiet mode included), the main window's caption and the window
// listing channels without a source. main installs one.
class CShellConfigCheckReporter : public IConfigCheckReporter {
public:
    bool IsQuietErrors() override;
    int ShowErrorMessage(const QString& text, const QString& caption, unsigned flags) override;
    int ShowErrorMessageEx(const QString& text, const QString& detail, const QString& caption, unsigned flags,
                           int quietAnswer) override;
    // The main window's title; the application's title before there is one.
    QString MainWindowCaption() override;
    void ShowNoSourceForm(CDeviceConfig& document) override;
};
