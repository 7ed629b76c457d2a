#pragma once

#include "channels/units/display_units.h"
#include "online/running_total_ref.h"

#include <QDialog>

#include <cstdint>

class CDeviceConfig;
class QLabel;
class QLineEdit;
class QPushButton;

// "Set Running Total": asks for the value a running total starts again from,
// in the units of its channel. The value handed back is the raw value times
// the total's scale.
class TFormSetRunningTotal : public QDialog {
public:
    TFormSetRunningTotal(QWidget* owner, const CDeviceConfig* config, RUNNING_TOTAL_REF ref, const QString& name,
                         std::uint32_t scale, std::uint32_t maximum);

    std::uint32_t GetValue() const { return m_value; }
    const DisplayUnits& GetUnits() const { return m_units; }

    QLabel* LabelPresetValue;
    QLineEdit* EditPresetValue;
    QLabel* LabelPresetValueUnits;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

    void ButtonOkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    DisplayUnits m_units;
    std::uint32_t m_value = 0;
    QString m_name;
    std::uint32_t m_scale;
    std::uint32_t m_maximum;
};
