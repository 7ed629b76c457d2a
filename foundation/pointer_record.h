#pragma once

#include "foundation/file_exceptions.h"
#include "foundation/live_objects.h"
#include "foundation/object_archive.h"
#include "foundation/persistent.h"
#include "foundation/serialization_exception.h"
#include "foundation/stream_io.h"

#include <concepts>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

// Pointer records: a pointer between persistent objects as it is stored in an
// archive stream. Layout (little-endian):
//   id          counted string; "NULL_PTR" for a null pointer, then nothing follows
//   class name  counted string (the object's GetClassName)
//   version     int32 (the object's GetVersion when written)
//   body        the object's Save output, only in the first record of its id
//               written in one save
// No field gives the body's length: a reader passes a body only by loading it.

namespace qrn {

// How archives create and destroy objects of a pointer interface T. The
// subsystem owning T specialises this beside T's declaration:
//
//   template <> struct qrn::CPersistenceTraits<ICalibration> {
//       using Product = ICalibration;     // what T's factory makes (IDevicePin for IInputPin)
//       static std::string InterfaceName() { return "ICalibration"; }  // type registry only
//       static Product* CreateByName(const std::string& className, const std::string& id);
//       static void Destroy(Product* object);   // the interface's own destroy operation
//   };
//
// CreateByName returns a new object cloned from the prototype registered under
// className, carrying id, or null when there is none.
template <class T>
struct CPersistenceTraits;

// Deleter that lets go of an object through its interface's destroy operation.
template <class T>
struct CPersistenceDeleter {
    void operator()(T* object) const
    {
        if (object)
            CPersistenceTraits<T>::Destroy(object);
    }
};

// Persistent interfaces the pointer operators serve.
template <class T>
concept PersistentInterface =
    std::derived_from<T, CPersistent<std::string>> && !std::is_const_v<T>;

} // namespace qrn

inline const std::string kNullPointerId = "NULL_PTR";

// Records nested deeper than this (bodies within bodies) are refused, so a
// hostile archive cannot exhaust the stack. Real device trees nest a few levels.
constexpr int kMaxRecordNesting = 1000;

namespace qrn::detail {

enum class PointerOwnership { Any, Owned, Reference };

// The archive to work on; a null one raises CSerializationException.
CArchive<std::string>& RequireArchive(CArchive<std::string>* archive);
[[noreturn]] void ThrowCouldNotLoad(const std::string& id);

// Counts the bodies being loaded inside each other.
class CRecordNesting {
public:
    CRecordNesting();
    ~CRecordNesting();
    CRecordNesting(const CRecordNesting&) = delete;
    CRecordNesting& operator=(const CRecordNesting&) = delete;
};

} // namespace qrn::detail

// True when id stands for a null pointer.
bool IsNullId(qrn::CArchive<std::string>* archive, const std::string& id);
// Writes the null pointer record to the archive's output stream, if it has one.
void WriteNullPointer(qrn::CArchive<std::string>* archive);

// Raises EFileFormat when count is negative or when the rest of a seekable
// stream cannot hold that many pointer records (each at least 12 bytes).
void CheckRecordCount(std::istream& stream, std::int32_t count);
// Reads the int32 count of a list of pointer records and checks it as above.
std::int32_t ReadRecordCount(std::istream& stream);

// First registered object with this id, as a T; null when there is none or the
// first one with this id is not a T.
template <qrn::PersistentInterface T>
T* FindLoaded(qrn::CArchive<std::string>* archive, const std::string& id)
{
    CurrentArchive = archive;
    try {
        qrn::CPersistent<std::string>* object = PersistentRegistry().Find(id);
        return object ? dynamic_cast<T*>(object) : nullptr;
    } catch (const std::exception& e) {
        throw qrn::CSerializationException(e.what());
    }
}

// Whether an object with this id has been written (or read) already.
template <qrn::PersistentInterface T>
bool IsSaved(qrn::CArchive<std::string>* archive, const std::string& id)
{
    CurrentArchive = archive;
    return FindLoaded<T>(archive, id) != nullptr;
}

// Writes one pointer record; the body only the first time the object's id is
// written. The object is registered before its Save runs, so pointers back to
// it from inside its own body give records without a body.
template <qrn::PersistentInterface T>
void SavePointer(qrn::CArchive<std::string>* archive, T* object)
{
    CurrentArchive = archive;
    qrn::CArchive<std::string>& target = qrn::detail::RequireArchive(archive);
    if (!object) {
        WriteNullPointer(archive);
        return;
    }
    qrn::CPersistent<std::string>* persistent = object;
    const std::string id = persistent->GetId();
    std::ostream* stream = target.GetOutputStream(id);
    const int version = persistent->GetVersion();
    if (!stream)
        return;
    WriteStreamString(*stream, id);
    WriteStreamString(*stream, persistent->GetClassName());
    WriteStreamInt(*stream, version);
    if (!IsSaved<T>(archive, id)) {
        PersistentRegistry().Append(persistent);
        persistent->Save(*stream, version);
    }
}

