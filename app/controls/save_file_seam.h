#pragma once

#include <QString>

// One save-file question: where to write a new file.
struct SaveFileRequest {
    QString Title;
    // Name filters as a file dialog takes them, ";;" between them.
    QString Filters;
    QString DefaultSuffix;
};

// How the controls ask where to save: the program passes a CSaveFileDialog,
// tests their scripted answers.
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
