/*
 * Shows a CAN database as a two-level tree, messages with their signals below, in which the user
 * ticks what to import. The judgement passed in says which signals are refused or lose resolution;
 * the model keeps each tick as one more bit in the same state byte. A count of ticked signals per
 * message stands beside these bits and gives the message's own check mark. Edits go from setData
 * through Tick, which keeps bits and counts in step, to Changed, which tells the views; Chosen
 * collects the result. Rows are addressed by position, so the database's order must not change
 * while the model lives.
 */
#include "commssetup/windows/can_database_choice_model.h"

#include "comms/dbc_reader.h"
#include "commssetup/windows/counted_text.h"

namespace {

// Identifiers are padded to 3 hex digits, or 8 when extended: 0x1A shows as "01A". Only the digits
// are put in upper case, not the suffix.
QString IdText(const DbcMessage& message)
{
    const bool extended = IsDbcExtended(message);
    return QStringLiteral("%1").arg(DbcRawId(message), extended ? 8 : 3, 16, QLatin1Char('0')).toUpper()
           + (extended ? QStringLiteral(" (extended)") : QString());
}

// Uses the notation of DBC files, as in "Speed  8|16@1+ [km/h]": start bit, length, byte order and
// sign. The name is joined on outside the arg calls, so a percent sign in it is not taken for a
// placeholder.
QString SignalText(const DbcSignal& signal)
{
    QString text = QString::fromStdString(signal.Name) + QStringLiteral("  %1|%2@%3%4").arg(signal.StartBit).arg(signal.Length)
                       .arg(signal.ByteOrder).arg(signal.Signed ? QLatin1Char('-') : QLatin1Char('+'));
    if (!signal.Unit.empty())
        text += QStringLiteral(" [") + QString::fromStdString(signal.Unit) + QLatin1Char(']');
    return text;
}

} // namespace

// The judgement must have been made from this same database, because its states and counts are
// looked up by the same message and signal numbers.
CanDatabaseChoiceModel::CanDatabaseChoiceModel(const DbcDatabase& database, const CanChannelPool& pool,
                                               CanDatabaseJudgement judgement, QObject* parent)
    : QAbstractItemModel(parent), m_database(database), m_pool(pool), m_judgement(std::move(judgement))
{
    // Every signal that can be taken starts ticked.
    m_ticked.resize(m_database.Messages.size());
    for (std::size_t m = 0; m < m_database.Messages.size(); ++m) {
        for (std::size_t s = 0; s < m_database.Messages[m].Signals.size(); ++s) {
            std::uint8_t& state = State(m, s);
            if ((state & CanDatabaseJudgement::kRefused) == 0) {
                state |= kTicked;
                ++m_ticked[m];
            }
        }
    }
}

// The counts are summed first to reserve the room, and they let messages without a tick be skipped
// unsearched.
CanDatabaseChoice CanDatabaseChoiceModel::Chosen() const
{
    CanDatabaseChoice chosen;
    std::size_t ticked = 0;
    for (const std::uint32_t count : m_ticked)
        ticked += count;
    chosen.reserve(ticked);
    for (std::size_t m = 0; m < m_database.Messages.size(); ++m) {
        if (m_ticked[m] == 0)
            continue;
        for (std::size_t s = 0; s < m_database.Messages[m].Signals.size(); ++s)
            if ((m_judgement.State(m, s) & kTicked) != 0)
                chosen.insert({m, s});
    }
    return chosen;
}

// A negative signal means every signal of the message. Refused signals are passed over, so ticking
// a whole message takes just what can be taken.
void CanDatabaseChoiceModel::Tick(std::size_t message, int signal, bool ticked)
{
    if (message >= m_database.Messages.size())
        return;
    const std::size_t count = m_database.Messages[message].Signals.size();
    for (std::size_t s = 0; s < count; ++s) {
        if (signal >= 0 && static_cast<std::size_t>(signal) != s)
            continue;
        std::uint8_t& state = State(message, s);
        // Signals already in the wanted state are skipped as well. The flip below is right only
        // for a real change, and the count would drift if one were counted twice.
        if ((state & CanDatabaseJudgement::kRefused) != 0 || ((state & kTicked) != 0) == ticked)
            continue;
        state ^= kTicked;
        if (ticked)
            ++m_ticked[message];
        else
            --m_ticked[message];
    }
    Changed(message);
}

// The message and all its signals are reported after any tick: one signal can change the message's
// mark, and a tick on the message can change every signal.
void CanDatabaseChoiceModel::Changed(std::size_t message)
{
    const QModelIndex row = index(static_cast<int>(message), ColumnName);
    emit dataChanged(row, row, {Qt::CheckStateRole});
    const int count = rowCount(row);
    // Without signals there is no last row to name, so the range is left out.
    if (count > 0)
        emit dataChanged(index(0, ColumnName, row), index(count - 1, ColumnName, row), {Qt::CheckStateRole});
}

// The third signal of message 4 gets row 2 and id 5; parent() takes 1 from the id to find row 4
// again. The added 1 keeps the signals of message 0 apart from message rows.
QModelIndex CanDatabaseChoiceModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount || row >= rowCount(parent))
        return QModelIndex();
    // A signal row carries its message's number plus 1; a message row 0.
    return createIndex(row, column, parent.isValid() ? static_cast<quintptr>(parent.row()) + 1 : quintptr(0));
}

QModelIndex CanDatabaseChoiceModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return QModelIndex();
    // Parents are always given in column 0, the only column that rowCount lets have children.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