// SavePointer for each object of a list, in order. While one record is
// written, the registry slot the next object's lookup reads is fetched: in a
// large tree that lookup would otherwise wait for memory.
template <qrn::PersistentInterface T>
void SavePointers(qrn::CArchive<std::string>* archive, const std::vector<T*>& objects)
{
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (i + 1 < objects.size() && objects[i + 1]) {
            const qrn::CPersistent<std::string>* next = objects[i + 1];
            PersistentRegistry().Prefetch(next->GetId());
        }
        SavePointer<T>(archive, objects[i]);
    }
}

namespace qrn::detail {

template <PersistentInterface T>
T* ReadPointerRecord(CArchive<std::string>* archive, PointerOwnership ownership)
{
    using Traits = CPersistenceTraits<T>;
    using Product = typename Traits::Product;

    CArchive<std::string>& source = RequireArchive(archive);
    std::istream* stream = source.GetInputStream(kNullPointerId);
    std::string id;
    if (stream)
        ReadStreamString(*stream, id);
    if (IsNullId(archive, id))
        return nullptr;
    if (!stream)
        return nullptr;
    std::string className;
    std::int32_t version = 0;
    ReadStreamString(*stream, className);
    ReadStreamInt(*stream, version);

    Product* product = nullptr;
    try {
        if (T* loaded = FindLoaded<T>(archive, id)) {
            // An owner never takes an object that exists already: that would
            // be an ownership cycle or a second owner.
            if (ownership == PointerOwnership::Owned)
                ThrowCouldNotLoad(id);
            return loaded;
        }
        // A reference that brings a body of its own would leave an object
        // nobody owns.
        if (ownership == PointerOwnership::Reference)
            ThrowCouldNotLoad(id);
        CRecordNesting nesting;
        product = Traits::CreateByName(className, id);
        if (!product)
            throw CSerializationException("Type not found.");
        T* object = dynamic_cast<T*>(product);
        if (!object)
            throw CSerializationException("Type not found.");
        CPersistent<std::string>* persistent = object;
        if (persistent->GetId() != id)
            persistent->SetId(id);
        persistent->Load(*stream, version);
        return object;
    } catch (const EFileFormat&) {
        if (product)
            Traits::Destroy(product);
        throw;
    } catch (const std::exception&) {
        if (product)
            Traits::Destroy(product);
        ThrowCouldNotLoad(id);
    } catch (...) {
        if (product)
            Traits::Destroy(product);
        throw;
    }
}

} // namespace qrn::detail

// Reads one pointer record: null, an object already loaded (no body follows),
// or a new object created by class name through T's factory and loaded from
// its body; the caller owns a new object.
template <qrn::PersistentInterface T>
T* LoadPointer(qrn::CArchive<std::string>* archive)
{
    return qrn::detail::ReadPointerRecord<T>(archive, qrn::detail::PointerOwnership::Any);
}

// LoadPointer for a field that owns what it points at (a device's pins and
// slaves, a pin's calibration or mode): the record must bring a new object or
// be null. A record naming an object that exists already (an object in its own
// child list, an object with two owners) raises CSerializationException.
template <qrn::PersistentInterface T>
T* LoadOwnedPointer(qrn::CArchive<std::string>* archive)
{
    return qrn::detail::ReadPointerRecord<T>(archive, qrn::detail::PointerOwnership::Owned);
}

// LoadPointer for a field that does not own what it points at (a pin's
// device, a calibration's pin): the record must name an object already loaded
// or be null; one that would create an object raises CSerializationException.
template <qrn::PersistentInterface T>
T* LoadReferencePointer(qrn::CArchive<std::string>* archive)
{
    return qrn::detail::ReadPointerRecord<T>(archive, qrn::detail::PointerOwnership::Reference);
}

// Pointer fields inside Save and Load: the record goes to, or comes from, the
// current archive's stream; the stream argument itself is not used.
template <qrn::PersistentInterface T>
std::ostream& operator<<(std::ostream& stream, T* object)
{
    SavePointer<T>(CurrentArchive, object);
    return stream;
}

template <qrn::PersistentInterface T>
std::istream& operator>>(std::istream& stream, T*& object)
{
    object = nullptr;
    object = LoadPointer<T>(CurrentArchive);
    return stream;
}
