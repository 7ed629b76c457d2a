#pragma once

#include "workflow/config_send_recv.h"

#include <functional>
#include <string>

class CSendStartedMark;

// Puts a finished KVR configuration into the logger: the venue GPS
// coordinates, then the stamped image and, behind it in the same area, the
// PC customisation block (the sections only the configuration file holds),
// each written and verified; then it remembers which image went to which
// logger. Lives for one send.
class CDeviceConfigSender : public CxQVDeviceConfigSendRecv {
public:
    explicit CDeviceConfigSender(CDeviceConfig* document);

    void SetFirmwareVersion(const std::string& version) { m_firmwareVersion = version; }
    const std::string& GetFirmwareVersion() const { return m_firmwareVersion; }

    // The whole send with its retry handler; true only when everything was
    // written and verified. progress may be null.
    bool SendOwnerToDevice(IProgress* progress);
    // Builds the block, stamps, erases, writes and verifies on an open
    // connection; comms failures are exceptions. The erase waits for the
    // started mark, when there is one, to be on the disk.
    void WriteConfiguration(CDeviceComms& comms, IProgress* progress, CSendStartedMark* started = nullptr);
    // Writes the venue GPS coordinates; its own failures are reported here
    // and do not stop the send.
    void SendGpsCoordinates(CDeviceComms& comms);
    // Writes the telemetry metadata file; a failure is reported and does not
    // stop the send.
    void WriteTelemetryMetadata();

    // "LastConfigSent_" and the serial number in eight upper-case hex digits.
    static std::string SentConfigValueName(std::uint32_t serialNumber);

private:
    std::string m_firmwareVersion;
};

// Where the telemetry metadata of a sent configuration goes; the shell's
// telemetry options install it. Returns the one replaced.
std::function<std::string()> SetTelemetryMetadataPathSource(std::function<std::string()> source);

// Coordinates of the venue GPS table, at most this many 16-byte records.
constexpr int kMaxGpsRecords = 16384;
