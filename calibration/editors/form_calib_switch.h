#pragma once

#include "app/dialogs/setup_dialog.h"

#include <string>

class QButtonGroup;
class QGroupBox;
class TStdButton;

// "Switch Calibration": which input level of a digital on/off input means
// the channel's active state. The window reaches its pin only through the
// operations below.
class TFormCalibSwitch : public TSetupDialog {
    Q_OBJECT
public:
    explicit TFormCalibSwitch(QWidget* owner);
    ~TFormCalibSwitch() override;

    // The radio group: its two items are filled when the window is shown;
    // ItemIndex is the checked one's id.
    QGroupBox* RadioGroupPolarity;
    QButtonGroup* PolarityItems;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    void FormShow() override;
    void ButtonOkClick();

protected:
    virtual std::string GetCalibrationTitle() = 0;
    virtual std::string GetPolarityText(int index) = 0;
    virtual bool IsCalibrated() = 0;
    virtual int GetPolarity() = 0;
    virtual void SetPolarity(int index) = 0;

private:
    bool Shown = false;
};
