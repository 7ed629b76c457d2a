#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"
#include "device/ident_change_scope.h"
#include "config/records/diag_log_records.h"

class CDeviceConfig;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TFormConditionPanel;
class TListView;

// The diagnostic conditions of the configuration with the engine RPM input
// and the engine hours output, edited in a copy of the whole section that OK
// writes back.
class TFormDiagnosticLogs : public TSetupDialog {
    Q_OBJECT
public:
    static constexpr std::int16_t kEngineHoursChannel = 8080;

    TFormDiagnosticLogs(QWidget* owner, CDeviceConfig* config);
    ~TFormDiagnosticLogs() override;

    void ButtonAddClick();
    void ButtonChangeClick();
    void ButtonRemoveClick();
    void ButtonSelectRPMClick();
    void CheckBoxEngHrsClick();
    void ButtonSelectEngHoursClick();
    void ButtonOKClick();
    // The list row (condition index) the buttons act on.
    void SelectRow(int row);

    const DIAG_LOG_SECTION& Section() const { return m_section; }

    QTabWidget* PageControl1;
    QWidget* TabSheetConditions;
    QWidget* TabSheetChannels;
    TListView* ListView1;
    QPushButton* ButtonAdd;
    QPushButton* ButtonChange;
    QPushButton* ButtonRemove;
    QLineEdit* EditRPM;
    QPushButton* ButtonSelectRPM;
    QCheckBox* CheckBoxEngHrs;
    QLineEdit* EditEngHours;
    QPushButton* ButtonSelectEngHours;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void OkRequested() override { ButtonOKClick(); }

private:
    void FillList();
    void UpdateButtons();
    int SelectedCondition() const;
    void ShowNames();

    CDeviceConfig* m_config; // not owned
    DIAG_LOG_SECTION m_section;
};

// One diagnostic condition; view-only for the diagnostic log viewer, where it
// writes nothing. In edit mode the caller's record is overwritten on OK only.
class TFormDiagnosticLogsDetail : public TSetupDialog {
    Q_OBJECT
public:
    TFormDiagnosticLogsDetail(QWidget* owner, CDeviceConfig* config, bool viewOnly, DIAG_LOG_CONDITION* record);
    ~TFormDiagnosticLogsDetail() override;

    void ButtonOKClick();
    void EditSepDelayExit();

    // Set when channel data changed while the window was open.
    bool ChannelsChanged = false;

    QWidget* PanelConditions;
    TFormConditionPanel* ConditionPanel;
    QLineEdit* EditSepDelay;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void FormClose(bool ok) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Null checks everything for OK; the edit checks only that field.
    bool Validate(QWidget* control);

    CDeviceConfig* m_config; // not owned
    DIAG_LOG_CONDITION* m_record; // the caller's
    DIAG_LOG_CONDITION m_entry;
    bool m_viewOnly;
    bool m_refreshing = false;
    CIdentChangeScope m_identChanges;
};

// Whole seconds of the separation delay.
const DisplayUnits& SeparationDelayUnits();
