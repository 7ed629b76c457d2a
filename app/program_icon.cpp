/*
 * Builds the program's icon from three square PNGs in the Qt resources.
 */
#include "app/program_icon.h"

#include <QSize>
#include <QString>

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {48, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/kvrmanager.png").arg(size), QSize(size, size));
    return icon;
}
