#pragma once

#include "app/dialogs/setup_dialog.h"
#include "device/ident_change_scope.h"

#include "channels/units/display_units.h"
#include "setup/minmax/min_max_section.h"

class CDeviceConfig;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFormConditionPanel;

// One running min/max entry: its channels, the conditions under which it is
// checked, the type, the hysteresis in the input channel's units and the
// start option. The caller's record is overwritten on OK only.
class TFormMinMaxDetail : public TSetupDialog {
    Q_OBJECT
public:
    TFormMinMaxDetail(MIN_MAX_ENTRY* record, QWidget* owner, CDeviceConfig* config);
    ~TFormMinMaxDetail() override;

    void ButtonOkClick();
    void ButtonSelectSourceClick();
    void ButtonSelectOutputClick();
    void EditHysteresisExit();
    void StdCheckBoxChannelStartClick();

    const MIN_MAX_ENTRY& Entry() const { return m_entry; }
    // Set when channel data changed while the window was open.
    bool ChannelListChanged = false;

    QGroupBox* GroupBoxChannels;
    QLineEdit* EditSource;
    QPushButton* ButtonSelectSource;
    QLineEdit* EditOutput;
    QPushButton* ButtonSelectOutput;
    QGroupBox* GroupBoxCondition;
    QLabel* LabelCondition;
    QWidget* PanelCondition;
    TFormConditionPanel* ConditionPanel;
    QRadioButton* RadioButtonMinimum;
    QRadioButton* RadioButtonMaximum;
    QLabel* LabelHysteresis;
    QLineEdit* EditHysteresis;
    QLabel* LabelHysteresisUnits;
    QCheckBox* StdCheckBoxChannelStart;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void FormClose(bool ok) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowNames();
    void RefreshRows();
    void UpdateHysteresisUnits();
    bool Validate(QWidget* control);
    void Inform(const QString& text, QWidget* focus);

    MIN_MAX_ENTRY* m_record; // the caller's
    MIN_MAX_ENTRY m_entry;
    CDeviceConfig* m_config; // not owned
    DisplayUnits m_units;
    bool m_unitsKnown = false;
    bool m_refreshing = false;
    CIdentChangeScope m_identChanges;
};
