#pragma once

#include "commssetup/can_database_import.h"
#include "commssetup/can_signal_fit.h"

#include <QAbstractItemModel>

#include <cstddef>
#include <cstdint>
#include <vector>

// The messages of a CAN database with their signals, each signal ticked or
// not, as the import's chooser shows them: a message row gives its node,
// identifier and cycle time and how many of its signals cannot be taken or
// take a coarser channel (or, for a message of the identifier kind the
// template does not hold, why none can); a signal row its layout and unit,
// and why it cannot be taken (it is then greyed and cannot be ticked) or
// that it takes a coarser channel. The judgement of every signal is made before;
// the texts are made only for the rows shown, so a database of a million
// signals costs a few bytes a signal.
class CanDatabaseChoiceModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { ColumnName, ColumnNode, ColumnId, ColumnCycle, ColumnReason, ColumnWarning, ColumnCount };

    // The database and the pool are not owned and must outlive the model.
    CanDatabaseChoiceModel(const DbcDatabase& database, const CanChannelPool& pool, CanDatabaseJudgement judgement,
                           QObject* parent = nullptr);

    std::size_t SignalCount() const { return m_judgement.States.size(); }
    CanDatabaseChoice Chosen() const;
    // Ticks or clears one signal, or every signal of the message that can be taken (signal -1).
    void Tick(std::size_t message, int signal, bool ticked);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    static constexpr std::uint8_t kTicked = 0x80;

    std::uint8_t& State(std::size_t message, std::size_t signal)
    {
        return m_judgement.States[m_judgement.First[message] + signal];
    }
    QVariant MessageData(std::size_t message, int column, int role) const;
    QVariant SignalData(std::size_t message, std::size_t signal, int column, int role) const;
    void Changed(std::size_t message);

    const DbcDatabase& m_database;
    const CanChannelPool& m_pool;
    CanDatabaseJudgement m_judgement;
    // Per message: its signals ticked.
    std::vector<std::uint32_t> m_ticked;
};
