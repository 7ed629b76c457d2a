#pragma once

#include <QString>

// One save-file question: where to write a new file.
struct SaveFileRequest {
    QString Title;
    // Name filters as a file dialog takes them, ";;" between them.
    QString Filters;
    QString DefaultSuffix;
};

// The one way the controls ask where to save. Tests replace it with scripted
// answers; the program uses CSaveFileDialog.
class ISaveFileSeam {
public:
    virtual ~ISaveFileSeam() = default;
    // The chosen path, "" when the user cancels.
    virtual QString ChooseSaveFile(const SaveFileRequest& request) = 0;
};

// A modal file dialog in front of the active window.
class CSaveFileDialog : public ISaveFileSeam {
public:
    QString ChooseSaveFile(const SaveFileRequest& request) override;
};

// The seam in use: the one installed, else the process's CSaveFileDialog.
ISaveFileSeam& GetSaveFileSeam();
// Installs a seam (not owned; null brings back the dialog) and returns the
// one it replaces.
ISaveFileSeam* SetSaveFileSeam(ISaveFileSeam* seam);
