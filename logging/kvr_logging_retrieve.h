#pragma once

#include "logging/log_conversion_job.h"
#include "logging/logging_readout.h"
#include "logging/logging_retrieve.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDashComms;
class CLogImageWriter;
class CLoggedDataOutput;
class CDeviceComms;
class CDeviceConfig;
class IProgress;
class QWidget;
template <class Dev>
class CDeviceConfigT;
struct Dev_WFT;

// The system's answer for LoggingShell::freeSpace.
bool SystemFreeSpace(const std::string& folder, std::uint64_t& freeBytes);

// What the retrieval needs of the layers above it: the program fills it in
// when it installs the logging services, tests give their own.
struct LoggingShell {
    // A new comms object to the logger; failures are exceptions.
    std::function<std::unique_ptr<CDashComms>()> connect;
    // The function password of the index against the 128-byte table read from
    // the logger: whether one is set, and the user's three tries at it.
    std::function<bool(int index, const std::uint8_t* table)> isPasswordSet;
    std::function<bool(int index, const std::uint8_t* table, CDeviceComms& comms)> checkPassword;
    // The "LoggingRetrieveOptions" word.
    std::function<int()> retrieveOptions;
    // The error reporter's quiet mode for the unattended unload: begin it,
    // the texts collected so far, and end it (forgetting them).
    std::function<void()> beginQuiet;
    std::function<QStringList()> quietMessages;
    std::function<void()> endQuiet;
    ReadoutClock clock = ReadoutClock::System();
    // The USB log import: the read-configuration password against a table
    // read from a drive (no comms), and its work under a progress window
    // with Cancel, the owner disabled meanwhile.
    std::function<bool(const std::uint8_t* table)> checkReadPassword;
    std::function<void(QWidget* owner, const std::function<void(IProgress*)>& work)> runWithProgress;
    // The bytes free to the user on the file system of an existing folder;
    // false when that cannot be told.
    std::function<bool(const std::string& folder, std::uint64_t& freeBytes)> freeSpace = &SystemFreeSpace;
};

// Result codes of a logging operation.
namespace retrieve_result {
inline constexpr int Completed = 0;
inline constexpr int NothingToRetrieve = 1;
inline constexpr int ConfigVersion = 4;
inline constexpr int WrongHardware = 5;
inline constexpr int ClearFailed = 6;
inline constexpr int CommsOrConfig = 8;
inline constexpr int NotAllRetrieved = 10;
inline constexpr int OtherError = 11;
inline constexpr int ImageWrite = 13;
} // namespace retrieve_result

// Retrieval options: clear engine logs and tell-tales after a retrieval, and
// the logged data's clear choice in bits 8 and 9.
namespace retrieve_options {
inline constexpr int ClearEngineLogs = 1;
inline constexpr int ClearTellTales = 2;
inline constexpr int ChoiceShift = 8;
inline constexpr int AlwaysClear = 0;
inline constexpr int AskToClear = 1;
inline constexpr int NeverClear = 2;
} // namespace retrieve_options

// One operation on the KVR logger's logging memory: a retrieval into a new
// log image and its conversion, the erase, or the conversion of an image
// kept from before. Messages go through the comms error reporter, so that
// quiet mode collects them.
class CKvrLoggingRetrieve final : public CLoggingRetrieve {
public:
    CKvrLoggingRetrieve(int what, const LoggingShell& shell);
    ~CKvrLoggingRetrieve() override;

    bool UnloadToFolder(const QString& reportFileName) override;
    void Run(IProgress* progress, int mode) override;
    void EraseLoggingMemory(IProgress* progress) override;
    void ConvertImageFile(const std::string& imageFileName, const std::string& outputFileName,
                          IProgress* progress) override;
    std::string GetOperationTitle() const override { return m_title; }
    bool Succeeded() const override { return m_succeeded; }

    // The verb and the subject the what-flags name.
    std::string GetTitle(const std::string& verb) const;
    int GetResult() const { return m_result; }
    const std::string& GetMessage() const { return m_message; }
    int GetMode() const { return m_mode; }
    // The image of the last retrieval and the logged-data file it gave.
    const std::string& GetImageFileName() const { return m_imageFileName; }
    const std::string& GetLoggedDataFileName() const { return m_loggedDataFileName; }
    std::string WrittenLoggedDataFile() const override;

