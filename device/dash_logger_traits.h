#pragma once

#include <cstdint>

// Device-kind traits of the third-generation dash loggers whose
// configurations the program imports and converts. Only what the device
// model asks of them lives here.
struct Dev_RQV3 {
    // Index into the device family table.
    static std::int32_t GetFamilyId() { return 3; }
    // Channel maths records of the image the device kind uses.
    static std::int32_t GetChannelMathsRecordCount() { return 50; }
    // Calculation items of the image the device kind uses.
    static std::int32_t GetAuxTableCount() { return 16; }
    static std::int32_t GetTimerCount() { return 12; }
    static std::int32_t GetUserConditionCount() { return 50; }
    // Engine logs the device kind runs (the image has room for four).
    static std::int32_t GetEngineLogCount() { return 4; }
    static bool HasBuiltInDisplay() { return true; }
};

struct Dev_NQV3 {
    static std::int32_t GetFamilyId() { return 6; }
    // Channel maths records of the image the device kind uses.
    static std::int32_t GetChannelMathsRecordCount() { return 30; }
    // Calculation items of the image the device kind uses.
    static std::int32_t GetAuxTableCount() { return 4; }
    static std::int32_t GetTimerCount() { return 8; }
    static std::int32_t GetUserConditionCount() { return 20; }
    // Engine logs the device kind runs (the image has room for four).
    static std::int32_t GetEngineLogCount() { return 1; }
    static bool HasBuiltInDisplay() { return true; }
};

struct Dev_HQV3 {
    static std::int32_t GetFamilyId() { return 4; }
    // Channel maths records of the image the device kind uses.
    static std::int32_t GetChannelMathsRecordCount() { return 30; }
    // Calculation items of the image the device kind uses.
    static std::int32_t GetAuxTableCount() { return 4; }
    static std::int32_t GetTimerCount() { return 8; }
    static std::int32_t GetUserConditionCount() { return 20; }
    // Engine logs the device kind runs (the image has room for four).
    static std::int32_t GetEngineLogCount() { return 1; }
    static bool HasBuiltInDisplay() { return true; }
};
