#pragma once

#include "channels/units/display_units.h"
#include "device/ident_change_scope.h"
#include "config/records/diag_log_records.h"

#include <QDialog>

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
class TFormDiagnosticLogs : public QDialog {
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
    void ButtonHelpClick();
    // The list row (condition index) the buttons act on.
    void SelectRow(int row);

    const DIAG_LOG_SECTION& Section() const { return m_section; }
    int HelpContext = 1065;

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
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FillList();
    void UpdateButtons();
    int SelectedCondition() const;
    void ShowNames();
    void FormClose();

    CDeviceConfig* m_config; // not owned
    DIAG_LOG_SECTION m_section;
    bool m_closed = false;
};

// One diagnostic condition; view-only for the diagnostic log viewer, where it
// writes nothing. In edit mode the caller's record is overwritten on OK only.
class TFormDiagnosticLogsDetail : public QDialog {
    Q_OBJECT
public:
    TFormDiagnosticLogsDetail(QWidget* owner, CDeviceConfig* config, bool viewOnly, DIAG_LOG_CONDITION* record);
    ~TFormDiagnosticLogsDetail() override;

    void ButtonOKClick();
    void EditSepDelayExit();
    void ButtonHelpClick();

    // Set when channel data changed while the window was open.
    bool ChannelsChanged = false;
    int HelpContext = 1058;

    QWidget* PanelConditions;
    TFormConditionPanel* ConditionPanel;
    QLineEdit* EditSepDelay;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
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
