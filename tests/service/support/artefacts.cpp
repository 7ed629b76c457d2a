/*
 * Joins a file name to the artefacts folder, creating missing parents too; an empty override
 * counts as unset.
 */
#include "tests/service/support/artefacts.h"

#include <QDir>

namespace qrntest {

QString ArtefactPath(const QString& fileName)
{
    QString folder = qEnvironmentVariable("KVR_TEST_ARTEFACTS");
    if (folder.isEmpty())
        folder = QStringLiteral(QRN_TEST_ARTEFACTS_DIR);
    QDir().mkpath(folder);
    return QDir(folder).filePath(fileName);
}

} // namespace qrntest
