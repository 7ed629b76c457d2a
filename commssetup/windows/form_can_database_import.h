#pragma once

#include "commssetup/can_database_import.h"
#include "commssetup/can_signal_fit.h"

#include <QDialog>

class CanDatabaseChoiceModel;
class QLabel;
class QPushButton;
class QTreeView;

// Shows the messages of a CAN database with their signals in a tree that
// can be ticked: a message with the node that sends it, its identifier and
// cycle time; below it its signals. Every signal the template can take
// starts ticked; the others are shown unticked, greyed, with their reason,
// and those that only a coarser channel holds say so.
class TFormCanDatabaseImport : public QDialog {
    Q_OBJECT
public:
    // The database and the pool are not owned and must outlive the window;
    // the judgement is of that database against that pool.
    TFormCanDatabaseImport(QWidget* owner, const DbcDatabase& database, const CanChannelPool& pool,
                           CanDatabaseJudgement judgement, const QString& fileName);

    // The ticked signals.
    CanDatabaseChoice Chosen() const;
    // Ticks or clears one message's signals (all of them with the signal -1).
    void Tick(int message, int signal, bool ticked);
    CanDatabaseChoiceModel* Model() const { return m_model; }

    QTreeView* TreeSignals;
    QLabel* LabelFile;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CanDatabaseChoiceModel* m_model;
};
