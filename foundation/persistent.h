#pragma once

#include <iosfwd>
#include <string>

namespace qrn {

template <class TId>
class CPersistent;

// The id for a new persistent object: the one a CNextObjectId holds, taken
// once, else a new GUID text (NewGuidString).
std::string NewObjectId();

// While it lives, the next NewObjectId() call gives id instead of a new GUID:
// a factory making an object for an archive record gives it the stored id
// without making one to throw away.
class CNextObjectId {
public:
    explicit CNextObjectId(const std::string& id);
    ~CNextObjectId();

    CNextObjectId(const CNextObjectId&) = delete;
    CNextObjectId& operator=(const CNextObjectId&) = delete;

private:
    std::string m_id;
    const std::string* m_previous;
};

// Base of every object stored in an object archive: carries the object's
// identity text and keeps the object listed in PersistentRegistry() while it
// lives. Derived classes pass a new id (NewObjectId) to the constructor, in
// their copy constructors and clones too; the base itself is neither copyable
// nor assignable, so no copy keeps its original's id.
template <>
class CPersistent<std::string> {
public:
    // An empty id leaves the object unregistered. A non-empty id that a
    // registered object already holds raises CSerializationException
    // "Name already used".
    explicit CPersistent(const std::string& id);
    virtual ~CPersistent();

    CPersistent(const CPersistent&) = delete;
    CPersistent& operator=(const CPersistent&) = delete;

    // Reads the object's body; version is the number found in its record.
    virtual void Load(std::istream& stream, int version) = 0;
    // Writes the object's body in the given format version.
    virtual void Save(std::ostream& stream, int version) = 0;
    // Format version of the body Save writes.
    virtual int GetVersion() = 0;
    // The class name archives store for this object and prototype factories
    // key it by. Every concrete class spells its own exact text, e.g.
    // "CInputPin" or "CSpeedImplCalibration<CDigWheelCalibration>"; stored
    // files depend on it, so it is never derived from compiler type names.
    virtual std::string GetClassName() const = 0;

    const std::string& GetId() const noexcept { return m_id; }
    // Used by loaders and factories to give a new object the id read from an
    // archive; the registry finds the object under its new id from now on.
    void SetId(const std::string& id);

private:
    std::string m_id;
};

} // namespace qrn
