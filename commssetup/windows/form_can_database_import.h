#pragma once

#include "commssetup/can_database_import.h"
#include "commssetup/can_signal_fit.h"

#include <QDialog>

#include <utility>

class CanDatabaseChoiceModel;
class QLabel;
class QPushButton;
class QTreeView;

// Shows the messages of a CAN database with their signals in a tree that
// can be ticked: a message with the node that sends it, its identifier and
// cycle time; below it its signals. Every signal the template can take
// starts ticked; the others are shown unticked, greyed, with their reason,
// and those that only a coarser channel holds say so. The window opens as
// wide as its columns within the screen; a reason or warning longer than
// its column has room for wraps, its row as high as it needs.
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The columns of their texts' widths where the view has room; else the
    // reasons and warnings share what is left and wrap in it.
    void FitColumns();
    // The widths the reasons and the warnings of the rows laid out take on one line.
    std::pair<int, int> TextNeeds();

    CanDatabaseChoiceModel* m_model;
    bool m_fitting = false;
    // Sized as it was first shown: its columns follow its size from then on.
    bool m_sized = false;
    // Some reason or warning is longer than its column.
    bool m_wrapped = false;
    std::pair<int, int> m_needs {-1, -1};
};
