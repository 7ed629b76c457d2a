#pragma once

// An input pin whose input type, method, gain, pull-up, timeout and channel
// record a test sets, and the body round trips of calibrations.

#include "tests/device/device_test_fakes.h"

#include "channels/dictionary/channel_list_entry.h"
#include "device/calibration.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace caltest {

class CCalPin : public devicetest::CFakeInputPin {
public:
    explicit CCalPin(int inputType = 0) : InputType(inputType) {}
    CCalPin(const CCalPin& other)
        : IDevicePin(), CFakeInputPin(other), InputType(other.InputType), Method(other.Method), Gain(other.Gain),
          Timeout(other.Timeout), PullUp(other.PullUp), Speed(other.Speed), Compensation(other.Compensation),
          Name(other.Name), Channel(other.Channel), IgnTiming(other.IgnTiming), PhaseReference(other.PhaseReference)
    {
        ChannelId = other.ChannelId;
    }

    // Copies, compares and takes over every setting below and the calibration.
    IDevicePin* Clone(IQuarnDevice* device) const override;
    bool IsEqual(const IDevicePin* other) const override;
    void Assign(const IDevicePin* other) override;
    std::string GetPinName() const override { return Name; }

    int GetInputType() const override { return InputType; }
    void SetMethod(std::int16_t method) override { Method = method; }
    std::int16_t GetMethod() const override { return Method; }
    void SetRange(std::int16_t gain) override { Gain = gain; }
    std::int16_t GetRange() const override { return Gain; }
    void SetTimeout(std::int32_t timeout) override { Timeout = timeout; }
    std::int32_t GetTimeout() const override { return Timeout; }
    double GetPullupResistance() const override { return PullUp; }
    void SetPullupResistance(double ohms) override { PullUp = ohms; }
    void SetCompensationChannel(std::int16_t channelId) override { Compensation = channelId; }
    std::int16_t GetCompensationChannel() const override { return Compensation; }
    bool GetChannelEntry(CHANNEL_LIST_ENTRY* entry) const override
    {
        if (!Channel)
            return false;
        if (entry)
            *entry = *Channel;
        return true;
    }
    bool IsAnalog() const override;
    bool IsDigital() const override;
    bool IsLambda() const override { return InputType == 3; }
    bool IsAnalogTemp() const override { return InputType == 2 || InputType == 20 || InputType == 21 || InputType == 28; }
    bool IsSwitch() const override { return InputType == 4 || InputType == 24; }
    bool IsSpeed() const override { return Speed; }
    bool GetIgnitionTiming() const override { return IgnTiming; }
    void SetIgnitionTiming(bool enabled) override { IgnTiming = enabled; }
    std::int16_t GetPhaseReferencePin() const override { return PhaseReference; }
    void SetPhaseReferencePin(std::int16_t pinIndex) override { PhaseReference = pinIndex; }

    // A channel of the data type, unit and decimal exponent; word 46 set.
    CCalPin& WithChannel(std::int16_t dataType, std::int16_t unit = 0, std::int16_t exponent = 0,
                         std::int16_t word46 = 0);

    int InputType;
    std::int16_t Method = 0;
    std::int16_t Gain = 0;
    std::int32_t Timeout = 0;
    double PullUp = 1000.0;
    bool Speed = false;
    std::int16_t Compensation = -1;
    std::string Name;
    std::optional<CHANNEL_LIST_ENTRY> Channel;
    bool IgnTiming = false;
    std::int16_t PhaseReference = -1;
};

struct DestroyCalibration {
    void operator()(ICalibration* calibration) const
    {
        if (calibration)
            calibration->Destroy();
    }
};
using CalibrationPtr = std::unique_ptr<ICalibration, DestroyCalibration>;

// The body Save writes, with no archive record around it; the calibration's
// pin must be null or already written.
std::string SaveBody(ICalibration& calibration);
// Loads a body into target.
void LoadBody(ICalibration& target, const std::string& body);
// The common block of a calibration without pin, with that name and flags.
std::string CommonBlock(const std::string& name = std::string(), bool custom = false, bool editable = true,
                        bool loadable = true);

// A version-1 calibration table file: the method code, each column's data
// type and decimal exponent, and the int16 points.
struct VersionOneColumn {
    std::int16_t DataType = 16;
    std::int16_t Exponent = 0;
};
std::string VersionOneFile(std::int16_t code, VersionOneColumn input, VersionOneColumn output,
                           const std::vector<std::pair<std::int16_t, std::int16_t>>& points);

} // namespace caltest
