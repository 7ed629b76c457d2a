#pragma once

#include <QString>
#include <QStringList>

// One open-file question: a file that exists, chosen by the user.
struct OpenFileRequest {
    QString Title;
    // Pairs of "description|pattern", themselves joined by "|".
    QString Filter;
    QString DefaultExtension;
    QString InitialFolder;
};

// "Name|*.x|Other (*.y)|*.y" as a file dialog's name filters.
QStringList FileDialogNameFilters(const QString& filter);

// The one way the channel list filers ask for a file. Tests replace it with
// scripted answers; the program uses COpenFileDialog.
class IOpenFileSeam {
public:
    virtual ~IOpenFileSeam() = default;
    // The chosen file's path, "" when the user cancels.
    virtual QString ChooseFile(const OpenFileRequest& request) = 0;
};

// A modal file dialog in front of the active window.
class COpenFileDialog : public IOpenFileSeam {
public:
    QString ChooseFile(const OpenFileRequest& request) override;
};

// The seam in use: the one installed, else the process's COpenFileDialog.
IOpenFileSeam& GetOpenFileSeam();
// Installs a seam (not owned; null brings back the dialog) and returns the
// one it replaces.
IOpenFileSeam* SetOpenFileSeam(IOpenFileSeam* seam);
