#pragma once

#include <QString>

namespace qrntest {

// Where a test leaves files for people to look at (screenshots): the build's
// test-artefacts folder, or $KVR_TEST_ARTEFACTS; made when missing.
QString ArtefactPath(const QString& fileName);

} // namespace qrntest
