#pragma once

#include "foundation/live_objects.h"
#include "foundation/object_archive.h"
#include "foundation/pointer_record.h"
#include "foundation/serialization_exception.h"
#include "foundation/stream_io.h"
#include "foundation/type_registry.h"

#include <istream>
#include <memory>
#include <ostream>
#include <string>

// The device-tree stream: the root's id (counted string), then the root's
// pointer record (id again, class name, int32 version, body) with the records
// of everything reached from the root inside the body.
//
// Written over the device interface TDevice, which the device model supplies
// together with its CPersistenceTraits; it names the instances, e.g.
//   using CGexnetArchiveLoader = CGexnetArchiveLoaderT<IQuarnDevice, release_object>;
//   using CGexnetArchiveSaver = CGexnetArchiveSaverT<IQuarnDevice>;

// Reads the root record for rootId from archive: null for "NULL_PTR" or when
// the archive has no input stream. The root object is created through the
// type registry and loaded; the record's own id is read and not used.
template <qrn::PersistentInterface TDevice>
TDevice* LoadDevicePointer(qrn::CArchive<std::string>* archive, const std::string& rootId)
{
    qrn::CArchive<std::string>& source = qrn::detail::RequireArchive(archive);
    std::istream* stream = source.GetInputStream(rootId);
    if (stream) {
        std::string recordId;
        ReadStreamString(*stream, recordId);
    }
    if (IsNullId(archive, rootId))
        return nullptr;
    if (!stream)
        return nullptr;
    std::string className;
    std::int32_t version = 0;
    ReadStreamString(*stream, className);
    ReadStreamInt(*stream, version);

    qrn::CAllowPersistence<TDevice>::Instance();
    std::unique_ptr<TDevice, qrn::CPersistenceDeleter<TDevice>> root;
    try {
        // The caller takes the root as its own, so an object that exists
        // already is never handed out as the loaded root.
        if (FindLoaded<TDevice>(archive, rootId))
            qrn::detail::ThrowCouldNotLoad(rootId);
        qrn::CPersistent<std::string>* object = FindTypeAndCreate(rootId, className);
        root.reset(dynamic_cast<TDevice*>(object));
        if (!root) {
            delete object;
            throw qrn::CSerializationException("Type not found.");
        }
        qrn::detail::CRecordNesting nesting;
        qrn::CPersistent<std::string>* persistent = root.get();
        persistent->Load(*stream, version);
        return root.release();
    } catch (const EFileFormat&) {
        throw;
    } catch (const qrn::CSerializationException&) {
        throw;
    } catch (const std::exception& e) {
        throw qrn::CSerializationException(e.what());
    }
}

// Loads the root of the default archive's stream; the registry of live
// objects is emptied afterwards, also when the load fails.
template <qrn::PersistentInterface TDevice>
TDevice* LoadRootDevice(const std::string& rootId)
{
    qrn::CArchive<std::string>* archive = DefaultArchive;
    CurrentArchive = archive;
    if (!archive)
        throw qrn::CSerializationException("No default archive set when saving.");
    try {
        TDevice* root = LoadDevicePointer<TDevice>(archive, rootId);
        PersistentRegistry().Clear();
        return root;
    } catch (...) {
        PersistentRegistry().Clear();
        throw;
    }
}

// Writes the root's pointer record, and with it the whole tree, to the
// default archive. The registry of live objects is emptied before and after.
template <qrn::PersistentInterface TDevice>
bool SaveRootDevice(TDevice* root)
{
    qrn::CArchive<std::string>* archive = DefaultArchive;
    CurrentArchive = archive;
    if (!archive)
        throw qrn::CSerializationException("No default archive set when saving.");
    PersistentRegistry().Clear();
    try {
        SavePointer<TDevice>(archive, root);
    } catch (...) {
        PersistentRegistry().Clear();
        throw;
    }
    PersistentRegistry().Clear();
    return true;
}

// Reads a device tree from a stream and holds the rebuilt root; letting go
// of the root destroys it through TDeleter.
template <qrn::PersistentInterface TDevice, class TDeleter = qrn::CPersistenceDeleter<TDevice>>
class CGexnetArchiveLoaderT : public qrn::CArchiveImpl<std::string> {
public:
    // Loads the whole tree; raises what the load raises.
    explicit CGexnetArchiveLoaderT(std::istream& in) : qrn::CArchiveImpl<std::string>(nullptr, &in)
    {
        std::string rootId;
        ReadStreamString(in, rootId);
        DefaultArchive = this;
        m_root.reset(LoadRootDevice<TDevice>(rootId));
    }

    // The loaded root, still owned by the loader; null for a null root.
    TDevice* GetRoot() const noexcept { return m_root.get(); }

private:
    std::unique_ptr<TDevice, TDeleter> m_root;
};

// Writes a device tree to a stream: the constructor writes the root's id,
// Save the root's record with everything below it.
template <qrn::PersistentInterface TDevice>
class CGexnetArchiveSaverT : public qrn::CArchiveImpl<std::string> {
public:
    CGexnetArchiveSaverT(std::ostream& out, TDevice* root)
        : qrn::CArchiveImpl<std::string>(&out, nullptr), m_root(root)
    {
        const qrn::CPersistent<std::string>* persistent = root;
        WriteStreamString(out, persistent ? persistent->GetId() : kNullPointerId);
        DefaultArchive = this;
    }

    // Returns true whenever it returns.
    bool Save() { return SaveRootDevice<TDevice>(m_root); }

private:
    TDevice* m_root;
};
