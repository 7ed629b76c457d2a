#pragma once

#include "setup/outputs/auxiliary_mode_base.h"
#include "setup/outputs/auxiliary_mode_interfaces.h"

// The seven output modes. Light, on/off and duty cycle and frequency are built
// on the duty cycle mode and share its channel and values; each constructor
// ends by setting its own class's mode number.

class CDutyAuxiliaryMode : public virtual IAuxiliaryMode, public virtual CAuxiliaryModeBase,
                           public virtual IDutyAuxiliaryMode {
public:
    CDutyAuxiliaryMode();
    explicit CDutyAuxiliaryMode(IOutputPin* pin);
    CDutyAuxiliaryMode(const CDutyAuxiliaryMode& other);

    std::string GetClassName() const override { return "CDutyAuxiliaryMode"; }
    IAuxiliaryMode* Clone(IOutputPin* pin) const override;
    bool IsEqual(const IAuxiliaryMode* other) const override;
    CHANX& GetDutyChannelRef() override { return m_dutyChannel; }
    CHANX GetDutyChannel() const override { return m_dutyChannel; }
    void SetDutyChannel(const CHANX& channel) override { m_dutyChannel = channel; }
    std::int16_t GetValueAt100() const override { return m_valueAt100; }
    void SetValueAt100(std::int16_t value) override { m_valueAt100 = value; }
    std::int16_t GetValueAt0() const override { return m_valueAt0; }
    void SetValueAt0(std::int16_t value) override { m_valueAt0 = value; }
    std::int16_t GetFixedFrequency() const override { return m_fixedFrequency; }
    void SetFixedFrequency(std::int16_t hertz) override { m_fixedFrequency = hertz; }
    const DisplayUnits& GetDutyUnits() const override { return AuxDutyUnits(); }
    std::string GetDescription() const override;
    std::unique_ptr<CAuxOutputModeEditorForm> Edit(QWidget* owner, bool* modified) override;
    void WriteOutputRecord(std::span<std::uint8_t, 40> record) const override;
    void Load(std::istream& stream, int) override { LoadDutyBody(stream); }
    void Save(std::ostream& stream, int) override { SaveDutyBody(stream); }

protected:
    // The comparison of the duty part alone, for the classes built on it.
    bool DutyPartEquals(const IAuxiliaryMode* other) const;
    void WriteDutyPart(std::span<std::uint8_t, 40> record) const;
    void SaveDutyBody(std::ostream& stream);
    void LoadDutyBody(std::istream& stream);

private:
    CHANX m_dutyChannel {};
    std::int16_t m_valueAt100 = 0;
    std::int16_t m_valueAt0 = 0;
    std::int16_t m_fixedFrequency = 0;
};

class CFrequencyAuxiliaryMode : public IFrequencyAuxiliaryMode, public virtual CAuxiliaryModeBase {
public:
    CFrequencyAuxiliaryMode();
    explicit CFrequencyAuxiliaryMode(IOutputPin* pin);
    CFrequencyAuxiliaryMode(const CFrequencyAuxiliaryMode& other);

    std::string GetClassName() const override { return "CFrequencyAuxiliaryMode"; }
    IAuxiliaryMode* Clone(IOutputPin* pin) const override;
    bool IsEqual(const IAuxiliaryMode* other) const override;
    CHANX& GetFreqChannelRef() override { return m_freqChannel; }
    CHANX GetFreqChannel() const override { return m_freqChannel; }
    void SetFreqChannel(const CHANX& channel) override { m_freqChannel = channel; }
    std::int16_t GetValueAt1000Hz() const override { return m_valueAt1000; }
    void SetValueAt1000Hz(std::int16_t value) override { m_valueAt1000 = value; }
    std::int16_t GetValueAt0Hz() const override { return m_valueAt0; }
    void SetValueAt0Hz(std::int16_t value) override { m_valueAt0 = value; }
    std::int16_t GetFixedDuty() const override { return m_fixedDuty; }
    void SetFixedDuty(std::int16_t percent) override { m_fixedDuty = percent; }
    const DisplayUnits& GetFrequencyUnits() const override { return AuxFrequencyUnits(); }
    std::string GetDescription() const override;
    std::unique_ptr<CAuxOutputModeEditorForm> Edit(QWidget* owner, bool* modified) override;
    void WriteOutputRecord(std::span<std::uint8_t, 40> record) const override;
    void Load(std::istream& stream, int) override { LoadFrequencyBody(stream); }
    void Save(std::ostream& stream, int) override { SaveFrequencyBody(stream); }

protected:
    bool FrequencyPartEquals(const IAuxiliaryMode* other) const;
    void WriteFrequencyPart(std::span<std::uint8_t, 40> record) const;
    void SaveFrequencyBody(std::ostream& stream);
    void LoadFrequencyBody(std::istream& stream);

private:
    CHANX m_freqChannel {};
    std::int16_t m_valueAt1000 = 0;
    std::int16_t m_valueAt0 = 0;
    std::int16_t m_fixedDuty = 0;
};

class CDutyFrequencyAuxiliaryMode : public CDutyAuxiliaryMode, public CFrequencyAuxiliaryMode {
public:
    CDutyFrequencyAuxiliaryMode();
    explicit CDutyFrequencyAuxiliaryMode(IOutputPin* pin);
    CDutyFrequencyAuxiliaryMode(const CDutyFrequencyAuxiliaryMode& other);

    std::string GetClassName() const override { return "CDutyFrequencyAuxiliaryMode"; }
    IAuxiliaryMode* Clone(IOutputPin* pin) const override;
    bool IsEqual(const IAuxiliaryMode* other) const override;
    std::string GetDescription() const override;
    std::unique_ptr<CAuxOutputModeEditorForm> Edit(QWidget* owner, bool* modified) override;
    void WriteOutputRecord(std::span<std::uint8_t, 40> record) const override;
    void Load(std::istream& stream, int version) override;
    void Save(std::ostream& stream, int version) override;
};

