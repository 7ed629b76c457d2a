#include "connections/build_output.h"

#include "app/not_available.h"

#include <QDialog>

int ShowBuildOutput(QWidget*, const CFeedbackCollector&)
{
    ShowNotAvailable(QStringLiteral("Build Output"));
    return QDialog::Rejected;
}
