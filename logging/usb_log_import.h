#pragma once

#include "logging/usb_log_files.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IProgress;
class QWidget;
struct LoggingShell;

// The import of a log the logger wrote to a removable drive: the drive's
// parts and sectors become a log image in the logging folder, which is then
// converted like a retrieval's.
namespace FileSystemLog {

// Results of Run and Import.
namespace usb_result {
inline constexpr int Done = 0;
inline constexpr int NoPasswordTable = 1;
inline constexpr int NoLogData = 2;
inline constexpr int ReadError = 3;
inline constexpr int WriteError = 4;
inline constexpr int NoFamily = 5;
inline constexpr int ConversionFailed = 6;
inline constexpr int EraseFailed = 7;
inline constexpr int Cancelled = 8;
inline constexpr int Unexpected = 9;
} // namespace usb_result

namespace usb_texts {
inline constexpr const char* kCaption = "Retrieve Log";
inline constexpr const char* kCorruptSectors = "One or more log sectors are corrupt and could not be retrieved.";
inline constexpr const char* kCorrupt = "Log data is corrupt.\n\nThe log data cannot be retrieved.";
inline constexpr const char* kReadError = "A read error has occurred.\n\nThe log data has not been retrieved.";
inline constexpr const char* kWriteError = "A write error has occurred.\n\nThe log data has not been retrieved.";
inline constexpr const char* kError = "An error has occurred.\n\nThe log data has not been retrieved.";
inline constexpr const char* kEraseFailed = "The log could not be erased.\n\nOne or more files may be in use.";
inline constexpr const char* kUnexpected = "An unexpected error occurred.\n\nThe operation has been aborted.";
inline constexpr const char* kConfirmCancel = "Are you sure you want to cancel this operation ?";
} // namespace usb_texts

// The configuration part: the binary image and the customisation bytes.
struct CConfig {
    std::vector<std::uint8_t> image;
    std::vector<std::uint8_t> customisations;
};

struct USB_LOG_INFO {
    std::int32_t serial = 0;
    // At most 63 characters.
    std::string name;
};

class CLoggingRetrieve {
public:
    // Keys from the settings; without them every decryption fails.
    explicit CLoggingRetrieve(const std::string& drive);
    CLoggingRetrieve(const std::string& drive, const std::optional<UsbLogKeys>& keys);

    int Run(const LoggingShell& shell, bool includeConfiguration, bool erase, std::string& loggedDataName,
            std::string& imageName, bool& corrupt, IProgress* progress);
    int Import(const LoggingShell& shell, bool includeConfiguration, std::string& loggedDataName,
               std::string& imageName, bool& corrupt, IProgress* progress);

    bool HasKeys() const { return m_keys.has_value(); }
    bool ReadPasswordTable(std::array<std::uint8_t, 128>& table);
    bool ReadSerialNumber(std::uint32_t& serial);
    bool ReadConfiguration(CConfig& config);
    bool ReadPart5(std::array<std::uint8_t, 2>& field);
    bool ReadIdentText(std::string& text);
    bool ReadEngineLogs(std::vector<std::uint8_t>& data);
    bool ReadTellTales(std::vector<std::uint8_t>& data);
    // The sector's bytes in PC order into the memory at into, at most limit
    // of them; *length is how many, *whole false when the file held more.
    bool LoadSector(const CSector& sector, std::uint8_t* into, std::uint32_t limit, std::uint32_t* length,
                    bool* whole);
    static bool ConfirmCancel(IProgress* progress);

    const std::filesystem::path& Root() const { return m_root; }

private:
    bool LoadPart(const char* part, bool decrypt, std::uint32_t expected);

    CFileBuffer m_buffer;
    std::filesystem::path m_root;
    std::optional<UsbLogKeys> m_keys;
};

// The whole import with its password prompt, progress window and messages.
void Retrieve(QWidget* owner, const std::string& drive, bool erase, const LoggingShell& shell);

// The serial number of the drive's logger and the name of its vehicle.
bool GetLogInfo(const std::string& drive, USB_LOG_INFO& info);

} // namespace FileSystemLog
