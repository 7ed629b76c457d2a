#pragma once

#include "commssetup/can_database_import.h"

#include <QDialog>

#include <set>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Shows the messages of a CAN database with their signals in a tree that
// can be ticked: a message with the node that sends it, its identifier and
// cycle time; below it its signals. Every signal the template can take
// starts ticked; the others are shown unticked, greyed, with their reason.
class TFormCanDatabaseImport : public QDialog {
    Q_OBJECT
public:
    // The database is not owned and must outlive the window.
    TFormCanDatabaseImport(QWidget* owner, const DbcDatabase& database, const QString& fileName);

    // The ticked signals.
    std::set<CanDatabaseSignalRef> Chosen() const;
    // Ticks or clears one message's signals (all of them with the message -1).
    void Tick(int message, int signal, bool ticked);

    QTreeWidget* TreeSignals;
    QLabel* LabelFile;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const DbcDatabase& m_database;
};
