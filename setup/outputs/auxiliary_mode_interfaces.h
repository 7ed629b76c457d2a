#pragma once

#include "channels/chanx.h"
#include "channels/units/display_units.h"
#include "device/auxiliary_mode.h"

#include <cstdint>

// The per-mode interfaces through which editors and the image builder reach a
// mode's own fields; asked for by GUID through IAuxiliaryMode::QueryInterface.
// No setter checks a range: the editors check what the user types.

class IDutyAuxiliaryMode : public virtual IAuxiliaryMode {
public:
    // {EFBEA184-548F-4267-A121-9675CCABC457}
    static constexpr Guid IID {0xEFBEA184, 0x548F, 0x4267, {0xA1, 0x21, 0x96, 0x75, 0xCC, 0xAB, 0xC4, 0x57}};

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
    // {55140C68-1BE0-464E-9EEE-79246D37934B}
    static constexpr Guid IID {0x55140C68, 0x1BE0, 0x464E, {0x9E, 0xEE, 0x79, 0x24, 0x6D, 0x37, 0x93, 0x4B}};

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
    // {EFC7D417-E88D-47AA-AEB5-FE2EC2438961}
    static constexpr Guid IID {0xEFC7D417, 0xE88D, 0x47AA, {0xAE, 0xB5, 0xFE, 0x2E, 0xC2, 0x43, 0x89, 0x61}};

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
    // {AD7C864D-7383-41A4-B3D3-8896601C1E9C}
    static constexpr Guid IID {0xAD7C864D, 0x7383, 0x41A4, {0xB3, 0xD3, 0x88, 0x96, 0x60, 0x1C, 0x1E, 0x9C}};

    virtual std::uint8_t GetActiveHigh() const = 0;
    virtual void SetActiveHigh(std::uint8_t activeHigh) = 0;

protected:
    ~ISwitchAuxiliaryMode() override = default;
};

class ITimedEventsMode : public virtual IAuxiliaryMode {
public:
    // {6750F612-F985-43F0-B2C3-93D541317371}
    static constexpr Guid IID {0x6750F612, 0xF985, 0x43F0, {0xB2, 0xC3, 0x93, 0xD5, 0x41, 0x31, 0x73, 0x71}};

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
