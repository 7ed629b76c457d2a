#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"

#include <string>

class QLabel;
class TStdButton;
class TStdEdit;

// "Enter Channel Value": one value of a channel in its units, for a simulate
// gauge or a row of the window's value grid.
class TFormSimulateValue : public TSetupDialog {
    Q_OBJECT
public:
    explicit TFormSimulateValue(QWidget* owner);

    // Set before showing; ValueText also holds the entry after any close.
    std::string ChannelName;
    std::string ChannelAbbreviation;
    std::string ValueText = "0";
    DisplayUnits Units;

    QLabel* LabelPrompt;
    QLabel* LabelAbbreviation;
    TStdEdit* EditValue;
    QLabel* LabelUnits;
    TStdButton* OkButton;
    TStdButton* CancelButton;

    void PopulateForm();
    void CloseForm();
    void PopulateResults();

protected:
    void FormShow() override;
    void FormClose(bool ok) override;
};
