#pragma once

#include "app/dialogs/setup_dialog.h"
#include "telemetry/telemetry_warning_list.h"

#include <QIcon>

#include <cstdint>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TStdButton;

// "Warnings Setup": edits a copy of the monitoring window's warnings; OK
// copies it back into the caller's list.
class TFormWarningSetup : public TSetupDialog {
    Q_OBJECT
public:
    // list, store: not owned. slotIds: the live slots; either may be
    // null, meaning no slot data.
    TFormWarningSetup(CTelemetryWarningList* list, const TelemetryValueStore* store, std::shared_ptr<const TelemetrySlotIds> slotIds,
                      QWidget* owner);

    // The state image of an item: 0 evaluable, 1 a channel missing or no
    // comparison, 2 disabled.
    static int StateImageOf(const QTreeWidgetItem* item);
    const CTelemetryWarningList& WorkingList() const { return m_working; }

    QGroupBox* GroupBox1;
    QTreeWidget* ListViewWarnings;
    QPushButton* ButtonAddWarning;
    QPushButton* ButtonChangeWarning;
    QPushButton* ButtonRemoveWarning;
    TStdButton* ButtonRemoveAll;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    TStdButton* ButtonHelp;
    QTimer* Timer1;
    std::vector<QIcon> ImageList1;

    void ButtonAddWarningClick();
    void ButtonChangeWarningClick();
    void ButtonRemoveWarningClick();
    void ButtonRemoveAllClick();
    void ButtonOkClick();
    void UpdateAllStateIcons();
    // The live slots changed (null: none); the next refresh of the states follows them.
    void ShowSlots(std::shared_ptr<const TelemetrySlotIds> slotIds) { m_slotIds = std::move(slotIds); }

protected:
    void FormClose(bool ok) override;

private:
    void BuildControls();
    void FillList();
    void AddListItem(int index);
    void SetListItem(QTreeWidgetItem* item, int index);
    void UpdateStateIcon(QTreeWidgetItem* item, bool force);
    void UpdateButtons();
    int StateOf(const CTelemetryWarning& warning) const;

    CTelemetryWarningList* m_list;
    CTelemetryWarningList m_working;
    const TelemetryValueStore* m_store;
    std::shared_ptr<const TelemetrySlotIds> m_slotIds;
};
