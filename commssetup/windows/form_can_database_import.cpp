#include "commssetup/windows/form_can_database_import.h"

#include "app/channels/dialog_buttons.h"
#include "commssetup/windows/can_database_choice_model.h"
#include "commssetup/windows/field_exit.h"
#include "foundation/form_placement.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr std::size_t kUnfoldedSignals = 200;

} // namespace

TFormCanDatabaseImport::TFormCanDatabaseImport(QWidget* owner, const DbcDatabase& database, const CanChannelPool& pool,
                                               CanDatabaseJudgement judgement, const QString& fileName)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TFormCanDatabaseImport"));
    setWindowTitle(QStringLiteral("Import CAN Database"));
    LabelFile = new QLabel(fileName, this);
    LabelFile->setObjectName(QStringLiteral("LabelFile"));
    m_model = new CanDatabaseChoiceModel(database, pool, std::move(judgement), this);
    TreeSignals = new QTreeView(this);
    TreeSignals->setObjectName(QStringLiteral("TreeSignals"));
    // Rows of one height: the view then lays out only the rows in sight.
    TreeSignals->setUniformRowHeights(true);
    TreeSignals->setModel(m_model);
    // A database of a few screens is shown unfolded, every signal and reason in sight.
    if (m_model->SignalCount() <= kUnfoldedSignals)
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

CanDatabaseChoice TFormCanDatabaseImport::Chosen() const { return m_model->Chosen(); }

void TFormCanDatabaseImport::Tick(int message, int signal, bool ticked)
{
    if (message >= 0)
        m_model->Tick(static_cast<std::size_t>(message), signal, ticked);
}

void TFormCanDatabaseImport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}