class CLightAuxiliaryMode : public CDutyAuxiliaryMode, public ILightAuxiliaryMode {
public:
    CLightAuxiliaryMode();
    explicit CLightAuxiliaryMode(IOutputPin* pin);
    CLightAuxiliaryMode(const CLightAuxiliaryMode& other);

    std::string GetClassName() const override { return "CLightAuxiliaryMode"; }
    IAuxiliaryMode* Clone(IOutputPin* pin) const override;
    bool IsEqual(const IAuxiliaryMode* other) const override;
    CHANX& GetBrightnessChannelRef() override { return m_brightnessChannel; }
    CHANX GetBrightnessChannel() const override { return m_brightnessChannel; }
    void SetBrightnessChannel(const CHANX& channel) override { m_brightnessChannel = channel; }
    std::int16_t GetBrightness() const override { return m_brightness; }
    void SetBrightness(std::int16_t percent) override { m_brightness = percent; }
    std::string GetDescription() const override;
    std::unique_ptr<CAuxOutputModeEditorForm> Edit(QWidget* owner, bool* modified) override;
    void WriteOutputRecord(std::span<std::uint8_t, 40> record) const override;
    void Load(std::istream& stream, int version) override;
    void Save(std::ostream& stream, int version) override;

private:
    CHANX m_brightnessChannel {};
    std::int16_t m_brightness = 0;
};

class CSwitchAuxiliaryMode : public CDutyAuxiliaryMode, public ISwitchAuxiliaryMode {
public:
    CSwitchAuxiliaryMode();
    explicit CSwitchAuxiliaryMode(IOutputPin* pin);
    CSwitchAuxiliaryMode(const CSwitchAuxiliaryMode& other);

    std::string GetClassName() const override { return "CSwitchAuxiliaryMode"; }
    IAuxiliaryMode* Clone(IOutputPin* pin) const override;
    bool IsEqual(const IAuxiliaryMode* other) const override;
    std::uint8_t GetActiveHigh() const override { return m_activeHigh; }
    void SetActiveHigh(std::uint8_t activeHigh) override { m_activeHigh = activeHigh; }
    std::string GetDescription() const override;
    std::unique_ptr<CAuxOutputModeEditorForm> Edit(QWidget* owner, bool* modified) override;
    void WriteOutputRecord(std::span<std::uint8_t, 40> record) const override;
    void Load(std::istream& stream, int version) override;
    void Save(std::ostream& stream, int version) override;

private:
    std::uint8_t m_activeHigh = 0;
};

class CVideoSyncAuxiliaryMode : public CAuxiliaryModeBase, public IVideoSyncAuxiliaryMode {
public:
    CVideoSyncAuxiliaryMode();
    explicit CVideoSyncAuxiliaryMode(IOutputPin* pin);
    CVideoSyncAuxiliaryMode(const CVideoSyncAuxiliaryMode& other);

    std::string GetClassName() const override { return "CVideoSyncAuxiliaryMode"; }
    IAuxiliaryMode* Clone(IOutputPin* pin) const override;
    bool IsEqual(const IAuxiliaryMode* other) const override;
    CHANX& GetSyncChannelRef() override { return m_syncChannel; }
    CHANX GetSyncChannel() const override { return m_syncChannel; }
    void SetSyncChannel(const CHANX& channel) override { m_syncChannel = channel; }
    std::int16_t GetFrequency() const override { return m_frequency; }
    void SetFrequency(std::int16_t frequency) override { m_frequency = frequency; }
    std::int16_t GetBaudDiv() const override { return m_baudDiv; }
    void SetBaudDiv(std::int16_t baudDiv) override { m_baudDiv = baudDiv; }
    std::int16_t GetPeriod() const override { return m_period; }
    void SetPeriod(std::int16_t period) override { m_period = period; }
    std::string GetDescription() const override;
    std::unique_ptr<CAuxOutputModeEditorForm> Edit(QWidget* owner, bool* modified) override;
    void Load(std::istream& stream, int version) override;
    void Save(std::ostream& stream, int version) override;

private:
    CHANX m_syncChannel {};
    std::int16_t m_frequency = 1000;
    std::int16_t m_baudDiv = 2;
    std::int16_t m_period = 60;
};

class CTimedEventsMode : public ITimedEventsMode, public virtual CAuxiliaryModeBase {
public:
    CTimedEventsMode();
    explicit CTimedEventsMode(IOutputPin* pin);
    CTimedEventsMode(const CTimedEventsMode& other);

    std::string GetClassName() const override { return "CTimedEventsMode"; }
    IAuxiliaryMode* Clone(IOutputPin* pin) const override;
    bool IsEqual(const IAuxiliaryMode* other) const override;
    CHANX& GetOffTimeChannelRef() override { return m_offTime; }
    CHANX GetOffTimeChannel() const override { return m_offTime; }
    void SetOffTimeChannel(const CHANX& channel) override { m_offTime = channel; }
    CHANX& GetOnTimeChannelRef() override { return m_onTime; }
    CHANX GetOnTimeChannel() const override { return m_onTime; }
    void SetOnTimeChannel(const CHANX& channel) override { m_onTime = channel; }
    std::string GetDescription() const override;
    std::unique_ptr<CAuxOutputModeEditorForm> Edit(QWidget* owner, bool* modified) override;
    void WriteOutputRecord(std::span<std::uint8_t, 40> record) const override;
    void Load(std::istream& stream, int version) override;
    void Save(std::ostream& stream, int version) override;

private:
    CHANX m_onTime {};
    CHANX m_offTime {};
};
