#pragma once

#include "channels/units/display_units.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CDeviceConfig;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// What the odometer reset dialog hands back: the reset code as typed and the
// value the odometer is set to, as a raw value.
struct OdometerPasswordResult {
    std::string ResetCode;
    std::uint32_t PresetValue = 0;
};

// The channel the odometer is kept in unless a configuration says otherwise.
constexpr std::int32_t kDefaultOdometerChannel = 7430;

// The reset code that unlocks the odometer of the device reporting this value;
// the same value always gives the same code.
std::uint32_t MakeOdometerResetCode(std::uint32_t deviceValue);

// The listed units of a channel in the configuration's channel dictionary, or
// in the program-wide one without a configuration; empty when the channel is
// not listed. The default raises Exception: the program installs
// ListedChannelUnits at start.
using ChannelUnitsLookup =
    std::function<std::optional<DisplayUnits>(const CDeviceConfig* config, std::int32_t channel)>;
// Installs a lookup (empty brings back the default) and returns the old one.
ChannelUnitsLookup SetOdometerUnitsLookup(ChannelUnitsLookup lookup);
// The lookup over the channel dictionaries themselves.
std::optional<DisplayUnits> ListedChannelUnits(const CDeviceConfig* config, std::int32_t channel);

// Asks for the odometer reset code and the value to start the odometer from,
// entered in the odometer channel's units.
class TFormOdometerPassword : public QDialog {
    Q_OBJECT
public:
    TFormOdometerPassword(OdometerPasswordResult& result, const CDeviceConfig* config,
                          QWidget* owner);

    const DisplayUnits& GetPresetUnits() const { return m_units; }

    QGroupBox* GroupBoxPassword;
    QLabel* LabelPassword;
    QLineEdit* EditPassword;
    QLabel* LabelPresetValue;
    QLineEdit* EditPresetValue;
    QLabel* LabelPresetValueUnits;
    QWidget* PanelButtons;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

public slots:
    void ButtonOkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    OdometerPasswordResult& m_result;
    const CDeviceConfig* m_config;
    DisplayUnits m_units;
};
