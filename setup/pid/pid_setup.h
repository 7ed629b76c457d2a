/*
 * Declares two dialogs for PID controllers: TFormPIDSetup works on its own copy of the section,
 * and TFormPIDSetupDetail on a copy of one record that its caller passes in. An edit therefore
 * passes two stages: the detail dialog's OK moves it into the caller's record, and the section
 * dialog's OK moves the section into the configuration. Both reach the configuration through a
 * pointer they do not own, so it must outlive them.
 */
#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"
#include "device/ident_change_scope.h"
#include "setup/pid/pid_records.h"

// Pointers are enough for these types here. PID_SECTION, PID_CONTROLLER, DisplayUnits and
// CIdentChangeScope are held by value and need their full definitions.
class CDeviceConfig;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class TFramePIDComponent;

// The four PID controllers of the configuration, edited in a copy of the
// whole section that OK writes back.
class TFormPIDSetup : public TSetupDialog {
    Q_OBJECT
public:
    TFormPIDSetup(CDeviceConfig* config, QWidget* owner);
    ~TFormPIDSetup() override;

    void ButtonChangeClick();
    void ButtonClearClick();
    void ButtonOkClick();
    // Controller 0 to 3.
    void SelectController(int index);

    // A reference into the dialog, not a copy: it shows later edits and ends with the dialog.
    const PID_SECTION& Section() const { return m_section; }

    QTableWidget* StringGridPIDs;
    QPushButton* ButtonChange;
    QPushButton* ButtonClear;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    // An OK that arrives through the base class takes the same path as a click on the button, so
    // both get the same steps.
    void OkRequested() override { ButtonOkClick(); }

private:
    void FillRows();
    int SelectedController() const;

    CDeviceConfig* m_config; // not owned
    PID_SECTION m_section;
};

// One controller; the caller's record is overwritten on OK only.
class TFormPIDSetupDetail : public TSetupDialog {
    Q_OBJECT
public:
    TFormPIDSetupDetail(CDeviceConfig* config, QWidget* owner, PID_CONTROLLER* record);
    ~TFormPIDSetupDetail() override;

    void ButtonOkClick();
    void ButtonSelectOutputChannelClick();
    void ButtonSelectFeedbackChannelClick();
    void ButtonSelectAimValueChannelClick();
    void ButtonSelectLinearisationChannelClick();
    void CheckBoxLinearisationChannelClick();
    void CheckedChanged();
    void RefreshForm();

    const PID_CONTROLLER& Entry() const { return m_entry; }

    QTabWidget* PageControl1;
    QWidget* TabSheetFeedback;
    QWidget* TabSheetOutput;
    QRadioButton* RadioButtonAimValueConstant;
    QLineEdit* EditAimValue;
    QLabel* LabelAimValueUnits;
    QRadioButton* RadioButtonAimValueChannel;
    QLineEdit* EditAimValueChannel;
    QPushButton* ButtonSelectAimValueChannel;
    QLineEdit* EditFeedbackChannel;
    QPushButton* ButtonSelectFeedbackChannel;
    // Shown in milliseconds over a raw step of 0.01 s, so a raw 25 reads as 250.
    QLineEdit* EditSamplePeriod;
    QLabel* LabelSamplePeriodUnits;
    QLabel* LabelHysteresisLowerLimit;
    QLineEdit* EditHysteresisLowerLimit;
    QLabel* LabelHysteresisLowerLimitUnits;
    QLabel* LabelHysteresisUpperLimit;
    QLineEdit* EditHysteresisUpperLimit;
    QLabel* LabelHysteresisUpperLimitUnits;
    QCheckBox* CheckBoxLinearisationChannel;
    QLineEdit* EditLinearisationChannel;
    QPushButton* ButtonSelectLinearisationChannel;
    QLineEdit* EditOutputChannel;
    QPushButton* ButtonSelectOutputChannel;
    QLabel* LabelOutputLimitsMinimum;
    QLineEdit* EditOutputLimitsMinimum;
    QLabel* LabelOutputLimitsMinimumUnits;
    QLabel* LabelOutputLimitsMaximum;
    QLineEdit* EditOutputLimitsMaximum;
    QLabel* LabelOutputLimitsMaximumUnits;
    TFramePIDComponent* FrameProportionalComponent;
    TFramePIDComponent* FrameIntegralComponent;
    TFramePIDComponent* FrameDerivativeComponent;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void FormClose(bool ok) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyEnableRules();
    bool CheckEdit(QLineEdit* edit);
    bool CheckAll();
    bool IsGenerated(std::int16_t id) const;
    bool Ask(const QString& question);
    void Refuse(const QString& text, QWidget* focus);
    void FocusOn(QWidget* control);
    void PageChanged(int index);
    TFramePIDComponent* Frame(int term) const;

    CDeviceConfig* m_config; // not owned
    // Must stay valid until the dialog has closed, because OK writes through it.
    PID_CONTROLLER* m_record; // the caller's
    // Declared after m_record, so a constructor's initializer list can fill it from there: members
    // are initialised in declaration order.
    PID_CONTROLLER m_entry;
    DisplayUnits m_outputUnits;
    bool m_outputKnown = false;
    DisplayUnits m_feedbackUnits;
    bool m_feedbackKnown = false;
    bool m_refreshing = false;
    int m_page = 0;
    CIdentChangeScope m_identChanges;
};

// The sample period's units: milliseconds, a raw step of 0.01 s.
const DisplayUnits& PidSamplePeriodUnits();
