#pragma once

#include "telemetry/telemetry_warning.h"

#include <QDialog>

#include <cstdint>

class QGroupBox;
class QLabel;
class QTabWidget;
class QWidget;
class TelemConditionScrollBox;
class TStdButton;
class TStdCheckBox;
class TStdEdit;

// "Change Warning": edits a copy of one warning (its comparisons, message and
// enabled flag) and overwrites the warning with it on OK.
class TFormConditionSetupDetail : public QDialog {
    Q_OBJECT
public:
    // warning: not owned. slotIds: the live slots whose channels the
    // conditions offer; either may be null.
    TFormConditionSetupDetail(CTelemetryWarning* warning, QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds);

    // The editor reported a changed channel list while editing rows.
    bool RowsChanged() const { return m_rowsChanged; }

    QTabWidget* PageControl1;
    QWidget* TabSheet3;
    QWidget* TabSheet1;
    QLabel* Label9;
    QWidget* Panel1;
    TStdButton* ButtonAddDetail;
    TStdButton* ButtonChangeDetail;
    TStdButton* ButtonRemoveDetail;
    QLabel* LabelComparisonsLeft;
    QGroupBox* GroupBoxMessage;
    TStdEdit* EditMessage;
    TStdButton* ButtonSetFromConditions;
    QGroupBox* GroupBox1;
    TStdCheckBox* CheckBoxEnabled;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TelemConditionScrollBox* ScrollBox;

    void ButtonSetFromConditionsClick();
    void ButtonOkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void SaveConditions();
    bool ValidateMessage();

    CTelemetryWarning* m_warning;
    CTelemetryWarning m_copy;
    std::shared_ptr<const TelemetrySlotIds> m_slotIds;
    bool m_rowsChanged = false;
};
