#pragma once

#include "telemetry/gauges/telemetry_gauge.h"

#include <cstdint>
#include <optional>
#include <string>

// The status light: lit while chosen bits of its channel's value are set
// (or, active-low, all clear), with a label at all times.
class TWarningLight : public TTelemetryGauge {
    Q_OBJECT
public:
    TWarningLight(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds);

    bool GetActiveLow() const { return m_activeLow; }
    void SetActiveLow(bool value);
    TColor GetActiveBackColor() const { return m_activeBackColor; }
    void SetActiveBackColor(TColor colour);
    TColor GetActiveTextColor() const { return m_activeTextColor; }
    void SetActiveTextColor(TColor colour);
    // Layouts of older versions name one bit instead of a mask: 1 shifted
    // left by (position mod 32), cut to 16 bits.
    void SetBitPosition(std::int32_t position);
    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text);
    std::uint16_t GetBitMask() const { return m_bitMask; }
    void SetBitMask(std::uint16_t mask);
    std::int32_t GetValue() const { return m_value; }

    bool IsActive() const { return LightIsActive(m_bitMask, m_value, m_activeLow); }
    // The bit test on the value's 32-bit two's complement bits.
    static bool LightIsActive(std::uint16_t mask, std::int32_t value, bool activeLow);
    static std::uint16_t BitPositionMask(std::int32_t position);

    void SetValue(std::uint32_t sampleTime, std::int32_t value, std::int32_t secondValue) override;
    bool ShowOptions() override;

    // The label once more behind the component data, which older items may lack.
    const CStreamClass& StreamClass() const override;
    void WriteTrailing(CComponentWriter& writer) const override;
    void ReadTrailing(CComponentReader& reader) override;

protected:
    void DrawGauge(TGaugeCanvas& canvas) override;

private:
    bool m_activeLow = false;
    TColor m_activeBackColor = clRed;
    TColor m_activeTextColor = clWhite;
    std::string m_text;
    std::uint16_t m_bitMask = 1;
    std::int32_t m_value = 0;
};

// A typed bit mask: blanks around it, an optional "0x", hexadecimal digits
// and nothing after them, 0001 to FFFF; none otherwise.
std::optional<std::uint16_t> ParseBitMask(const std::string& text);
// Four upper-case hexadecimal digits.
std::string BitMaskText(std::uint16_t mask);
