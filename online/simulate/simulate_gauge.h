#pragma once

#include "telemetry/gauges/telemetry_gauge.h"

#include <QRect>

#include <cstdint>
#include <string>

class RemoteController;
struct CONSTANT_CHANNEL;

// Message a simulate gauge posts to itself when a device value has been
// shown: what the inner controls raised meanwhile is not sent back.
inline constexpr int WM_END_DISPLAY_UPDATE = 2031;

// The base of the input gauges: a control that drives one channel of the
// logger through the window's remote controller instead of showing it, and
// shows the device's current value without sending it back. It draws its
// caption under its inner control.
class TSimulateGauge : public TTelemetryGauge {
    Q_OBJECT
public:
    static constexpr int kMargin = 6;
    static constexpr int kGap = 2;
    static constexpr int kCaptionPadding = 2;

    // controller: not owned, may be null.
    TSimulateGauge(QWidget* owner, RemoteController* controller, std::shared_ptr<const TelemetrySlotIds> slotIds);

    RemoteController* GetRemoteController() const { return m_controller; }
    void SetRemoteController(RemoteController* controller);
    const CONSTANT_CHANNEL* GetConstant() const { return m_constant; }

    std::int32_t GetInputValue() const { return m_inputValue; }
    bool GetInputEnabled() const { return m_inputEnabled; }
    bool GetRemoteControlOnly() const { return m_remoteControlOnly; }
    void SetRemoteControlOnly(bool value);
    bool IsUpdating() const { return m_updating; }
    const QRect& CaptionRect() const { return m_captionRect; }

    bool GetIsInputGauge() const override { return true; }
    void SetValue(std::uint32_t sampleTime, std::int32_t value, std::int32_t secondValue) override;
    void EnterValue() override;
    bool HasValidValue() const override;
    void SetCaption(const std::string& caption) override;

    // A value of the value store taken as the user's (when the window
    // attaches the gauge or sends the values again).
    virtual void SetInputValue(std::int32_t value) = 0;
    // Shows the device's value without sending it.
    virtual void ShowDeviceValue(std::int32_t value) = 0;
    // Sends InputValue, unless a device value is being shown, the input is
    // disabled or there is no controller.
    virtual void SendInputValue();
    virtual void SetInputEnabled(bool value);
    bool IsCaptionStored() const { return GetCaption() != GetDefaultCaption(); }
    virtual std::string GetDefaultCaption() const = 0;
    void BeginDisplayUpdate() { m_updating = true; }
    void EndDisplayUpdate();

    // The rows every simulate gauge has: Caption (while it differs from the
    // default caption) and RemoteControlOnly.
    static std::vector<CStreamProperty> SimulateStreamRows();

protected:
    std::string GetCaptionText() const override { return GetDefaultCaption(); }
    void ChannelChanged() override;
    void DrawGauge(TGaugeCanvas& canvas) override;
    bool event(QEvent* event) override;
    // Stores the user's value without sending it.
    void StoreInputValue(std::int32_t value) { m_inputValue = value; }
    // Shows the dialog modally when the gauge takes input; true on OK.
    bool RunOptionsDialog(class QDialog& dialog);

    QRect m_captionRect;

private:
    RemoteController* m_controller;
    const CONSTANT_CHANNEL* m_constant = nullptr;
    std::int32_t m_inputValue = 0;
    bool m_inputEnabled = true;
    bool m_remoteControlOnly = true;
    bool m_updating = false;
};
