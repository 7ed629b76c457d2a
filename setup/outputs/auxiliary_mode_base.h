#pragma once

#include "device/auxiliary_mode.h"
#include "setup/outputs/auxiliary_mode_interfaces.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

class CAuxOutputModeEditorForm;
class CDeviceConfig;
class QWidget;

// The part every output mode shares: its pin (not owned) and mode number.
// Every constructor takes a new id, so no copy shares its original's id.
class CAuxiliaryModeBase : public virtual IAuxiliaryMode {
public:
    ~CAuxiliaryModeBase() override = default;

    void Destroy() override { delete this; }
    // This very object, or a mode of the same number.
    bool IsEqual(const IAuxiliaryMode* other) const override;
    IOutputPin* GetOutputPin() const override { return m_pin; }
    void SetOutputPin(IOutputPin* pin) override { m_pin = pin; }
    std::int32_t GetMode() const override { return m_mode; }
    void SetMode(std::int32_t mode) override { m_mode = mode; }
    // "" for a number no mode has (a damaged archive).
    std::string GetModeName() const override;
    // The mode number at 20; the pin's enabled flag at 22 when there is a pin.
    void WriteOutputRecord(std::span<std::uint8_t, 40> record) const override;
    int GetVersion() override { return 1; }

    // The editor window of the mode, created, not shown; owned by the caller.
    virtual std::unique_ptr<CAuxOutputModeEditorForm> Edit(QWidget* owner, bool* modified) = 0;

protected:
    CAuxiliaryModeBase() = default;
    explicit CAuxiliaryModeBase(IOutputPin* pin) : m_pin(pin) {}
    CAuxiliaryModeBase(const CAuxiliaryModeBase& other) : IAuxiliaryMode(), m_pin(other.m_pin), m_mode(other.m_mode) {}

    // The pin as a pointer record, then the mode number as one byte.
    void SaveHead(std::ostream& stream);
    void LoadHead(std::istream& stream);
    // The configuration of the mode's pin's device, or null.
    const CDeviceConfig* Config() const;
    // The channel's name from that configuration: "" for no channel,
    // "Channel Not Found" for one it does not list.
    std::string ChannelName(std::int16_t id) const;

    static void PutInt16(std::span<std::uint8_t, 40> record, std::size_t offset, std::int16_t value);
    static void PutChannel(std::span<std::uint8_t, 40> record, std::size_t offset, const CHANX& channel);
    static void SaveChannel(std::ostream& stream, const CHANX& channel);
    static void LoadChannel(std::istream& stream, CHANX& channel);

private:
    IOutputPin* m_pin = nullptr;
    std::int32_t m_mode = 0;
};
