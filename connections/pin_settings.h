#pragma once

#include "channels/units/display_units.h"

#include <QDialog>

class IInputPin;
class QGroupBox;
class QLabel;
class QLineEdit;
class TStdButton;

// "Pin Settings": the channel default of one input pin, a signed 16-bit raw
// value shown and entered in the units of the pin's channel. Only OK changes
// the pin. A channel missing from the dictionary is shown as "Channel Not
// Found" with unitless units.
class TFormKVRPinSettings : public QDialog {
public:
    static constexpr int kHelpContext = 1040;
    // The lowest raw value is kept free; the window accepts the rest.
    static constexpr std::int16_t kLowestDefault = -32766;
    static constexpr std::int16_t kHighestDefault = 32767;

    // The pin is not owned and outlives the window.
    TFormKVRPinSettings(QWidget* owner, IInputPin* pin);

    QGroupBox* GroupBoxPinSettings;
    QLabel* LabelChanDefault;
    QLineEdit* EditChanDefault;
    QLabel* LabelUnits;
    TStdButton* ButtonOK;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    void ButtonOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    IInputPin* m_pin;
    DisplayUnits m_units;
};
