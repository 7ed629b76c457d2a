#include "commssetup/windows/form_can_database_import.h"

#include "app/channels/dialog_buttons.h"
#include "comms/dbc_reader.h"
#include "commssetup/windows/counted_text.h"
#include "commssetup/windows/field_exit.h"
#include "foundation/form_placement.h"
#include "platform/ansi_text.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kMessageRole = Qt::UserRole;
constexpr int kSignalRole = Qt::UserRole + 1;
constexpr int kReasonColumn = 4;
constexpr std::size_t kUnfoldedSignals = 200;

QString IdText(const DbcMessage& message)
{
    const bool extended = IsDbcExtended(message);
    return QStringLiteral("%1").arg(DbcRawId(message), extended ? 8 : 3, 16, QLatin1Char('0')).toUpper()
           + (extended ? QStringLiteral(" (extended)") : QString());
}

QString SignalText(const DbcSignal& signal)
{
    QString text = QString::fromStdString(signal.Name) + QStringLiteral("  %1|%2@%3%4").arg(signal.StartBit).arg(signal.Length)
                       .arg(signal.ByteOrder).arg(signal.Signed ? QLatin1Char('-') : QLatin1Char('+'));
    if (!signal.Unit.empty())
        text += QStringLiteral(" [") + QString::fromStdString(signal.Unit) + QLatin1Char(']');
    return text;
}

} // namespace

TFormCanDatabaseImport::TFormCanDatabaseImport(QWidget* owner, const DbcDatabase& database, const QString& fileName)
    : QDialog(owner), m_database(database)
{
    setObjectName(QStringLiteral("TFormCanDatabaseImport"));
    setWindowTitle(QStringLiteral("Import CAN Database"));
    LabelFile = new QLabel(fileName, this);
    LabelFile->setObjectName(QStringLiteral("LabelFile"));
    TreeSignals = new QTreeWidget(this);
    TreeSignals->setObjectName(QStringLiteral("TreeSignals"));
    TreeSignals->setHeaderLabels({QStringLiteral("Message / Signal"), QStringLiteral("Node"), QStringLiteral("ID"),
                                  QStringLiteral("Cycle Time"), QStringLiteral("Not imported because")});
    std::size_t signalCount = 0;
    for (std::size_t m = 0; m < database.Messages.size(); ++m) {
        const DbcMessage& message = database.Messages[m];
        const std::int32_t cycle = DbcCycleTime(message);
        auto* item = new QTreeWidgetItem(TreeSignals, {QString::fromStdString(message.Name),
                                                       QString::fromStdString(message.Transmitter),
                                                       IdText(message),
                                                       cycle > 0 ? QStringLiteral("%1 ms").arg(cycle) : QString()});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        item->setData(0, kMessageRole, static_cast<qulonglong>(m));
        bool anyTaken = false;
        int refused = 0;
        for (std::size_t s = 0; s < message.Signals.size(); ++s) {
            const std::string refusal = CanSignalRefusal(message, message.Signals[s]);
            auto* child = new QTreeWidgetItem(item, {SignalText(message.Signals[s])});
            child->setData(0, kMessageRole, static_cast<qulonglong>(m));
            child->setData(0, kSignalRole, static_cast<qulonglong>(s));
            if (refusal.empty()) {
                child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
                child->setCheckState(0, Qt::Checked);
                anyTaken = true;
            } else {
                // Shown with its reason, and cannot be ticked.
                child->setFlags((child->flags() & ~Qt::ItemIsUserCheckable) & ~Qt::ItemIsEnabled);
                child->setCheckState(0, Qt::Unchecked);
                child->setText(kReasonColumn, QString::fromStdString(refusal));
                child->setToolTip(kReasonColumn, QString::fromStdString(refusal));
                ++refused;
            }
        }
        // Told on the message's own row too, for a message shown folded.
        if (refused > 0)
            item->setText(kReasonColumn,
                          CountedText(refused, QStringLiteral("signal")) + QStringLiteral(" cannot be taken"));
        signalCount += message.Signals.size();
        if (!anyTaken)
            item->setCheckState(0, Qt::Unchecked);
    }
    // A database of a few screens is shown unfolded, every signal and reason in sight.
    if (signalCount <= kUnfoldedSignals)
        TreeSignals->expandAll();
    TreeSignals->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    TreeSignals->setMinimumSize(560, 360);

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    MarkCancelButton(ButtonCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelFile);
    layout->addWidget(TreeSignals);
    layout->addLayout(buttons);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::set<CanDatabaseSignalRef> TFormCanDatabaseImport::Chosen() const
{
    std::set<CanDatabaseSignalRef> chosen;
    for (int m = 0; m < TreeSignals->topLevelItemCount(); ++m) {
        const QTreeWidgetItem* message = TreeSignals->topLevelItem(m);
        for (int s = 0; s < message->childCount(); ++s) {
            const QTreeWidgetItem* signal = message->child(s);
            if (signal->checkState(0) == Qt::Checked && (signal->flags() & Qt::ItemIsUserCheckable) != 0) {
                chosen.insert(
                    {signal->data(0, kMessageRole).toULongLong(), signal->data(0, kSignalRole).toULongLong()});
            }
        }
    }
    return chosen;
}

void TFormCanDatabaseImport::Tick(int message, int signal, bool ticked)
{
    QTreeWidgetItem* item = TreeSignals->topLevelItem(message);
    if (item == nullptr)
        return;
    const Qt::CheckState state = ticked ? Qt::Checked : Qt::Unchecked;
    if (signal < 0)
        item->setCheckState(0, state);
    else if (QTreeWidgetItem* child = item->child(signal))
        child->setCheckState(0, state);
}

void TFormCanDatabaseImport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}
