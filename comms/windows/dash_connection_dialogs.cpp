#include "comms/windows/dash_connection_dialogs.h"

#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "comms/connection_records.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMaxOfferedTypes = 4;

QHBoxLayout* ButtonRow(QPushButton* ok, QPushButton* cancel, QPushButton* help)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    return row;
}

} // namespace

TFormDashConnectionType::TFormDashConnectionType(QWidget* owner, const std::vector<int>& types)
    : QDialog(owner),
      m_types(types.begin(), types.begin() + std::min<std::size_t>(types.size(), kMaxOfferedTypes))
{
    setObjectName(QStringLiteral("FormDashConnectionType"));
    setWindowTitle(QStringLiteral("New Connection"));
    GroupBox1 = new QGroupBox(QStringLiteral("Select a type for the new connection"), this);
    Label1 = new QLabel(QStringLiteral("&Available types :"), GroupBox1);
    ListBoxConnectionTypes = new QListWidget(GroupBox1);
    ListBoxConnectionTypes->setObjectName(QStringLiteral("ListBoxConnectionTypes"));
    Label1->setBuddy(ListBoxConnectionTypes);
    auto* group = new QVBoxLayout(GroupBox1);
    group->addWidget(Label1);
    group->addWidget(ListBoxConnectionTypes);
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonHelp = new QPushButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(ButtonRow(ButtonOk, ButtonCancel, ButtonHelp));
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ListBoxConnectionTypes, &QListWidget::itemDoubleClicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ApplicationHelpContext(kHelpContext); });
}

void TFormDashConnectionType::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ListBoxConnectionTypes->clear();
    int selected = 0;
    for (std::size_t i = 0; i < m_types.size(); ++i) {
        auto* entry = new QListWidgetItem(AnsiToUnicode(GetConnectionTypeName(m_types[i])), ListBoxConnectionTypes);
        entry->setData(Qt::UserRole, m_types[i]);
        if (m_types[i] == m_type)
            selected = static_cast<int>(i);
    }
    if (ListBoxConnectionTypes->count() > 0)
        ListBoxConnectionTypes->setCurrentRow(selected);
    CenterFormOnOwner(this);
}

void TFormDashConnectionType::ButtonOkClick()
{
    const QList<QListWidgetItem*> selected = ListBoxConnectionTypes->selectedItems();
    if (selected.isEmpty()) {
        ShowMessageBox(QStringLiteral("You must select a connection type."), windowTitle(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    m_type = selected.front()->data(Qt::UserRole).toInt();
    accept();
}

TFormDashConnectionCANSettings::TFormDashConnectionCANSettings(CDeviceConnectionInfo& record, QWidget* owner)
    : QDialog(owner), m_record(record)
{
    setObjectName(QStringLiteral("FormDashConnectionCANSettings"));
    setWindowTitle(QStringLiteral("CAN Connection"));
    GroupBox1 = new QGroupBox(QStringLiteral("CAN Connection settings"), this);
    Label1 = new QLabel(QStringLiteral("Connection &Name :"), GroupBox1);
    EditName = new QLineEdit(AnsiToUnicode(record.GetName()), GroupBox1);
    EditName->setObjectName(QStringLiteral("EditName"));
    Label1->setBuddy(EditName);
    auto* group = new QHBoxLayout(GroupBox1);
    group->addWidget(Label1);
    group->addWidget(EditName, 1);
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonHelp = new QPushButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(ButtonRow(ButtonOk, ButtonCancel, ButtonHelp));
    setMinimumWidth(340);
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ApplicationHelpContext(kHelpContext); });
}

void TFormDashConnectionCANSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}

void TFormDashConnectionCANSettings::ButtonOkClick()
{
    if (EditName->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("You must enter a name for this connection."), windowTitle(),
                       MB_OK | MB_ICONINFORMATION);
        EditName->setFocus();
        return;
    }
    m_record.SetName(UnicodeToAnsi(EditName->text()));
    accept();
}
