#pragma once

#include "commssetup/comms_setup_record.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

class CDeviceConfig;
class CCfgConvertRunner;

// Reads and writes comms setup files, each holding one template: serial
// files ("CR" and the version digit) one RS232_COMMS_SETUP, CAN files ("CC")
// one CAN_COMMS_SETUP. Version 7 is written; the record chunk carries its
// own layout version, and a record of an older layout is upgraded through
// the configuration converter chain. Failures raise EFileFormat,
// EFileVersion or EFileWrite and propagate: read into a scratch record and
// copy it on success.
class CDeviceCommsFiler {
public:
    // The document is kept for the caller (not owned; may be null).
    explicit CDeviceCommsFiler(CDeviceConfig* config);
    ~CDeviceCommsFiler();
    CDeviceCommsFiler(const CDeviceCommsFiler&) = delete;
    CDeviceCommsFiler& operator=(const CDeviceCommsFiler&) = delete;

    CDeviceConfig* GetConfig() const { return m_config; }

    static std::string GetRs232FileType();
    static std::string GetCanFileType();
    static std::string GetRs232Extension();
    static std::string GetCanExtension();
    static std::string Rs232ExtensionOfVersion(char digit);
    static std::string CanExtensionOfVersion(char digit);
    static std::string GetRs232OldFilter();
    static std::string GetCanOldFilter();
    static std::string GetRs232OldDescription();
    static std::string GetCanOldDescription();
    // The extension, cut to three characters, is that of a version 1 to 7;
    // case matters.
    static bool IsRs232FileName(const std::string& fileName);
    static bool IsCanFileName(const std::string& fileName);

    void WriteRs232File(const RS232_COMMS_SETUP& setup, std::ostream& stream) const;
    void WriteCanFile(const CAN_COMMS_SETUP& setup, std::ostream& stream) const;
    // The output record is whole only when the read returns.
    void ReadRs232File(RS232_COMMS_SETUP& setup, std::istream& stream);
    void ReadCanFile(CAN_COMMS_SETUP& setup, std::istream& stream);

    // The configuration version (layout x 10) of a record chunk version.
    static std::int16_t BlockVersionToConfigVersion(std::int32_t blockVersion);

    // The record chunk version written.
    static constexpr std::int32_t kRecordVersion = 9;

private:
    enum class Kind { Rs232, Can };
    void WriteFile(Kind kind, const std::uint8_t* record, std::ostream& stream) const;
    void ReadFile(Kind kind, std::uint8_t* record, std::istream& stream);

    CDeviceConfig* m_config;
    std::unique_ptr<CCfgConvertRunner> m_converters;
};
