#pragma once

#include "channels/chanx.h"
#include "channels/units/display_units.h"
#include "device/auxiliary_mode.h"

#include <cstdint>

// The per-mode interfaces through which editors and the image builder reach a
// mode's own fields, found with InterfaceOf.
// No setter checks a range: the editors check what the user types.

class IDutyAuxiliaryMode : public virtual IAuxiliaryMode {
public:
    virtual CHANX& GetDutyChannelRef() = 0;
    virtual CHANX GetDutyChannel() const = 0;
    virtual void SetDutyChannel(const CHANX& channel) = 0;
    virtual std::int16_t GetValueAt100() const = 0;
    virtual void SetValueAt100(std::int16_t value) = 0;
    virtual std::int16_t GetValueAt0() const = 0;
    virtual void SetValueAt0(std::int16_t value) = 0;
    virtual std::int16_t GetFixedFrequency() const = 0;
    virtual void SetFixedFrequency(std::int16_t hertz) = 0;
    virtual const DisplayUnits& GetDutyUnits() const = 0;

protected:
    ~IDutyAuxiliaryMode() override = default;
};

class IFrequencyAuxiliaryMode : public virtual IAuxiliaryMode {
public:
    virtual CHANX& GetFreqChannelRef() = 0;
    virtual CHANX GetFreqChannel() const = 0;
    virtual void SetFreqChannel(const CHANX& channel) = 0;
    virtual std::int16_t GetValueAt1000Hz() const = 0;
    virtual void SetValueAt1000Hz(std::int16_t value) = 0;
    virtual std::int16_t GetValueAt0Hz() const = 0;
    virtual void SetValueAt0Hz(std::int16_t value) = 0;
    virtual std::int16_t GetFixedDuty() const = 0;
    virtual void SetFixedDuty(std::int16_t percent) = 0;
    virtual const DisplayUnits& GetFrequencyUnits() const = 0;

protected:
    ~IFrequencyAuxiliaryMode() override = default;
};

// Light and on/off modes are duty modes underneath: the duty channel is the
// light channel or the on/off channel.
class ILightAuxiliaryMode : public virtual IAuxiliaryMode, public virtual IDutyAuxiliaryMode {
public:
    virtual CHANX& GetBrightnessChannelRef() = 0;
    virtual CHANX GetBrightnessChannel() const = 0;
    virtual void SetBrightnessChannel(const CHANX& channel) = 0;
    virtual std::int16_t GetBrightness() const = 0;
    virtual void SetBrightness(std::int16_t percent) = 0;

protected:
    ~ILightAuxiliaryMode() override = default;
};

class ISwitchAuxiliaryMode : public virtual IAuxiliaryMode, public virtual IDutyAuxiliaryMode {
public:
    virtual std::uint8_t GetActiveHigh() const = 0;
    virtual void SetActiveHigh(std::uint8_t activeHigh) = 0;

protected:
    ~ISwitchAuxiliaryMode() override = default;
};

class ITimedEventsMode : public virtual IAuxiliaryMode {
public:
    virtual CHANX& GetOffTimeChannelRef() = 0;
    virtual CHANX GetOffTimeChannel() const = 0;
    virtual void SetOffTimeChannel(const CHANX& channel) = 0;
    virtual CHANX& GetOnTimeChannelRef() = 0;
    virtual CHANX GetOnTimeChannel() const = 0;
    virtual void SetOnTimeChannel(const CHANX& channel) = 0;

protected:
    ~ITimedEventsMode() override = default;
};

// The units every mode and editor shares: whole percent and whole hertz.
const DisplayUnits& AuxDutyUnits();
const DisplayUnits& AuxFrequencyUnits();

// "Off", "On/Off", ... "Timed Events", indexed by mode number.
constexpr int kAuxModeCount = 8;
const char* AuxModeName(int mode);
