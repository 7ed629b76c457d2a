#pragma once

#include "online/simulate/simulate_gauge.h"

#include <cstdint>
#include <string>

class TMultiLineGaugeButton;

enum eSTYLE : int { PUSH_BUTTON = 0, TOGGLE_BUTTON = 1, SET_BUTTON = 2 };

// A button that sets its channel to one value while pressed and another
// when released, toggles between them, or sets a constant; a device value
// shows as the pressed look.
class TSimulateGaugeButton : public TSimulateGauge {
    Q_OBJECT
public:
    TSimulateGaugeButton(QWidget* owner, RemoteController* controller, std::shared_ptr<const TelemetrySlotIds> slotIds);

    TMultiLineGaugeButton* m_InputButton;

    std::int16_t GetPressValue() const { return m_pressValue; }
    void SetPressValue(std::int16_t value);
    std::int16_t GetReleaseValue() const { return m_releaseValue; }
    void SetReleaseValue(std::int16_t value);
    eSTYLE GetButtonStyle() const { return m_buttonStyle; }
    virtual void SetButtonStyle(eSTYLE style);
    std::string GetButtonText() const;
    void SetButtonText(const std::string& text);
    TColor GetButtonColor() const;
    void SetButtonColor(TColor colour);
    virtual bool IsButtonTextStored() const { return true; }
    bool IsPressed() const { return m_pressed; }

    bool ShowOptions() override;
    void SetInputValue(std::int32_t) override {}
    void ShowDeviceValue(std::int32_t value) override;
    void SetInputEnabled(bool value) override;
    void SetGreyedOut(bool value) override;
    std::string GetDefaultCaption() const override;
    // The constant's value twice with a constant, else 1 and 0.
    virtual void SetDefaultValues();
    virtual void Press();
    virtual void Release();

    const CStreamClass& StreamClass() const override;
    // The button's rows after the simulate gauge's.
    static std::vector<CStreamProperty> ButtonStreamRows();

protected:
    void CalculateGeometry(TGaugeCanvas& canvas) override;
    void SetPressedFlag(bool pressed) { m_pressed = pressed; }

private:
    std::int16_t m_pressValue = 0;
    std::int16_t m_releaseValue = 0;
    eSTYLE m_buttonStyle = PUSH_BUTTON;
    bool m_pressed = false;
};

// A button that sends a lap beacon with its number; while the window waits
// after a beacon it shows "Wait" and takes no input.
class TSimulateGaugeBeacon : public TSimulateGaugeButton {
    Q_OBJECT
public:
    TSimulateGaugeBeacon(QWidget* owner, RemoteController* controller, std::shared_ptr<const TelemetrySlotIds> slotIds);

    std::int16_t GetBeaconID() const { return GetPressValue(); }
    void SetBeaconID(std::int16_t id);
    bool IsWaiting() const { return m_waiting; }
    void BeginWait();
    void EndWait();

    bool ShowOptions() override;
    void ShowDeviceValue(std::int32_t) override {}
    void SetDefaultValues() override {}
    void Press() override;
    void Release() override;
    void SetButtonStyle(eSTYLE) override {}
    bool IsButtonTextStored() const override { return false; }

    const CStreamClass& StreamClass() const override;

private:
    std::string m_savedText;
    bool m_savedInputEnabled = true;
    bool m_waiting = false;
};
