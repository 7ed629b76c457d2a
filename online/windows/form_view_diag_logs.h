/*
 * Couples a window to an event model: TFormViewDiagLogs reads the logger into m_events and passes
 * the entry texts on through IDiagLogEvents, so list and printed report draw on the same data.
 * TFormViewDiagLogsOptions changes two flags of that model by reference, after which the viewer
 * rebuilds its entries.
 */
#pragma once

#include "online/diag_log_events.h"
#include "online/online_device_access.h"
#include "online/windows/online_config_reader.h"
#include "online/windows/start_on_show_dialog.h"
#include "setup/diaglogs/diag_log_report.h"

#include <QDialog>
#include <QIcon>
#include <QList>

#include <array>
#include <cstdint>
#include <memory>

class CDeviceConfig;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TListView;

// "View Diagnostic Log": the events the connected logger recorded while one
// of its diagnostic conditions held, with start, duration and condition.
// Prints them, opens the triggering condition and clears the table.
class TFormViewDiagLogs : public TStartOnShowDialog, public IDiagLogEvents {
public:
    static constexpr int kHelpTopic = 1107;
    // Pause after the clear command, spent inside the retried step.
    static constexpr int kClearWaitMs = 250;
    using CDLEntry = diag_log_view::CDLEntry;

    explicit TFormViewDiagLogs(QWidget* owner);
    ~TFormViewDiagLogs() override;

    // Replaces the LoggerConfigReader() the constructor installs. It has an effect only if set
    // before ReadFromDevice runs.
    void SetConfigReader(OnlineConfigReader reader) { m_reader = std::move(reader); }
    COnlineDeviceAccess& DeviceAccess() { return m_access; }
    const diag_log_view::CDiagLogEvents& Events() const { return m_events; }
    bool AbsoluteStartTimes() const { return m_events.AbsoluteStartTimes; }
    bool IncludeIncomplete() const { return m_events.IncludeIncomplete; }

    // These overrides forward to m_events. An index must lie between 0 and GetEntryCount() - 1,
    // and it loses its meaning once the entries are rebuilt.
    int GetEntryCount() const override { return m_events.GetEntryCount(); }
    std::string GetTotalHoursText() const override { return m_events.GetTotalHoursText(); }
    std::string GetEntryNumberText(int index) const override { return m_events.GetEntryNumberText(index); }
    // Reduces the flag to 1 or 0; FillList shows the complete picture for 1 and the warning for 0.
    std::uint8_t GetEntryFlag(int index) const override { return m_events.GetEntryFlag(index) ? 1 : 0; }
    std::string GetEntryTimeText(int index) const override { return m_events.GetEntryTimeText(index); }
    std::string GetEntryDurationText(int index) const override { return m_events.GetEntryDurationText(index); }
    std::string GetEntryConditionText(int index) const override { return m_events.GetEntryConditionText(index); }

    QGroupBox* GroupBoxEvents;
    TListView* ListViewSummary;
    QLabel* PanelNone;
    QLabel* ImageOK;
    QLabel* LabelOK;
    QLabel* ImageBad;
    QLabel* LabelBad;
    QPushButton* ButtonPrintAll;
    QPushButton* ButtonViewTrigger;
    QPushButton* ButtonClearAll;
    QWidget* Panel1;
    QLabel* Label1;
    QLabel* LabelEngineHours;
    QPushButton* ButtonOptions;
    QPushButton* ButtonClose;
    QPushButton* ButtonHelp;

    void ButtonOptionsClick();
    void ButtonClearAllClick();
    void ButtonViewTriggerClick();
    void ButtonPrintAllClick();

private:
    void ReadFromDevice();
    void BuildEntries();
    void FillList();
    void ShowTotalHours();
    // Looks at the current entry count, so it has to run after BuildEntries.
    void ArrangeControls();

    OnlineConfigReader m_reader;
    COnlineDeviceAccess m_access;
    // Owns the configuration whose raw pointer goes to m_events, the detail dialog and the print
    // generator. Declared before m_events, it is destroyed after it.
    std::unique_ptr<CDeviceConfig> m_config;
    diag_log_view::CDiagLogEvents m_events;
    // Function password table as read from the logger, used for the check before clearing.
    std::array<std::uint8_t, 128> m_passwords {};
    QList<QIcon> m_images;
};

// "Options" of the diagnostic log viewer: how start times show and whether
// incomplete events are listed. The flags change only on OK.
class TFormViewDiagLogsOptions : public QDialog {
public:
    TFormViewDiagLogsOptions(QWidget* owner, bool& absoluteStartTimes, bool& includeIncomplete);

    QGroupBox* GroupBox1;
    QCheckBox* CheckBoxRelative;
    QCheckBox* CheckBoxShowAll;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    void ButtonOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Refers to a flag of the caller, which must outlive the dialog.
    bool& m_absolute;
    bool& m_includeIncomplete;
};
