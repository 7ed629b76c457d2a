/*
 * Builds a document whose pins and channels are known in advance, so that tests can name them and
 * count them. PinFixture first fills the document's channel list from FixtureDictionary(), then
 * gives the logger its FixturePin objects and finally adds the two slaves. The order of adding
 * matters, because tests reach logger pins by position and expect walks to meet the GEX before the
 * J444.
 */
#pragma once

// The pin lists' fixture: a logger with input pins of hardware input types
// 0, 3, 4, 8, 12 and 26, a speed pin and an internal pin, with a GEX and a
// J444 at 0x0F0 below it, over a small dictionary.

#include "calibration/calibration_factory.h"
#include "calibration/calibration_model.h"
#include "channels/dictionary/channel_list.h"
#include "channels/units/data_types.h"
#include "device/device_pin.h"
#include "device/input_pin.h"
#include "device/pins_manager.h"
#include "device/speed_pin.h"
#include "foundation/string_utils.h"
#include "tests/connections/connections_test_support.h"

#include <cstdint>
#include <string>
#include <vector>

namespace conntest {

// An input pin whose hardware facts are set by the test instead of read from
// the device's hardware record (the logger's record has no pins).
template <class Base>
class FixturePin : public Base {
public:
    FixturePin(IQuarnDevice* device, std::uint16_t index, int type, std::string name, std::string connector)
        : Base(device, index), m_type(type), m_name(std::move(name)), m_connector(std::move(connector))
    {
    }
    // IDevicePin can be named here only as a virtual base, which the most derived class has to
    // construct. It starts from its default state, and the rest is copied through Base.
    FixturePin(const FixturePin& other)
        : IDevicePin(), Base(other), m_type(other.m_type), m_name(other.m_name), m_connector(other.m_connector)
    {
    }

    // Copies the preset type and names along with the pin, then ties the copy to the given device.
    // The copy is a new heap object that whoever asked for it has to release.
    IDevicePin* Clone(IQuarnDevice* device) const override
    {
        auto* pin = new FixturePin(*this);
        pin->SetDevice(device);
        return pin;
    }
    int GetInputType() const override { return m_type; }
    std::string GetPinName() const override { return m_name; }
    std::string GetConnectorPin() const override { return m_connector; }
    // The connector text decides this, so a pin built with "Internal" as its connector counts as
    // internal whatever its type.
    bool IsInternal() const override { return m_connector == "Internal"; }

private:
    int m_type;
    std::string m_name;
    std::string m_connector;
};

// The six ids from here on are entries of FixtureDictionary(), so a lookup in the document's
// channel list finds them.
constexpr std::int16_t kLambdaChannel = 100;
constexpr std::int16_t kEditableLambdaChannel = 101;
constexpr std::int16_t kOffOnChannel = 102;
constexpr std::int16_t kUnitlessChannel = 103;
constexpr std::int16_t kTemperatureChannel = 104;
constexpr std::int16_t kPressureChannel = 105;

inline CHANNEL_LIST_ENTRY TypedChannel(std::int16_t id, std::int16_t dataType, const std::string& name)
{
    CHANNEL_LIST_ENTRY entry = Channel(id);
    entry.DataType = dataType;
    SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
    return entry;
}

// 8911 to 8914 and 9080 to 9093 (the CAN bus diagnostic defaults) and a few
// typed channels; the rest are temperatures.
inline std::vector<CHANNEL_LIST_ENTRY> FixtureDictionary()
{
    std::vector<CHANNEL_LIST_ENTRY> entries;
    CHANNEL_LIST_ENTRY lambda = TypedChannel(kLambdaChannel, dtAirFuelRatio, "Lambda");
    entries.push_back(lambda);
    lambda = TypedChannel(kEditableLambdaChannel, dtAirFuelRatio, "Lambda Editable");
    // Apart from id and name, this is the one difference between the two lambda channels; the
    // tests expect the calibration of this one to be editable.
    lambda.Spare1 = 3;
    entries.push_back(lambda);
    entries.push_back(TypedChannel(kOffOnChannel, dtOffOn, "Switch"));
    entries.push_back(TypedChannel(kUnitlessChannel, dtUnitless, "Count"));
    entries.push_back(TypedChannel(kTemperatureChannel, dtTemperature, "Oil Temp"));
    entries.push_back(TypedChannel(kPressureChannel, dtPressure, "Oil Pressure"));
    for (std::int16_t id = 8911; id <= 8914; ++id)
        entries.push_back(TypedChannel(id, dtUnitless, "Error Count " + std::to_string(id)));
    for (std::int16_t id = 9080; id <= 9093; ++id)
        entries.push_back(TypedChannel(id, dtUnitless, "Bus Channel " + std::to_string(id)));
    return entries;
}

class PinFixture : public KvrConfig {
public:
    PinFixture() : KvrConfig({})
    {
        InstallCalibrationModel();
        ChannelList& list = *Document.GetChannelListFiler()->GetChannelList();
        for (const CHANNEL_LIST_ENTRY& entry : FixtureDictionary())
            list.AddChannel(entry);
        IQuarnDevice* logger = Document.GetRootDevice();
        auto* pins = InterfaceOf<IPinsManager>(logger);
        std::uint16_t index = 0;
        // The name carries the type and the connector the index plus 10: type 26 comes sixth, at
        // index 5, and becomes "P26" on connector "15".
        for (const int type : {0, 3, 4, 8, 12, 26}) {
            pins->AddPin(new FixturePin<CInputPin>(logger, index, type, "P" + std::to_string(type),
                                                   std::to_string(index + 10)));
            ++index;
        }
        pins->AddPin(new FixturePin<CSpeedPin>(logger, index++, 12, "SPD", "30"));
        // Stays the last pin added, because a filter test takes the back of the logger's pins as
        // its internal pin.
        pins->AddPin(new FixturePin<CInputPin>(logger, index++, 11, "INT BAT", "Internal"));
        Gex = Add(1);
        Gex->SetSerialNumber(5);
        J444 = Add(4);
        J444->SetBaseAddress(0x0F0);
    }

    // Takes a place in the order of adding, not a hardware type: 0 to 5 are P0, P3, P4, P8, P12
    // and P26, 6 is the speed pin and 7 the internal one. The position is not checked.
    IInputPin* LoggerPin(std::size_t position)
    {
        return InterfaceOf<IInputPin>(InterfaceOf<IPinsManager>(Document.GetRootDevice())->GetPins()[position]);
    }

    IQuarnDevice* Gex;
    IQuarnDevice* J444;
};

} // namespace conntest
