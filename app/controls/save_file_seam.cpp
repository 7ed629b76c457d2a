/*
 * Asks for a save path with a modal Qt file dialog built afresh for each request.
 */
#include "app/controls/save_file_seam.h"

#include <QApplication>
#include <QFileDialog>

QString CSaveFileDialog::ChooseSaveFile(const SaveFileRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.Title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.Filters.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(request.DefaultSuffix);
    // Cancelling and an accepted dialog without a file both give the empty string that callers
    // test for.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
