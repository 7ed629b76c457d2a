#include "app/controls/save_file_seam.h"

#include <QApplication>
#include <QFileDialog>

namespace {

ISaveFileSeam* g_seam = nullptr;

} // namespace

QString CSaveFileDialog::ChooseSaveFile(const SaveFileRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.Title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.Filters.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(request.DefaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

ISaveFileSeam& GetSaveFileSeam()
{
    static CSaveFileDialog dialog;
    return g_seam != nullptr ? *g_seam : dialog;
}

ISaveFileSeam* SetSaveFileSeam(ISaveFileSeam* seam)
{
    ISaveFileSeam* previous = g_seam;
    g_seam = seam;
    return previous;
}
