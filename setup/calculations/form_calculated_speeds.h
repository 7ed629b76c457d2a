/*
 * Declares a tabbed setup window that ties channel fields, method choosers and condition panels to
 * one settings section held in memory. The rows in m_rows join a field on the window to its
 * channel reference in m_section, so that looking up, defaulting and clearing a channel can work
 * from the control that was used instead of being written out per field. The public members expose
 * the handlers and the controls, while the row table and the section stay private behind
 * Section().
 */
#pragma once

#include "app/dialogs/setup_dialog.h"
#include "setup/calculations/calculated_speeds_section.h"

class CDeviceConfig;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TFormConditionPanel;

// Ground speed, drive speed and wheel slip from wheel speeds, and the lap
// distance, trip distance and odometer from the ground speed. Edits a copy of
// the section and writes it back on OK.
class TFormCalculatedSpeeds : public TSetupDialog {
    Q_OBJECT
public:
    TFormCalculatedSpeeds(CDeviceConfig* config, QWidget* owner);
    ~TFormCalculatedSpeeds() override;

    void ButtonOkClick();
    void ComboBoxGroundMethodChange();
    void ComboBoxDriveMethodChange();
    void ComboBoxSlipMethodChange();
    void CheckBoxChecked(const QObject* sender);
    void ButtonSelectClick(const QObject* sender);
    void ButtonClearClick(const QObject* sender);
    void ValidateOnExit(QLineEdit* edit);
    // The checks of one control, or all of them for OK (null).
    bool ValidateSettings(const QWidget* control);
    void RefreshChannelNames();
    void RefreshAll();
    void UpdateEnables();

    // Gives the working copy, which can hold edits that are not in the configuration yet. The
    // reference is valid as long as the window exists.
    const CALCULATED_SPEEDS& Section() const { return m_section; }

    QTabWidget* PageControl1;
    QWidget* TabSheetGround;
    QWidget* TabSheetDrive;
    QWidget* TabSheetSlip;
    QWidget* TabSheetLapDistance;
    QWidget* TabSheetTripDistance;
    QWidget* TabSheetOdometer;

    QLineEdit* EditGroundLeft;
    QPushButton* ButtonSelectGroundLeft;
    QLineEdit* EditGroundRight;
    QPushButton* ButtonSelectGroundRight;
    QCheckBox* CheckBoxGroundGCorrection;
    QLineEdit* EditGroundGCorrection;
    QPushButton* ButtonSelectGroundGCorrection;
    QComboBox* ComboBoxGroundMethod;
    QLineEdit* EditGroundPercent;
    QLineEdit* EditGroundOutput;
    QPushButton* ButtonSelectGroundOutput;

    QLineEdit* EditDriveLeft;
    QPushButton* ButtonSelectDriveLeft;
    QLineEdit* EditDriveRight;
    QPushButton* ButtonSelectDriveRight;
    QComboBox* ComboBoxDriveMethod;
    QLineEdit* EditDrivePercent;
    QLineEdit* EditDriveOutput;
    QPushButton* ButtonSelectDriveOutput;

    QComboBox* ComboBoxSlipMethod;
    QLineEdit* EditSlipOutput;
    QPushButton* ButtonSelectSlipOutput;

    QWidget* PanelLapPlaceholder;
    QCheckBox* CheckBoxLapDistance;
    QLineEdit* EditLapDistance;
    QPushButton* ButtonSelectLapDistance;
    QLineEdit* EditResetPercent;
    QWidget* PanelBeaconConditions;
    QCheckBox* CheckBoxIncLapCount;
    QCheckBox* CheckBoxResetLapDistance;

    QWidget* PanelTripPlaceholder;
    QCheckBox* CheckBoxTripDistance;
    QLineEdit* EditTripDistance;
    QPushButton* ButtonSelectTripDistance;

    QCheckBox* CheckBoxOdometer;
    QLineEdit* EditOdometer;
    QPushButton* ButtonSelectOdometer;

    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

    // These start as null, unlike the control pointers above, so code can test whether a panel has
    // been made yet.
    TFormConditionPanel* LapConditions = nullptr;
    TFormConditionPanel* TripConditions = nullptr;
    TFormConditionPanel* BeaconConditions = nullptr;

protected:
    // Sends the base class's OK request down the same path as the OK button, so both run the same
    // checks.
    void OkRequested() override { ButtonOkClick(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One channel field of the window with the reference it shows.
    struct ChannelRow {
        // A pointer to member, not an address: it names which CHANX of a section the row means and
        // has to be combined with a section, as ReferenceOf does with m_section.
        CHANX CALCULATED_SPEEDS::*Reference;
        const char* ValidationName;
        const char* DefaultName;
        std::int16_t DefaultId; // 0: none
        std::int16_t Category;  // -1: none
        bool Output;
        QLineEdit* Field = nullptr;
        QPushButton* Select = nullptr;
        // Null for a row without a check box, such as the left and right wheel inputs, so test it
        // before use.
        QCheckBox* Box = nullptr;
    };

    void BuildGroundPage();
    void BuildDrivePage();
    void BuildSlipPage();
    void BuildLapDistancePage();
    void BuildTripDistancePage();
    void BuildOdometerPage();
    void FormCreate();
    ChannelRow* LookUpChannelField(const QObject* control);
    // The result refers into m_section, so assigning to it changes the working copy directly.
    CHANX& ReferenceOf(const ChannelRow& row) { return m_section.*row.Reference; }
    std::int16_t DefaultOf(const ChannelRow& row) const;
    bool AssignDefaultChannel(const QObject* control);
    bool ClearChannelField(const QObject* control);
    // A method chooser's change: keeps the stored method when the output
    // cannot follow.
    void MethodChange(QComboBox* chooser, std::int16_t& stored, QLineEdit* output);
    bool CheckChannelField(QLineEdit* field, QCheckBox* box, QWidget* focus, QWidget* page, bool checkGeneration,
                           bool mustBeSet, const char* name);
    bool CheckField(QLineEdit* field, const QWidget* control, QWidget* page, QWidget* focus, bool checkGeneration,
                    bool mustBeSet, QCheckBox* box = nullptr);
    bool Ask(const QString& text);
    void StoreSection();

    CDeviceConfig* m_config; // not owned
    CALCULATED_SPEEDS m_section {};
    // One row for each of the eleven fields that have a Select button. Reference, the names and
    // the ids have no initialiser, so a row must be filled before ReferenceOf or DefaultOf uses
    // it.
    ChannelRow m_rows[11];
    bool m_busy = false;
};
