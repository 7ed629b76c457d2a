// The import dialog of a details collection, apart from the records so that
// they stay free of windows.
#include "details/details_collection.h"

#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "foundation/string_utils.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// The one slot that all details dialogs share; null, its starting value, stands for the dialog's
// own loop.
DetailsDialogRunner& InstalledRunner()
{
    static DetailsDialogRunner runner = nullptr;
    return runner;
}

} // namespace

int ExecDetailsDialog(QDialog& dialog)
{
    return InstalledRunner() ? InstalledRunner()(dialog) : dialog.exec();
}

DetailsDialogRunner SetDetailsDialogRunner(DetailsDialogRunner runner)
{
    const DetailsDialogRunner previous = InstalledRunner();
    InstalledRunner() = runner;
    return previous;
}

template <class T>
bool CDetailsFileVect<T>::ImportFiles(QWidget* owner)
    requires std::is_constructible_v<T, T&>
{
    const QString kind = QString::fromLatin1(KindName);
    const QString extension = QString::fromLatin1(Extension);
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("ImportDetailsFiles"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Keeps the user from renaming, deleting or creating files inside the dialog.
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDirectory(NativePathText(GetNamedDirectory(DetailsEditorFilesDir, true)));
    // The filter supplies the dot, so Extension has to be given without one.
    dialog.setNameFilter(kind + QStringLiteral(" Files (*.") + extension + QStringLiteral(")"));
    dialog.setWindowTitle(QStringLiteral("Import ") + kind + QStringLiteral(" File"));
    if (ExecDetailsDialog(dialog) != QDialog::Accepted)
        return false;
    const QStringList picked = dialog.selectedFiles();
    if (picked.isEmpty())
        return false;

    // The folder of the first pick is compared with the collection's own. Both are made absolute
    // and end in a delimiter, so a relative path or a missing delimiter does not hide a match;
    // letter case is ignored too.
    const std::string pickedFolder = IncludeTrailingBackslash(PathFromNativeText(QFileInfo(picked.front()).absolutePath()));
    const std::string ownFolder = PathFromNativeText(QDir(NativePathText(Folder)).absolutePath());
    if (LowerCaseString(pickedFolder) == LowerCaseString(IncludeTrailingBackslash(ownFolder))) {
        PromptRequest request;
        request.Text = kind + QStringLiteral(" files cannot be imported from this location.");
        request.Caption = dialog.windowTitle();
        request.Flags = MB_OK | MB_ICONINFORMATION;
        GetPromptSeam().Ask(request);
        return false;
    }
    bool imported = false;
    // ImportFile stands to the left of the || so that it runs for every pick; the other way round,
    // the first success would skip the remaining files. One success among several failures still
    // gives true.
    for (const QString& path : picked)
        imported = ImportFile(PathFromNativeText(path)) || imported;
    return imported;
}

// The template body is visible only here, so each collection that offers the dialog needs its own
// instantiation. CEvent cannot have one: its copy constructor is deleted, which fails the
// constraint.
template bool CDetailsFileVect<CVenue>::ImportFiles(QWidget*);
template bool CDetailsFileVect<CVehicle>::ImportFiles(QWidget*);
