#pragma once

#include <iosfwd>
#include <string>

namespace qrn {

template <class TName>
class CArchive;
template <class TName>
class CArchiveImpl;

// Where the records of an archive go to and come from, asked for by the name
// (id) of the object whose record is written or read. A null stream means
// nothing is written or read.
template <>
class CArchive<std::string> {
public:
    virtual std::ostream* GetOutputStream(const std::string& name) = 0;
    virtual std::istream* GetInputStream(const std::string& name) = 0;

protected:
    CArchive() = default;
    ~CArchive() = default;
    CArchive(const CArchive&) = default;
    CArchive& operator=(const CArchive&) = default;
};

// Archive over one output and one input stream (either may be null, neither
// owned): every record of the archive goes to, or comes from, that stream.
template <>
class CArchiveImpl<std::string> : public CArchive<std::string> {
public:
    CArchiveImpl(std::ostream* output, std::istream* input) : m_output(output), m_input(input) {}
    ~CArchiveImpl();

    CArchiveImpl(const CArchiveImpl&) = delete;
    CArchiveImpl& operator=(const CArchiveImpl&) = delete;

    std::ostream* GetOutputStream(const std::string& name) override;
    std::istream* GetInputStream(const std::string& name) override;

private:
    std::ostream* m_output;
    std::istream* m_input;
};

} // namespace qrn

// Archive the device-tree load and save use; set by the device-tree loader and
// saver. Not owned.
extern qrn::CArchive<std::string>* DefaultArchive;
// Archive the pointer stream operators use; set by every SavePointer, IsSaved
// and FindLoaded call and by the device-tree load and save. Not owned.
extern qrn::CArchive<std::string>* CurrentArchive;
