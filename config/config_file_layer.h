#pragma once

#include <cstddef>
#include <memory>
#include <string>

// One file being written through a CConfigFileLayer.
class IConfigWriteFile {
public:
    virtual ~IConfigWriteFile() = default;
    // False when not every byte was written.
    virtual bool Write(const void* data, std::size_t count) = 0;
    // Waits until the written bytes are on the disk.
    virtual bool Sync() = 0;
    virtual bool Close() = 0;
};

// The file operations configuration saves and backups go through, so that
// tests can put a layer in between that fails where they choose. Paths are
// the program's 8-bit path texts.
class CConfigFileLayer {
public:
    virtual ~CConfigFileLayer() = default;

    virtual bool Exists(const std::string& path) = 0;
    // The permission bits (0777) of the file, -1 when there is none.
    virtual int Permissions(const std::string& path) = 0;
    // Creates a new file for writing, with the permission bits given (-1:
    // those of any new file). Anything already at the name, a link above
    // all, makes it fail: nothing is opened through a link. Null when it
    // cannot, with errno telling why (EEXIST: the name is taken).
    virtual std::unique_ptr<IConfigWriteFile> Create(const std::string& path, int permissions) = 0;
    // Replaces a file of the new name.
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    // Gives the file the new name only when nothing has that name yet;
    // false with errno EEXIST when something has.
    virtual bool RenameNew(const std::string& from, const std::string& to) = 0;
    virtual bool Remove(const std::string& path) = 0;
    virtual bool SetReadOnly(const std::string& path, bool readOnly) = 0;
    // Makes the renames inside the folder durable.
    virtual bool SyncFolder(const std::string& folder) = 0;
};

// The real file system.
CConfigFileLayer& SystemConfigFileLayer();
