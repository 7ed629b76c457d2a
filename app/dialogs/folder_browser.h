#pragma once

#include <QString>

class QWidget;

// The system's folder chooser, behind a seam tests can answer. The chooser
// offers a new-folder button and an edit box for the folder, and accepts only
// a folder that exists.
class IFolderBrowserSeam {
public:
    virtual ~IFolderBrowserSeam() = default;
    // True with the chosen folder when the user confirmed; false when cancelled.
    virtual bool BrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder,
                                 QString& folder) = 0;
};

// The toolkit's folder dialog.
class CFolderDialog : public IFolderBrowserSeam {
public:
    bool BrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder, QString& folder) override;
};

// Through the installed seam, else a CFolderDialog.
bool BrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder, QString& folder);
// Installs a seam (not owned; null brings back the dialog) and returns the one it replaces.
IFolderBrowserSeam* SetFolderBrowserSeam(IFolderBrowserSeam* seam);
