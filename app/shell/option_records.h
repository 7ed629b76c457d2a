#pragma once

#include <cstdint>
#include <string>

// Program options set in the Options window, each a process-wide record
// loaded from the application key on first use and saved only by that window.
// Loading never fails: a value that is absent or unreadable keeps the defaults.

// Whether saving a configuration also stores its user channels in the user
// channel file. Value "ChannelFileOptions": bit 0 ReadUserChannels, bit 1
// WriteUserChannels.
class ChannelFileOptions {
public:
    static ChannelFileOptions& Instance();

    // True when the value was read; false, changing nothing, otherwise.
    bool Load();
    // Registry failures reach the caller.
    void Save() const;

    bool ReadUserChannels = true;
    bool WriteUserChannels = true;
};

// What is cleared in the device after logged data was retrieved. Value
// "LoggingRetrieveOptions": bit 0 ClearEngineLog, bit 1 ClearTelltales, bits 8
// and 9 the ClearLoggedData mode.
class LoggingRetrieveOptions {
public:
    enum ClearMode : std::int32_t { ClearAlways = 0, ClearAsk = 1, ClearNever = 2 };

    static LoggingRetrieveOptions& Instance();

    bool Load();
    void Save() const;

    bool ClearEngineLog = false;
    bool ClearTelltales = false;
    std::int32_t ClearLoggedData = ClearAsk;
};

// Where the telemetry metadata of a sent configuration is written. Value
// "TelemetryMetadataPath": the chosen folder, empty for the default.
class TelemetryOptions {
public:
    static TelemetryOptions& Instance();

    // Reads the chosen folder (errors leave it empty) and works out the default; always true.
    bool Load();
    // Failures are ignored.
    void Save() const;

    // "MetaCacheFolder" of the telemetry program's directories, the user's
    // then the machine's, else the common application data folder followed by
    // Quarn/W5/MetaData.
    static std::string GetDefaultMetadataPath();
    std::string GetMetadataPath() const;
    // A folder naming the default is kept as empty, so that a later change of
    // the default is followed.
    void SetMetadataPath(const std::string& path);

    std::string MetadataPath;
    std::string DefaultMetadataPath; // never stored
};

// Which warnings the send workflow gives. Value "NotificationOptions": bit 0
// WarnSurplusDevices, bit 1 WarnTooMuchLogging.
class NotificationOptions {
public:
    static NotificationOptions& Instance();

    bool Load();
    void Save() const;

    bool WarnSurplusDevices = true;
    bool WarnTooMuchLogging = true;
};
