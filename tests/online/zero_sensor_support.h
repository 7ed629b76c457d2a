#pragma once

// A KVR configuration for the zero-sensor tests: three expanders below the
// logger, so the third one's pins read at device index 2; a table-calibrated
// pin; and a channel received over CAN that has a live value slot.
//
//   channel 40 "Oil Pressure"   pin 5 of the third expander (index 2), table
//   channel 500 "Wheel Offset"  CAN record 3, list 2, entry 0; live slot 7
//   channel 501 "Unused"        listed, no pin, no slot

#include "config/document/device_config_t.h"
#include "online/live_value_table.h"

#include <cstdint>
#include <vector>

class IInputPin;

namespace zerotest {

using KvrDocument = CDeviceConfigT<Dev_WFT>;

constexpr std::int16_t kPinChannel = 40;
constexpr std::int16_t kCommsChannel = 500;
constexpr std::int16_t kUnusedChannel = 501;
constexpr std::uint32_t kCommsSlot = 7;

class ZeroConfig {
public:
    ZeroConfig();

    // The pin of channel 40, now with that channel (any id) and a table of
    // those rows.
    // Found again each time: an assignment of the document rebuilds its tree.
    IInputPin* Pin() const;
    void SetTable(const std::vector<std::int32_t>& inputs, const std::vector<std::int32_t>& outputs);
    std::vector<std::int32_t> Inputs() const;
    std::vector<std::int32_t> Outputs() const;
    void SetPinChannel(std::int16_t channel);
    // A listed, unitless channel.
    void AddChannel(std::int16_t id, const char* name);

    // The receive offset of channel 500 in the image.
    std::int16_t CommsOffset() const;
    void SetCommsOffset(std::int16_t offset);

private:
    // Quiet channel files and the calibration model, before any document.
    struct Installed {
        Installed();
    } m_installed;

public:
    KvrDocument Document;

private:
    IInputPin* m_pin = nullptr;
    std::int16_t m_channel = 0;
};

// Raw readings (area 41) and channel values (area 17) as the window hands
// them over.
struct LiveValues {
    std::vector<std::int32_t> Raw = std::vector<std::int32_t>(456, 0);
    std::vector<std::int16_t> Values = std::vector<std::int16_t>(1000, 0);
    LiveValueTables Tables() const
    {
        return {LiveValueTable {Raw.data(), static_cast<std::uint32_t>(Raw.size()), LiveValueTable::RawReadings},
                LiveValueTable {Values.data(), static_cast<std::uint32_t>(Values.size()), LiveValueTable::ChannelValues}};
    }
};

} // namespace zerotest
