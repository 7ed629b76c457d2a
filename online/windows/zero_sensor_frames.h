#pragma once

#include <QWidget>

#include <memory>

class CZeroSensor;
class QComboBox;
class QLabel;
class QLineEdit;

// The settings of one zero sensor; the frame owns the sensor it shows.
class TZeroSensorFrameBase : public QWidget {
public:
    ~TZeroSensorFrameBase() override;

    // The zero value parses in the sensor's units, or the sensor has no
    // calibration to zero; the parse message and the focus otherwise.
    virtual bool ValidateSettings();
    // Stores the typed zero value; a text that does not parse stores nothing.
    virtual void StoreSettings();
    CZeroSensor* GetSensor() const { return m_sensor.get(); }
    std::unique_ptr<CZeroSensor> ReleaseSensor() { return std::move(m_sensor); }

    QLabel* LabelZeroXTo;
    QLineEdit* EditZeroValue;
    QLabel* LabelUnits;

    void EditZeroValueExit();

protected:
    TZeroSensorFrameBase(std::unique_ptr<CZeroSensor> sensor, QWidget* parent);
    // The zero value and units of a sensor with a channel; empty and
    // disabled without.
    void ShowZeroValue();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<CZeroSensor> m_sensor;
};

// A sensor on a received comms channel: its zero value only.
class TZeroSensorCommsFrame : public TZeroSensorFrameBase {
public:
    TZeroSensorCommsFrame(std::unique_ptr<CZeroSensor> sensor, QWidget* parent);
};

// A sensor on an input pin: the method, then the zero value of that column.
class TZeroSensorPinFrame : public TZeroSensorFrameBase {
public:
    TZeroSensorPinFrame(std::unique_ptr<CZeroSensor> sensor, QWidget* parent);

    QComboBox* ComboBoxMethod;

    // fromControl: the user changed it, so the sensor takes the method at once.
    void ComboBoxMethodChange(bool fromControl);
};
