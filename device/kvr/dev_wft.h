#pragma once

#include "device/connection_types.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// Device-kind traits of the KVR logger: the template argument of the KVR
// instances of the per-device templates, and the product-level answers the
// windows ask of the device kind. No data; every trait is a constant except
// the connection-type list, filled once.
struct Dev_WFT {
    // The letter in front of the version in configuration file extensions.
    static QString GetFileLetter() { return QStringLiteral("K"); }
    // The filter of the older configuration versions offered for opening.
    static void GetOldFileFilter(QString& description, QString& mask);
    // Index into the device family table.
    static std::int32_t GetFamilyId() { return 2; }
    // Channel maths records of the image the device kind uses.
    static std::int32_t GetChannelMathsRecordCount() { return 50; }
    // Calculation items of the image the device kind uses.
    static std::int32_t GetAuxTableCount() { return 16; }
    static std::int32_t GetTimerCount() { return 20; }
    static std::int32_t GetUserConditionCount() { return 50; }
    // Engine logs the device kind runs (the image has room for four).
    static std::int32_t GetEngineLogCount() { return 4; }
    static QString GetSingleInstanceName() { return QStringLiteral("OneInstance-KvrmanagerExe"); }
    static bool HasBuiltInDisplay() { return false; }
    // Tag of the device's own block in a configuration file.
    static std::string GetConfigBlockTag() { return "WFT"; }
    static std::string GetModelTag() { return GetConfigBlockTag(); }
    // Logging memory in megabytes, as the logging set-up shows it.
    static QString GetDefaultLogMemory() { return QStringLiteral("1024"); }
    static QString GetDeviceName() { return QStringLiteral("WFT"); }
    // The peripheral hardware types offered for the logger, a new list per call.
    static std::vector<std::int16_t> GetSlaveHardwareTypes();
    // Adds the family's service types to the process-wide discovery manager.
    static void RegisterDiscoveryServiceTypes();
    // The process-wide list of connection types the logger is reached by.
    static std::vector<eCONNECTION_TYPES>& GetConnectionTypes();
    // Appends the family's DNS-SD service types; true when types is not
    // empty afterwards.
    static bool GetDiscoveryServiceTypes(std::vector<std::string>& types);
    static bool IsLoggingRateAllowed(int rate) { return rate != 4000; }
};

// Whether peripherals can be added, removed and searched for.
inline bool CanSearchPeripheralDevices()
{
    return true;
}

// The KVR logger's row of the hardware-type table.
inline std::int16_t GetKvrHardwareType()
{
    return 6;
}

// The KVR logger's device type code in IP discovery (0x0E).
inline int GetPeripheralSearchId()
{
    return 14;
}

// The KVR logger's device-type name, "WFT", as 8-bit text.
inline std::string GetKvrDeviceTypeName()
{
    return Dev_WFT::GetDeviceName().toStdString();
}
