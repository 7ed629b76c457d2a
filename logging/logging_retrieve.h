#pragma once

#include <QString>

#include <memory>
#include <string>

class IProgress;
class QWidget;

// What a retrieval fetches from the device; joined with |.
inline constexpr int RetrieveLoggedData = 1;
inline constexpr int RetrieveEngineLogs = 2;
inline constexpr int RetrieveTellTales = 4;

// One retrieval of the device's logged data, engine logs and tell-tales.
// The application installs the services that make them (app/logging_retrieve.h).
class CLoggingRetrieve {
public:
    virtual ~CLoggingRetrieve() = default;
    // Unattended unload into a logged-data file with the error reporter in
    // quiet mode; writes the XML report to the file when one is named. True
    // when the unload succeeded.
    virtual bool UnloadToFolder(const QString& reportFileName) = 0;
    // The Get Logged Data workflow for the flags; reports its own failures.
    virtual void Run(IProgress* progress, int mode) = 0;
    // Erases the device's logging memory without retrieving it.
    virtual void EraseLoggingMemory(IProgress* progress) = 0;
    // Converts a logging image into a logged-data file; raises Exception on failure.
    virtual void ConvertImageFile(const std::string& imageFileName, const std::string& second,
                                  IProgress* progress) = 0;
    // The title of the operation under way, for the caption of error boxes.
    virtual std::string GetOperationTitle() const = 0;
    // Whether the last operation did its work: everything retrieved, or the
    // logger holding nothing to retrieve.
    virtual bool Succeeded() const = 0;
    // The logged-data file the last retrieval wrote (a partial one too);
    // empty when it wrote none.
    virtual std::string WrittenLoggedDataFile() const = 0;
};

class ILoggingServices {
public:
    virtual ~ILoggingServices() = default;
    virtual std::unique_ptr<CLoggingRetrieve> CreateLoggingRetrieve(int flags) = 0;
    // The retrieval of a log from USB storage, with its own progress and messages.
    virtual void RetrieveUsbLog(QWidget* owner, const QString& drivePath, bool eraseAfterRetrieve) = 0;
};