    // Converts a loaded image: the conversion's last step for every caller.
    // True when the logged-data file was written whole. Set in a retrieval,
    // whose logger still holds the data: the cause of a write failure the
    // user was told of already (0: none), which is not told again.
    bool ConvertImage(CDeviceConfig& config, const LogConversionSource& source, std::string* loggedDataFileName,
                      IProgress* progress, std::optional<int> retrievalToldError = std::nullopt);

private:
    // False when the details were not confirmed and nothing was tried.
    bool RetrieveWithRetry(std::string& loggedDataFileName, RetrieveStats* stats, IProgress* progress);
    bool RetrievalDone() const;
    void RetrieveToImage(std::string& loggedDataFileName, RetrieveStats* stats, IProgress* progress);
    // The phases of RetrieveToImage, in their order. Each tells whether the
    // retrieval goes on; one that ends it has set the result and said why.
    struct Retrieval;
    bool ConnectAndCheck(Retrieval& r);
    bool CheckConfiguration(Retrieval& r);
    bool ReadPasswords(Retrieval& r);
    bool PauseLogging(Retrieval& r);
    bool OpenImage(Retrieval& r);
    bool ReadDeviceBlocks(Retrieval& r);
    bool ReadOut(Retrieval& r);
    bool SecureImage(Retrieval& r);
    bool Convert(Retrieval& r);
    bool AcknowledgeAndClear(Retrieval& r);
    void ReadImageFile(const std::string& imagePath, const std::string& outputFileName,
                       std::string& loggedDataFileName, IProgress* progress);
    void CheckDevice(IProgress* progress);
    CDashComms& Connect();
    void Disconnect();
    bool ReadDeviceConfiguration(std::uint32_t serial, CDeviceConfigT<Dev_WFT>& config, IProgress* progress);
    std::optional<std::vector<std::uint8_t>> FindVenueFromDevice();
    void ClearMemory(CDeviceConfig* config, const std::uint8_t* table, const std::string& question,
                     IProgress* progress);
    bool ClearLoggedData();
    bool ClearTellTales();
    bool ClearEngineLogs(CDeviceConfig& config);
    bool ClearStoredPosition();
    // Runs the device writes in a retry loop of their own; false when given up.
    bool WithRetries(const std::function<void(CDashComms&)>& writes);
    void Report(const std::string& text, unsigned flags);
    // Whether the log image and the logged-data file of that many bytes of
    // logged data fit their folders; when not, says so and sets the result.
    bool HasRoomFor(std::uint64_t dataBytes);
    // "Unable to create output file" with the cause, and its result, unless
    // a retrieval's write failure of that cause was told already.
    void ReportUnableToCreate(const std::string& path, int error, std::optional<int> retrievalToldError);
    // Puts the image written whole on the disk, closes it and gives it the
    // name of a whole image, and puts that name on the disk; a write failure
    // is thrown when any of it cannot be done.
    void CompleteImage(CLogImageWriter& image);
    void SyncImageFolder();
    // Gives the written logged-data file its name once it is on the disk.
    bool NameLoggedDataFile(CLoggedDataOutput& output, bool partial, std::string* loggedDataFileName,
                            std::optional<int> retrievalToldError);
    void BeginProgress(IProgress* progress, bool cancellable);
    std::string OperationText() const;

    int m_what;
    std::string m_title;
    int m_result = 0;
    // The logger's status showed no logged data at all.
    bool m_loggerEmpty = false;
    bool m_succeeded = false;
    std::string m_message;
    std::unique_ptr<CDashComms> m_comms;
    int m_mode = 0;
    LoggingShell m_shell;
    std::string m_imageFileName;
    std::string m_loggedDataFileName;
};

// The logging services over the KVR logger.
class CKvrLoggingServices final : public ILoggingServices {
public:
    explicit CKvrLoggingServices(LoggingShell shell) : m_shell(std::move(shell)) {}
    std::unique_ptr<CLoggingRetrieve> CreateLoggingRetrieve(int flags) override;
    void RetrieveUsbLog(QWidget* owner, const QString& drivePath, bool eraseAfterRetrieve) override;

private:
    LoggingShell m_shell;
};

// The venue whose six stored positions hold exactly the pair, or none.
std::optional<std::vector<std::uint8_t>> FindVenueByPosition(std::int32_t first, std::int32_t second);
