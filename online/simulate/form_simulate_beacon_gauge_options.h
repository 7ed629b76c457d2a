#pragma once

#include "online/simulate/form_simulate_gauge_options.h"

class TSimulateGaugeBeacon;

// "Simulate Button Graph Options" of a beacon: the beacon number, the label,
// its font and colour. The values and style of its Options page are the
// designed ones, never filled or read.
class TFormSimulateBeaconGaugeOptions : public TFormSimulateGaugeOptions {
    Q_OBJECT
public:
    TFormSimulateBeaconGaugeOptions(TSimulateGaugeBeacon* gauge, QWidget* owner);

    TStdEdit* BeaconEdit = nullptr;

    bool ValidateFields(QLineEdit* field) override;

protected:
    std::string DefaultLabelText() const override;
    void ApplyToGauge() override;

private:
    TSimulateGaugeBeacon& m_beacon;
};
