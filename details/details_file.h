#pragma once

#include "details/details_blocks.h"

#include <memory>
#include <string>

class CConfigFileLayer;

// A details record: one 4,096-byte block and the path of the file that holds
// it byte for byte. The links name the record a copy was made from and the
// copy last made of this one (neither owned; a collection's working copy
// relies on them while it lives).
class CDetailsFile {
public:
    CDetailsFile() = default;
    // A copy: shares the file name and links both records.
    explicit CDetailsFile(CDetailsFile& source);
    virtual ~CDetailsFile() = default;
    CDetailsFile& operator=(const CDetailsFile&) = delete;

    // Names the file first, whatever follows; false, the block untouched,
    // unless it is a regular file of exactly 4,096 bytes.
    virtual bool Load(const std::string& fileName) = 0;
    // Writes the block so that the old file stays whole until the new one
    // replaces it; false without a file name or when any step fails.
    bool Save();
    // The same through the given file operations.
    virtual bool SaveTo(CConfigFileLayer& layer) = 0;
    // 8-bit text.
    virtual std::string GetDisplayName() const = 0;
    // Moves the file to the trash; false without a file name or when that
    // fails. The block and the name stay.
    virtual bool DeleteFile();

    const std::string& GetFileName() const { return m_fileName; }
    void SetFileName(const std::string& fileName) { m_fileName = fileName; }
    bool HasNoFileName() const { return m_fileName.empty(); }

    CDetailsFile* CopySource = nullptr;
    CDetailsFile* WorkingCopy = nullptr;

protected:
    bool LoadBlock(const std::string& fileName, void* block);
    bool SaveBlock(const void* block, CConfigFileLayer& layer) const;

private:
    std::string m_fileName;
};

// An event: name, creation date, session and comments.
class CEvent : public CDetailsFile {
public:
    // Today's short date as its creation date.
    CEvent();
    CEvent(const CEvent&) = delete;

    bool Load(const std::string& fileName) override;
    // A successful save also stamps "Last Event Change".
    bool SaveTo(CConfigFileLayer& layer) override;
    // Always "Event".
    std::string GetDisplayName() const override;

    std::unique_ptr<EVENT_DETAILS> Data;
};

// A venue: name, logging folder, lap figures and up to six GPS points.
class CVenue : public CDetailsFile {
public:
    // "Untitled", the logged-data folder, and kilometres (miles on a US system).
    CVenue();
    explicit CVenue(CVenue& source);

    bool Load(const std::string& fileName) override;
    bool SaveTo(CConfigFileLayer& layer) override;
    // The venue name.
    std::string GetDisplayName() const override;

    void SetData(const VENUE_DETAILS& block);
    bool IsSameData(const VENUE_DETAILS& block) const;

    std::unique_ptr<VENUE_DETAILS> Data;
};

// A vehicle: identity, ratios, quantities with their display units, drivers.
class CVehicle : public CDetailsFile {
public:
    // Kilograms, litres and millimetres (pounds, US gallons and inches on a
    // US system).
    CVehicle();
    explicit CVehicle(CVehicle& source);

    bool Load(const std::string& fileName) override;
    bool SaveTo(CConfigFileLayer& layer) override;
    // The vehicle ID, not the description.
    std::string GetDisplayName() const override;

    void SetData(const VEHICLE_DETAILS& block);
    bool IsSameData(const VEHICLE_DETAILS& block) const;

    std::unique_ptr<VEHICLE_DETAILS> Data;
};

inline constexpr const char* kLastEventChangeValue = "Last Event Change";

// Writes "Last Event Change" under the vendor key: today as an OLE date.
// Raises the vendor key's exception when it cannot be opened.
void StampEventChange();
