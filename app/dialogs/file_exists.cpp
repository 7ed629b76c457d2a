#include "app/dialogs/file_exists.h"

#include "platform/paths.h"

#include <QFile>

bool ProgramFileExists(const std::string& path)
{
    return QFile::exists(QFile::decodeName(NativePath(path)));
}
