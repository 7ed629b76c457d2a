#pragma once

#include "config/telemetry/telemetry2.h"

#include <QDialog>

#include <vector>

class QGroupBox;
class QLineEdit;
class TQuarnLabel;
class TStdButton;
class TStdCheckBox;
class TStdComboBox;
class TStdRadioButton;

// "Channel Properties": group, transmit rate, filter, alias and alias unit of
// one or more W5 telemetry channels at once. The channels change on OK only.
class TFormW5Channel : public QDialog {
    Q_OBJECT
public:
    // The telemetry setup and its document's channel dictionary are read,
    // the channels (at least one, not owned) changed on OK.
    TFormW5Channel(QWidget* owner, CTelemetry2& telemetry, std::vector<CTelemetry2::CChannel*> channels);

    // True after an OK that moved a channel to another group.
    bool GroupsChanged() const { return m_groupsChanged; }

    QGroupBox* GroupBoxChannel;
    TQuarnLabel* LabelChannelName;
    TStdComboBox* ComboBoxGroups;
    TStdComboBox* ComboBoxRates;
    TStdRadioButton* RadioFilterNone;
    TStdRadioButton* RadioFilterMin;
    TStdRadioButton* RadioFilterMax;
    TStdRadioButton* RadioFilterAvg;
    QGroupBox* GroupBoxAlias;
    TStdCheckBox* CheckBoxAlias;
    QLineEdit* EditAlias;
    TStdCheckBox* CheckBoxAliasUnit;
    TStdComboBox* ComboBoxUnits;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    void ButtonOkClick();
    void CheckBoxAliasClick();
    void CheckBoxAliasUnitClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void ShowOneChannel(const CTelemetry2::CChannel& channel);
    void FillRates();
    void FillGroups();
    void ShowCommonValues();
    bool ValidateAlias();

    CTelemetry2& m_telemetry;
    std::vector<CTelemetry2::CChannel*> m_channels;
    bool m_groupsChanged = false;
};
