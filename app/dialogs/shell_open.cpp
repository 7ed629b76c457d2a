/*
 * Checks the directory and then the file before handing the file to the installed opener or,
 * without one, to the desktop; the directory is only checked, not passed on.
 */
#include "app/dialogs/shell_open.h"

#include "app/dialogs/file_exists.h"
#include "foundation/file_utils.h"
#include "platform/paths.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kNoAssociation = 31;
constexpr int kOpened = 42;

ShellOpener& Opener()
{
    static ShellOpener opener;
    return opener;
}

} // namespace

int ShellOpenFile(QWidget*, const std::string& file, const std::string& directory)
{
    if (!directory.empty() && !DirectoryExists(directory))
        return kPathNotFound;
    if (!ProgramFileExists(file))
        return kFileNotFound;
    if (Opener())
        return Opener()(file);
    const QUrl url = QUrl::fromLocalFile(QString::fromLocal8Bit(NativePath(file)));
    // Any refusal by the desktop is answered with 31, whatever its cause.
    return QDesktopServices::openUrl(url) ? kOpened : kNoAssociation;
}

ShellOpener SetShellOpener(ShellOpener opener)
{
    ShellOpener previous = std::move(Opener());
    // Must follow the move above, which leaves the stored function unspecified.
    Opener() = std::move(opener);
    return previous;
}
