#pragma once

#include "online/simulate/simulate_gauge.h"

#include <cstdint>
#include <string>

class QLabel;
class QSlider;

enum TTrackBarOrientation : int { trHorizontal = 0, trVertical = 1 };

// A slider that sets its channel to any value of a range, with the range's
// ends and the current value in labels; a device value moves the slider
// without sending it back. Every layout pass of an enabled slider sends its
// value again.
class TSimulateGaugeBar : public TSimulateGauge {
    Q_OBJECT
public:
    static constexpr int kSliderThickness = 32;

    TSimulateGaugeBar(QWidget* owner, RemoteController* controller, std::shared_ptr<const TelemetrySlotIds> slotIds);

    QSlider* m_InputSlide;
    QLabel* m_MinVal;
    QLabel* m_CurrVal;
    QLabel* m_MaxVal;

    TTrackBarOrientation GetOrientation() const { return m_orientation; }
    void SetOrientation(TTrackBarOrientation orientation);
    std::int16_t GetMinValue() const { return m_minValue; }
    void SetMinValue(std::int16_t value);
    std::int16_t GetMaxValue() const { return m_maxValue; }
    void SetMaxValue(std::int16_t value);
    TColor GetCurrentValueColor() const { return m_currentValueColor; }
    void SetCurrentValueColor(TColor colour);
    bool IsPositionPending() const { return m_positionPending; }

    bool ShowOptions() override;
    void SetInputValue(std::int32_t value) override;
    void ShowDeviceValue(std::int32_t value) override;
    void SendInputValue() override;
    void SetInputEnabled(bool value) override;
    void SetGreyedOut(bool value) override;
    std::string GetDefaultCaption() const override;
    void EnterValue() override { EnterValueClick(); }
    void EnterValueClick();
    // Runs a layout pass now, as painting would.
    void LayOutNow();

    const CStreamClass& StreamClass() const override;

protected:
    void CalculateGeometry(TGaugeCanvas& canvas) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The slider's position of a value and back: mirrored when vertical.
    int Mirrored(int value) const;
    void ShowCurrentValue();

    TTrackBarOrientation m_orientation = trHorizontal;
    std::int16_t m_minValue = 0;
    std::int16_t m_maxValue = 0;
    TColor m_currentValueColor = clGreen;
    bool m_positionPending = false;
};
