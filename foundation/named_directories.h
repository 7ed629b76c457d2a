#pragma once

#include "platform/registry.h"

#include <memory>
#include <string>

class MountTable;

// The fixed table of folders the program keeps each kind of file in. A row's
// folder is the user's choice, else the installation's, else the row's
// default template with its macros expanded. Paths are 8-bit texts.

inline constexpr int NamedDirectoryCount = 33;

// Row of the named-directory table.
enum NamedDirectoryRow : int {
    MasterChannelFilesDir = 0,
    LocaleChannelFilesDir = 1,
    UserChannelFilesDir = 2,
    KvrConfigFilesDir = 3,
    QuarnKvrConfigFilesDir = 4,
    KvrConfigSaveBackupsDir = 5,
    KvrConfigFromDashBackupsDir = 6,
    CalibrationTablesDir = 7,
    QuarnCalibrationTablesDir = 8,
    LoggingSetupFilesDir = 9,
    QuarnLoggingSetupFilesDir = 10,
    CommsSetupFilesDir = 11,
    QuarnCommsSetupFilesDir = 12,
    LoggedDataFilesDir = 13,
    ConfigurationTemplatesDir = 14,
    DetailsEditorFilesDir = 15,
    TelemetryViewFilesDir = 16,
    QuarnTelemetryViewFilesDir = 17,
    LoggingImagesDir = 18,
    TrackMapsDir = 19,
    QuarnTrackMapsDir = 20,
    ReferenceLapFilesDir = 21,
    KvrEngineLogFilesDir = 22,
    OldKvrEngineLogFilesDir = 23,
    AuxiliaryTablesDir = 24,
    OldAuxiliaryTablesDir = 25,
    KvrSystemLogFilesDir = 26,
    EventFilesDir = 27,
    VenueFilesDir = 28,
    VehicleFilesDir = 29,
    ConnectionSetupTemplatesDir = 30,
    QuarnConnectionSetupTemplatesDir = 31,
    CredentialsDir = 32,
};

// The row's folder, created with its parents when missing (the Documents
// folder when it cannot be); "" when no choice is stored and the default is
// not allowed. Never writes to the registry.
std::string GetNamedDirectory(int row, bool defaultAllowed);
// The row's default template with its macros expanded.
std::string GetDefaultDirectory(int row);
// Stores the user's choice for the row; false when it cannot be stored.
bool SetNamedDirectory(int row, const std::string& path);
// Row 3's folder, looked up once and kept.
std::string GetConfigDirectory();
// Makes the folder the configuration folder, with the two backup folders
// inside it; false for a relative folder or one on a removable drive (nothing
// changes then), or when storing or creating fails part way.
bool RelocateConfigDirectory(const std::string& newFolder);
// The same, deciding removable drives from the given mount table.
bool RelocateConfigDirectory(const std::string& newFolder, const MountTable& mounts);

// Replaces every "<<APPDIR>>" (the program's data folder, ProgramDataFolder()),
// then "<<PROGRAMFILES>>", "<<TEMPDIR>>", "<<CACHEDIR>>" (the user's own
// cache folder) and "<<USERDIR>>".
std::string ExpandPathMacros(const std::string& pathTemplate);
// The installed shared files' folder, without trailing delimiter.
std::string GetProgramFilesDirectory();
// The temporary folder with its trailing delimiter.
std::string GetTempDirectory();
// The user's Documents folder, without trailing delimiter.
std::string GetDocumentsDirectory();

// The registry access to one row: its value in the sub-key "Directories" of
// the application key or the vendor key.
class CRegFilePath {
public:
    explicit CRegFilePath(int row);
    ~CRegFilePath();

    // Open the row's "Directories" key (the user's is created when missing);
    // the opening routines' exceptions pass through.
    bool OpenUserKey();
    bool OpenMachineKey();
    // True only when the value exists and is not empty.
    bool ReadPath(std::string& path);
    bool WritePath(const std::string& path);

private:
    std::unique_ptr<TRegistry> m_reg;
    int m_row;
};

// Any exception inside gives false.
bool ReadUserNamedDirectory(int row, std::string& path);
bool ReadMachineNamedDirectory(int row, std::string& path);
bool WriteUserNamedDirectory(int row, const std::string& path);
