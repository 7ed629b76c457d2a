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

bool BrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder, QString& folder)
{
    if (IFolderBrowserSeam* seam = Installed())
        return seam->BrowseForFolder(owner, title, startFolder, folder);
    const QString chosen = QFileDialog::getExistingDirectory(owner, title, startFolder, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return false;
    folder = QDir::toNativeSeparators(chosen);
    return true;
}

IFolderBrowserSeam* SetFolderBrowserSeam(IFolderBrowserSeam* seam)
{
    IFolderBrowserSeam* previous = Installed();
    Installed() = seam;
    return previous;
}
