#include "foundation/object_archive.h"

qrn::CArchive<std::string>* DefaultArchive = nullptr;
qrn::CArchive<std::string>* CurrentArchive = nullptr;

namespace qrn {

CArchiveImpl<std::string>::~CArchiveImpl()
{
    // An archive that is gone must not stay reachable through the
    // process-wide pointers.
    if (DefaultArchive == this)
        DefaultArchive = nullptr;
    if (CurrentArchive == this)
        CurrentArchive = nullptr;
}

std::ostream* CArchiveImpl<std::string>::GetOutputStream(const std::string&)
{
    return m_output;
}

std::istream* CArchiveImpl<std::string>::GetInputStream(const std::string&)
{
    return m_input;
}

} // namespace qrn
