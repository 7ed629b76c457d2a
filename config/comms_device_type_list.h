#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A map held by value, for lists that are one map with their own queries.
template <class Map>
class MapAggregation {
public:
    virtual ~MapAggregation() = default;

    Map& GetMap() { return m_map; }
    const Map& GetMap() const { return m_map; }

protected:
    Map m_map;
};

// One comms device type: its name and what the comms setup makes of it.
struct CommsDeviceType {
    std::string name;
    bool is_ecu = false;
    bool is_telemetry = false;
    // A CAN-connected serial expander: the serial device type behind it,
    // kept in the CAN template, supplies the other flags.
    bool is_async_expander = false;
    // The logger transmits the template's channels; otherwise it receives them.
    bool is_transmit_message = false;
};

// The comms device types of one interface kind by their value (above 0),
// in value order. The program loads the two program-wide lists once at
// start from the machine's settings; a value absent from a list (0 among
// them) answers false to every question.
class CommsDeviceTypeList : public MapAggregation<std::map<short, CommsDeviceType>> {
public:
    // A type with its value, for filling a list in one go.
    struct Entry {
        std::int16_t EnumValue = 0;
        bool IsTransmitMessage = false;
        bool IsTelemetry = false;
        bool IsAsyncExpander = false;
        bool IsEcu = false;
        std::string Name;
    };

    // Replaces the whole list; of equal values the first is kept.
    void SetEntries(const std::vector<Entry>& entries);
    // In value order.
    std::vector<Entry> GetEntries() const;
    bool IsEmpty() const { return m_map.empty(); }

    // Replaces the list with the device types of the subkey of the
    // application's machine-wide key. Raises Exception on failure, keeping
    // the types read before the failing one.
    void LoadFromRegistry(const std::string& subkey);

    bool IsEcu(short type) const;
    bool IsTelemetry(short type) const;
    bool IsAsyncExpander(short type) const;
    bool IsTransmitMessage(short type) const;
    bool IsTelemetryEcu(short type) const;
    bool IsTelemetryNonEcu(short type) const;

private:
    const CommsDeviceType* Find(short type) const;
};

// The program-wide lists of serial (async) and CAN device types.
CommsDeviceTypeList& GetAsyncDeviceTypeList();
CommsDeviceTypeList& GetCanDeviceTypeList();

// Subkeys of the application's machine-wide key holding the two lists.
inline constexpr const char* kAsyncDeviceListKey = "AsyncDeviceList";
inline constexpr const char* kCanDeviceListKey = "CANDeviceList";

// Loads the serial list, then the CAN list; a failure of the first stops
// before the second. Raises Exception with the failing list's message.
void LoadCommsDeviceTypeLists();