// The root holds the messages and a message holds its signals. Signals have no children, which
// ends the tree at two levels.
int CanDatabaseChoiceModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return static_cast<int>(m_database.Messages.size());
    if (parent.internalId() != 0 || parent.column() != 0)
        return 0;
    return static_cast<int>(m_database.Messages[static_cast<std::size_t>(parent.row())].Signals.size());
}

int CanDatabaseChoiceModel::columnCount(const QModelIndex&) const { return ColumnCount; }

QVariant CanDatabaseChoiceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (index.internalId() == 0)
        return MessageData(static_cast<std::size_t>(index.row()), index.column(), role);
    return SignalData(index.internalId() - 1, static_cast<std::size_t>(index.row()), index.column(), role);
}

QVariant CanDatabaseChoiceModel::MessageData(std::size_t m, int column, int role) const
{
    const DbcMessage& message = m_database.Messages[m];
    // The check mark is measured against the signals that can be taken, not all of them: with 10
    // signals and 3 refused, 7 ticks show as fully checked.
    const std::size_t takeable = message.Signals.size() - m_judgement.Refused[m];
    if (role == Qt::CheckStateRole && column == ColumnName) {
        // Tested before the comparison, since a message with nothing to take has 0 ticked of 0 and
        // would otherwise show as checked.
        if (m_ticked[m] == 0)
            return Qt::Unchecked;
        return m_ticked[m] == takeable ? Qt::Checked : Qt::PartiallyChecked;
    }
    // Tool tips repeat the cell's text, which helps where a column is too narrow for it.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    switch (column) {
    case ColumnName:
        return QString::fromStdString(message.Name);
    case ColumnNode:
        return QString::fromStdString(message.Transmitter);
    case ColumnId:
        return IdText(message);
    case ColumnCycle: {
        const std::int32_t cycle = DbcCycleTime(message);
        return cycle > 0 ? QStringLiteral("%1 ms").arg(cycle) : QString();
    }
    case ColumnReason:
        // The wrong kind of identifier concerns the whole message, so it is told in place of a
        // count of refused signals.
        if (m_judgement.OtherIdKind[m])
            return QString::fromStdString(CanIdKindRefusal(m_judgement.TemplateExtended));
        // Told on the message's own row too, for a message shown folded.
        return m_judgement.Refused[m] > 0
                   ? CountedText(m_judgement.Refused[m], QStringLiteral("signal")) + QStringLiteral(" cannot be taken")
                   : QString();
    case ColumnWarning:
        return m_judgement.Coarser[m] > 0 ? CountedText(m_judgement.Coarser[m], QStringLiteral("signal"))
                                                + QStringLiteral(" into a coarser channel")
                                          : QString();
    default:
        return QVariant();
    }
}

QVariant CanDatabaseChoiceModel::SignalData(std::size_t m, std::size_t s, int column, int role) const
{
    const DbcMessage& message = m_database.Messages[m];
    const DbcSignal& signal = message.Signals[s];
    const std::uint8_t state = m_judgement.State(m, s);
    if (role == Qt::CheckStateRole && column == ColumnName)
        return (state & kTicked) != 0 ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    if (column == ColumnName)
        return SignalText(signal);
    const bool refused = (state & CanDatabaseJudgement::kRefused) != 0;
    const bool coarser = (state & CanDatabaseJudgement::kCoarser) != 0;
    // This reason comes from the judgement because FitCanSignal is given the message, the signal
    // and the pool, but not the template's kind of identifier.
    if (column == ColumnReason && refused && m_judgement.OtherIdKind[m])
        return QString::fromStdString(CanIdKindRefusal(m_judgement.TemplateExtended));
    if ((column == ColumnReason && refused) || (column == ColumnWarning && coarser)) {
        // Worked out again for the rows shown only: what the judgement found.
        const CanSignalFit fit = FitCanSignal(message, signal, m_pool);
        return QString::fromStdString(refused ? fit.Refusal : fit.Warning);
    }
    return QString();
}

// Only the check mark in the name column can be edited. Any value but Unchecked counts as a tick,
// PartiallyChecked included.
bool CanDatabaseChoiceModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != ColumnName)
        return false;
    const bool ticked = value.toInt() != Qt::Unchecked;
    if (index.internalId() == 0) {
        Tick(static_cast<std::size_t>(index.row()), -1, ticked);
        return true;
    }
    const std::size_t m = index.internalId() - 1;
    // Tick would pass over a refused signal silently; returning false tells the view that nothing
    // was set.
    if ((m_judgement.State(m, static_cast<std::size_t>(index.row())) & CanDatabaseJudgement::kRefused) != 0)
        return false;
    Tick(m, index.row(), ticked);
    return true;
}

Qt::ItemFlags CanDatabaseChoiceModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags plain = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.internalId() == 0) {
        const std::size_t m = static_cast<std::size_t>(index.row());
        // A message with no signals, or with all of them refused, gets no check box but stays
        // enabled, so its row can still be selected.
        const bool takeable = m_judgement.Refused[m] < m_database.Messages[m].Signals.size();
        return index.column() == ColumnName && takeable ? plain | Qt::ItemIsUserCheckable : plain;
    }
    // What cannot be taken is shown greyed and cannot be ticked.
    if ((m_judgement.State(index.internalId() - 1, static_cast<std::size_t>(index.row()))
         & CanDatabaseJudgement::kRefused)
        != 0)
        return Qt::NoItemFlags;
    return index.column() == ColumnName ? plain | Qt::ItemIsUserCheckable : plain;
}

QVariant CanDatabaseChoiceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    // The titles are indexed by column number, so they must stay in the order of the columns, and
    // a new column needs a title here.
    static const char* const kTitles[] = {"Message / Signal", "Node", "ID", "Cycle Time", "Not imported because",
                                          "Imported with"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(kTitles[section]) : QVariant();
}
