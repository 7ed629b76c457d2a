#pragma once

#include "config/document/device_config_t.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CDashComms;
class CDeviceComms;
class IProgress;

// Results of a configuration read; the bits combine.
constexpr std::uint16_t kConfigFromMatchingFile = 1;
constexpr std::uint16_t kConfigFromDevice = 2;
constexpr std::uint16_t kConfigUpgraded = 4;

// The link between one KVR configuration document and the logger: opens the
// logger's comms for a transfer, halts and restarts it around a send, checks
// that its firmware fits the document, and reads the logger's configuration
// into the document (Get Configuration). A document of another device kind
// leaves the object without one.
class CxQVDeviceConfigSendRecv {
public:
    explicit CxQVDeviceConfigSendRecv(CDeviceConfig* document);
    virtual ~CxQVDeviceConfigSendRecv();
    CxQVDeviceConfigSendRecv(const CxQVDeviceConfigSendRecv&) = delete;
    CxQVDeviceConfigSendRecv& operator=(const CxQVDeviceConfigSendRecv&) = delete;

    CDeviceConfigT<Dev_WFT>* GetDocument() const { return m_document; }

    // A new comms object over the current connection with its wait window;
    // it always tolerates the PC's own halt request. Connection failures are
    // exceptions.
    std::unique_ptr<CDashComms> ConnectDevice(bool tolerateConfigHalts);
    // One attempt each, reported through the retry handler; false on failure.
    bool HaltDevice();
    bool ResetDevice();
    // True when the logger still runs its loader after one attempt to leave it.
    bool IsInLoader(CDashComms& comms);
    // True when the firmware's configuration version is the family's; else
    // says so and answers false.
    bool CheckFirmwareVersion(CDeviceComms& comms, const DeviceFamilyInfo& family);

    // The whole Get Configuration: connection, checks, retries and the
    // check of what was read. fileName (may be null) receives the name to
    // keep the configuration under. Returns the result bits, 0 for nothing.
    std::uint16_t GetConfiguration(IProgress* progress, std::string* fileName);
    // The reading itself on an open comms object; raises for the caller's
    // handler.
    std::uint16_t ReadConfiguration(CDeviceComms& comms, IProgress* progress, bool allowConversion, bool search,
                                    std::string* fileName);
    // Tolerates the halts of a missing or unfitting configuration, so that
    // such a logger can still be read.
    std::unique_ptr<CDashComms> ConnectForRead();
    // Bit 0 of "ConfigConfirmOptions"; true when missing or unreadable.
    static bool IsFileMatchEnabled();
    // The display-module mode of the matching file a read loaded, or of the
    // customisation block read from the logger; none when neither carried
    // one. The read itself leaves the process's mode as it was: only the
    // configuration made current brings its own.
    std::optional<bool> LoadedDisplayModuleMode() const { return m_loadedDisplayMode; }

protected:
    CDeviceConfigT<Dev_WFT>* m_document;

private:
    std::optional<bool> m_loadedDisplayMode;
    // The PC customisation block behind the image at offset at; true when
    // one was read.
    bool ReadCustomisations(CDeviceComms& comms, IProgress* progress, std::uint32_t at);
};

// True when, after a restart, the identification text no longer names the
// loader; read up to three times 600 ms apart while the reads time out.
bool RetryGetCopyRight(CDeviceComms& comms);

// How the transfers wait in the GUI thread; tests pass their clock. Returns
// the one replaced.
std::function<void(int milliseconds)> SetConfigTransferPause(std::function<void(int milliseconds)> pause);
void ConfigTransferPause(int milliseconds);

// The most PC customisation bytes that are written behind the image or read
// back from there: the room the families with the same 811,352-byte image
// have in their 1 MiB configuration area.
constexpr std::uint32_t kCustomisationCapacity = 1048576 - 811352;
// The customisation block version the sender writes and the reader takes.
constexpr std::uint16_t kCustomisationVersion = 100;
// Bytes of the image start that identify a configuration file.
constexpr int kConfigHeaderSize = 2484;
