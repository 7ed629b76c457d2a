#pragma once

#include "details/details_file.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class QDialog;
class QWidget;

// All records of one kind, one file each in the kind's folder, and the
// current record that retrieved logs are tagged with. The three process-wide
// collections are persistent: they remember the current record under the
// vendor key and save and delete files; a working copy of one does neither
// until it is merged back with CommitCopy.
template <class T>
class CDetailsFileVect {
public:
    static const char* const Extension;
    static const char* const KindName;
    static const int FolderId;

    // The kind's folder (made when missing), its files loaded and the
    // current record restored.
    CDetailsFileVect();
    // A working copy: a linked copy of every record, not persistent.
    explicit CDetailsFileVect(CDetailsFileVect& source)
        requires std::is_constructible_v<T, T&>;
    ~CDetailsFileVect();
    CDetailsFileVect& operator=(const CDetailsFileVect&) = delete;

    void LoadAll();
    // Destroys every record, never their files; Current is left as it is.
    void Clear();
    // Appends and takes ownership.
    void Add(T* record);
    // Destroys the record (not its file); Current becomes null when it was.
    void Remove(T* record);
    bool Contains(const T* record) const;
    bool ContainsSameData(const T* record) const
        requires std::is_constructible_v<T, T&>;

    // Adds the file's record without a file name, so that it is saved into
    // the folder under a new name; false for a file that does not load or
    // whose data some record has already.
    bool ImportFile(const std::string& path)
        requires std::is_constructible_v<T, T&>;
    // The files picked in an import dialog; false when none was imported.
    bool ImportFiles(QWidget* owner)
        requires std::is_constructible_v<T, T&>;
    // Every file of the kind in the shipped details folder or its subfolder.
    bool ImportFolder(const std::string& subfolder)
        requires std::is_constructible_v<T, T&>;

    // Names the record's file after its display name, numbered past the
    // names the records have already.
    void MakeUniqueFileName(T* record);
    // Names the records without a file and saves every one; failures ignored.
    void SaveAll();
    // Merges a working copy back: edits, additions and removals (files of
    // removed records go to the trash), then saves and takes the copy's
    // current record.
    void CommitCopy(CDetailsFileVect& copy)
        requires std::is_constructible_v<T, T&>;

    T* GetCurrent() const { return Current; }
    // A persistent collection remembers a record made current; null writes nothing.
    void SetCurrent(T* record);
    // The record whose file the vendor key names, letter case aside; null when none.
    T* LoadCurrent();

    // The vehicle fitted with the logger or engine controller of this
    // serial number; serial 0 names none.
    T* FindByDashSerial(std::uint32_t serial) const
        requires std::is_same_v<T, CVehicle>;
    T* FindByEcuSerial(std::uint32_t serial) const
        requires std::is_same_v<T, CVehicle>;

    // The process-wide collection, loaded on first use.
    static CDetailsFileVect& Instance();
    // Destroys the process-wide collection, so that the next Instance()
    // reads the folder afresh.
    static void DropInstance();

    std::vector<std::unique_ptr<T>> Records;
    std::string Folder; // with a trailing delimiter
    T* Current = nullptr; // one of Records, not owned
    bool Persistent = true;

private:
    T* Find(const std::string& fileName) const;
};

using CEventVect = CDetailsFileVect<CEvent>;
using CVenueVect = CDetailsFileVect<CVenue>;
using CVehicleVect = CDetailsFileVect<CVehicle>;

// The current records of the process-wide collections, or null.
CEvent* GetCurrentEvent();
CVenue* GetCurrentVenue();
CVehicle* GetCurrentVehicle();

// The first process-wide venue with a GPS point at exactly this place; a
// point with either value 0 never matches.
CVenue* FindVenueByGpsPoint(std::int32_t longitude, std::int32_t latitude);

// True when there is a current event and the last event save was on another
// day than today; false when no save is recorded or anything goes wrong.
bool IsEventOutOfDate();

// String values of the vendor key; a missing value reads as "". Paths and
// texts are the program's 8-bit texts.
std::string ReadVendorString(const std::string& name);
void WriteVendorString(const std::string& name, const std::string& text);

// How the details run their dialogs modally: their own loop unless the
// shell has installed its runner, through which its modal seam sees them.
using DetailsDialogRunner = int (*)(QDialog& dialog);
int ExecDetailsDialog(QDialog& dialog);
// Null brings back the dialogs' own loops; returns the runner replaced.
DetailsDialogRunner SetDetailsDialogRunner(DetailsDialogRunner runner);

// Puts the name at the top of the vehicle's recent drivers, once, letter
// case aside; an empty name does nothing.
void AddRecentDriver(const std::string& name, VEHICLE_DETAILS& block);
