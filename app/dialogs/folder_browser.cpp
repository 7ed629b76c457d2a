#include "app/dialogs/folder_browser.h"

#include <QDir>
#include <QFileDialog>

namespace {

IFolderBrowserSeam*& Installed()
{
    static IFolderBrowserSeam* seam = nullptr;
    return seam;
}

} // namespace

bool CFolderDialog::BrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder,
                                    QString& folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(owner, title, startFolder, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return false;
    folder = QDir::toNativeSeparators(chosen);
    return true;
}

bool BrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder, QString& folder)
{
    static CFolderDialog dialog;
    IFolderBrowserSeam* seam = Installed();
    return (seam != nullptr ? *seam : dialog).BrowseForFolder(owner, title, startFolder, folder);
}

IFolderBrowserSeam* SetFolderBrowserSeam(IFolderBrowserSeam* seam)
{
    IFolderBrowserSeam* previous = Installed();
    Installed() = seam;
    return previous;
}
