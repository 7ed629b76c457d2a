#pragma once

#include "app/dialogs/setup_dialog.h"
#include "config/records/engine_log_records.h"

class CDeviceConfig;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TFormConditionPanel;

// The four engine logs of the configuration: each one's condition list, RPM
// input and engine hours output, edited in a copy of the whole section that
// OK writes back.
class TFormEngineLog : public TSetupDialog {
    Q_OBJECT
public:
    static constexpr std::int16_t kFirstHoursChannel = 8076;

    TFormEngineLog(QWidget* owner, CDeviceConfig* config);
    ~TFormEngineLog() override;

    // The handlers find their engine log from the control that fired them.
    void CheckBoxRPMClick(QObject* sender);
    void CheckBoxCalcClick(QObject* sender);
    void SelectRPMChanClick(QObject* sender);
    void SelectHrsChanClick(QObject* sender);
    void ButtonOkClick();

    // The engine log (0 to 3) a control belongs to; raises Exception for a
    // control of none. The fault names the caller's file and line (builtins,
    // as clang before 15 has no std::source_location).
    int LogOf(QObject* control, const char* file = __builtin_FILE(), int line = __builtin_LINE()) const;
    // Raises Exception for a number outside 0 to 3.
    static int CheckLogNumber(int log, const char* file = __builtin_FILE(), int line = __builtin_LINE());

    const ENGINE_LOG_SECTION& Section() const { return m_section; }

    QTabWidget* PageControl1;
    QWidget* TabSheet[engine_log::kLogs];
    QWidget* PanelCondition[engine_log::kLogs];
    TFormConditionPanel* ConditionPanel[engine_log::kLogs];
    QCheckBox* CheckBoxRPM[engine_log::kLogs];   // "Enable this engine log"
    QLineEdit* EditRPM[engine_log::kLogs];
    QPushButton* SelectRPMChan[engine_log::kLogs];
    QCheckBox* CheckBoxCalc[engine_log::kLogs];  // "Engine Hours :"
    QLineEdit* EditHrs[engine_log::kLogs];
    QPushButton* SelectHrsChan[engine_log::kLogs];
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void OkRequested() override { ButtonOkClick(); }

private:
    void UpdateControls();
    void RefreshConditions();
    bool Ask(const QString& question, int log, QPushButton* focus);

    CDeviceConfig* m_config; // not owned
    ENGINE_LOG_SECTION m_section;
    bool m_busy = false;
    bool m_refreshing = false;
};
