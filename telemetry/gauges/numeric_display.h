#pragma once

#include "channels/units/time_format.h"
#include "telemetry/gauges/telemetry_gauge.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <string>

class QFontMetrics;

// The gauge that shows the latest value of its channel as text, right-aligned,
// with an optional title on its left.
class TNumericDisplay : public TTelemetryGauge {
    Q_OBJECT
public:
    TNumericDisplay(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds);

    // True when there is a title; false empties it, true changes nothing.
    bool GetShowTitle() const { return !m_text.empty(); }
    void SetShowTitle(bool value);
    // The title.
    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text);
    eTIME_FORMAT GetTimeFormat() const { return m_timeFormat; }
    void SetTimeFormat(eTIME_FORMAT format);
    std::int32_t GetValue() const { return m_value; }

    void SetValue(std::uint32_t sampleTime, std::int32_t value, std::int32_t secondValue) override;
    bool ShowOptions() override;

    // After the gauge's properties: ShowTitle, Text, TimeFormat; behind the
    // component data the title once more, which older items may lack.
    const CStreamClass& StreamClass() const override;
    void WriteTrailing(CComponentWriter& writer) const override;
    void ReadTrailing(CComponentReader& reader) override;

    // What the face shows in a client area: the value right-aligned in the
    // whole text area, the title cut to what the value leaves.
    struct Face {
        QRect ValueBox;
        QString ValueText;
        QRect TitleBox;
        QString TitleText;
    };
    Face LayOut(const QFontMetrics& metrics, int averageCharWidth, const QRect& client) const;
    // The value as drawn: the abbreviation follows it only without a title.
    QString ValueText() const;

protected:
    void ChannelChanged() override;
    void DrawGauge(TGaugeCanvas& canvas) override;

private:
    std::string m_text;
    eTIME_FORMAT m_timeFormat = tf_DEFAULT;
    std::int32_t m_value = 0;
};
