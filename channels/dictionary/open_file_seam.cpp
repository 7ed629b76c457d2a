/*
 * Asks the user for an existing file through a replaceable seam. Callers fetch the seam with
 * GetOpenFileSeam and pass a request; the built-in dialog turns the request's filter string into
 * Qt name filters and returns the path.
 */
#include "channels/dictionary/open_file_seam.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

namespace {

IOpenFileSeam* g_seam = nullptr;

} // namespace

// The dialog filters by the last bracketed list, so a description that
// names other patterns ("(*.U16 ... *.U11)") gets the real ones after it.
QStringList FileDialogNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts go in pairs, and a last part without a partner is dropped. "Name|*.a;*.b" gives "Name
    // (*.a *.b)", while "Other (*.y)|*.y" stays "Other (*.y)" because its brackets already match.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString bracketed = QLatin1String("(") + patterns + QLatin1Char(')');
        filters << (description.endsWith(bracketed) ? description : description + QLatin1Char(' ') + bracketed);
    }
    return filters;
}

QString COpenFileDialog::ChooseFile(const OpenFileRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.Title, request.InitialFolder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(FileDialogNameFilters(request.Filter));
    dialog.setDefaultSuffix(request.DefaultExtension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

IOpenFileSeam& GetOpenFileSeam()
{
    // Built on the first call and kept until the process ends; an installed seam must be kept
    // alive by whoever installed it.
    static COpenFileDialog dialog;
    return g_seam != nullptr ? *g_seam : dialog;
}

IOpenFileSeam* SetOpenFileSeam(IOpenFileSeam* seam)
{
    IOpenFileSeam* previous = g_seam;
    g_seam = seam;
    return previous;
}
