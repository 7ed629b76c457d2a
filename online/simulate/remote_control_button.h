#pragma once

#include "telemetry/gauges/telemetry_gauge.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <string>

class RemoteController;
class TMultiLineButton;

// A push button on a gauge window that sets one constant channel of the
// linked configuration to a fixed value on each click. Layouts of older
// versions hold it; reading them turns it into a simulate button of the
// set style.
class TRemoteControlButton : public TTelemetryGauge {
    Q_OBJECT
public:
    static constexpr int kMargin = 5;

    // The controller is not owned and may be none: the button then writes nothing.
    TRemoteControlButton(RemoteController* controller, QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds);

    // Owned; a child of the gauge.
    TMultiLineButton* m_Button;

    RemoteController* GetRemoteController() const { return m_controller; }
    std::string GetButtonText() const;
    void SetButtonText(const std::string& text);
    std::int16_t GetValueToSet() const { return m_valueToSet; }
    void SetValueToSet(std::int16_t value);
    const QRect& CaptionRect() const { return m_captionRect; }
    // The caption line as last drawn: cut with an ellipsis when it did not fit.
    const QString& ShownCaption() const { return m_shownCaption; }

    // The button shows no live value.
    void SetValue(std::uint32_t, std::int32_t, std::int32_t) override {}
    bool ShowOptions() override;
    const CStreamClass& StreamClass() const override;

    // The click: one write of the value to the channel.
    void Press();

protected:
    std::string GetCaptionText() const override { return "Constant"; }
    void ChannelChanged() override;
    void DrawGauge(TGaugeCanvas& canvas) override;
    void CalculateGeometry(TGaugeCanvas& canvas) override;

private:
    RemoteController* m_controller; // not owned
    std::int16_t m_valueToSet = 0;
    QRect m_captionRect;
    QString m_shownCaption;
};
