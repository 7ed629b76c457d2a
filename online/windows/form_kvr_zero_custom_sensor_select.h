#pragma once

#include <QDialog>

#include <memory>

class CDeviceConfig;
class CZeroSensor;
class CZeroSensorGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TZeroSensorFrameBase;

// "Zero Input Settings": the channel of one zero sensor and its settings. It
// works on a copy; the caller's sensor is replaced only by OK.
class TFormKVRZeroCustomSensorSelect : public QDialog {
public:
    static constexpr int kHelpTopic = 1110;

    // sensor: in, the sensor to change (or empty); out on OK, the new one.
    TFormKVRZeroCustomSensorSelect(QWidget* owner, CZeroSensorGroup* group, std::unique_ptr<CZeroSensor>* sensor,
                                   CDeviceConfig* config);
    ~TFormKVRZeroCustomSensorSelect() override;

    TZeroSensorFrameBase* CurrentFrame() const { return m_frame.get(); }

    QGroupBox* GroupBoxInput;
    QLineEdit* EditInputChannel;
    QPushButton* ButtonSelect;
    QGroupBox* GroupBoxSettings;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

    void ButtonSelectClick();
    void ButtonOkClick();
    // The picker's choice as ButtonSelectClick takes it.
    void TakeChannel(std::int16_t id);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowSensor(std::unique_ptr<CZeroSensor> sensor);
    bool ValidateSettings();

    std::unique_ptr<CZeroSensor>* m_sensor;
    CDeviceConfig* m_config;
    CZeroSensorGroup* m_group;
    std::unique_ptr<TZeroSensorFrameBase> m_frame;
    bool m_centred = false;
};

// Runs the dialog over the in/out sensor; true for OK.
bool RunZeroSensorSettings(QWidget* owner, CZeroSensorGroup* group, std::unique_ptr<CZeroSensor>& sensor,
                           CDeviceConfig* config);
