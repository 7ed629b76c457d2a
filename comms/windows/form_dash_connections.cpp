#include "comms/windows/form_dash_connections.h"

#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "comms/connection_manager.h"
#include "comms/connection_records.h"
#include "comms/windows/dash_connection_dialogs.h"
#include "comms/windows/form_ip_settings.h"
#include "device/kvr/dev_wft.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMaxConnectionTypes = 4;

// The mark of the active connection: a green disc with a white tick.
QPixmap ActiveConnectionImage()
{
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 150, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 14, 14);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(4, 8, 7, 11);
    painter.drawLine(7, 11, 12, 5);
    return image;
}

} // namespace

TFormDashConnections::TFormDashConnections(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDashConnections"));
    setWindowTitle(QStringLiteral("Connection Settings"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    GroupBox1 = new QGroupBox(QStringLiteral("Available Connections"), this);
    ListViewConnections = new QTreeWidget(GroupBox1);
    ListViewConnections->setObjectName(QStringLiteral("ListViewConnections"));
    ListViewConnections->setAccessibleName(QStringLiteral("Available Connections"));
    ListViewConnections->setColumnCount(2);
    ListViewConnections->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Details")});
    ListViewConnections->setRootIsDecorated(false);
    ListViewConnections->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewConnections->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewConnections->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewConnections->header()->resizeSection(0, 210);
    ListViewConnections->header()->setStretchLastSection(true);
    ListViewConnections->setMinimumSize(420, 160);
    ButtonAddConnection = new QPushButton(QStringLiteral("&Add"), GroupBox1);
    ButtonChangeConnection = new QPushButton(QStringLiteral("&Change"), GroupBox1);
    ButtonRemoveConnection = new QPushButton(QStringLiteral("&Remove"), GroupBox1);
    ButtonMakeActive = new QPushButton(QStringLiteral("&Make Active"), GroupBox1);
    auto* side = new QVBoxLayout;
    for (QPushButton* button : {ButtonAddConnection, ButtonChangeConnection, ButtonRemoveConnection, ButtonMakeActive})
        side->addWidget(button);
    side->addStretch(1);
    auto* group = new QHBoxLayout(GroupBox1);
    group->addWidget(ListViewConnections, 1);
    group->addLayout(side);

    Image1 = new QLabel(this);
    Image1->setPixmap(ActiveConnectionImage());
    Label1 = new QLabel(QStringLiteral("= Active Connection"), this);
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonHelp = new QPushButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Image1);
    bottom->addWidget(Label1);
    bottom->addStretch(1);
    bottom->addWidget(ButtonOk);
    bottom->addWidget(ButtonCancel);
    bottom->addWidget(ButtonHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(bottom);

    connect(ButtonAddConnection, &QPushButton::clicked, this, [this] { ButtonAddConnectionClick(); });
    connect(ButtonChangeConnection, &QPushButton::clicked, this, [this] { ButtonChangeConnectionClick(); });
    connect(ListViewConnections, &QTreeWidget::itemDoubleClicked, this, [this] { ButtonChangeConnectionClick(); });
    connect(ButtonRemoveConnection, &QPushButton::clicked, this, [this] { ButtonRemoveConnectionClick(); });
    connect(ButtonMakeActive, &QPushButton::clicked, this, [this] { ButtonMakeActiveClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ApplicationHelpContext(kHelpContext); });

    // Copies of the process-wide list; the active one is its current record.
    const CDeviceConnectionMgr& connections = GetDeviceConnectionMgr();
    for (int i = 0; i < connections.GetCount(); ++i)
        m_working.push_back(connections.GetConnection(i)->Clone());
    const int current = connections.GetCurrentIndex();
    m_active = current >= 0 && current < GetWorkingCount() ? GetWorking(current) : nullptr;
    FillList();
    if (m_active)
        SelectRow(current);
    ListViewConnections->setFocus();
}

TFormDashConnections::~TFormDashConnections() = default;

void TFormDashConnections::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}

void TFormDashConnections::FillList()
{
    const int selected = SelectedIndex();
    ListViewConnections->clear();
    for (const auto& record : m_working) {
        auto* row = new QTreeWidgetItem(ListViewConnections);
        row->setText(0, AnsiToUnicode(record->GetName()));
        row->setText(1, AnsiToUnicode(record->GetDescription()));
    }
    RedrawRows();
    if (selected >= 0 && GetWorkingCount() > 0)
        SelectRow(std::min(selected, GetWorkingCount() - 1));
}

void TFormDashConnections::RedrawRows()
{
    static const QIcon active(ActiveConnectionImage());
    for (int i = 0; i < GetWorkingCount(); ++i) {
        QTreeWidgetItem* row = ListViewConnections->topLevelItem(i);
        row->setText(0, AnsiToUnicode(GetWorking(i)->GetName()));
        row->setText(1, AnsiToUnicode(GetWorking(i)->GetDescription()));
        row->setIcon(0, GetWorking(i) == m_active ? active : QIcon());
    }
}

void TFormDashConnections::SelectRow(int index)
{
    if (QTreeWidgetItem* row = ListViewConnections->topLevelItem(index)) {
        ListViewConnections->setCurrentItem(row);
        row->setSelected(true);
    }
}

int TFormDashConnections::SelectedIndex() const
{
    const QList<QTreeWidgetItem*> rows = ListViewConnections->selectedItems();
    return rows.isEmpty() ? -1 : ListViewConnections->indexOfTopLevelItem(rows.front());
}

CDeviceConnectionInfo* TFormDashConnections::SelectedRecord() const
{
    const int index = SelectedIndex();
    return index >= 0 && index < GetWorkingCount() ? GetWorking(index) : nullptr;
}

void TFormDashConnections::AddRecord(std::unique_ptr<CDeviceConnectionInfo> record)
{
    m_active = record.get();
    m_working.push_back(std::move(record));
    new QTreeWidgetItem(ListViewConnections);
    RedrawRows();
    SelectRow(GetWorkingCount() - 1);
}

void TFormDashConnections::ButtonAddConnectionClick()
{
    const std::vector<eCONNECTION_TYPES>& allowed = Dev_WFT::GetConnectionTypes();
    const bool haveDefaultCan = std::any_of(m_working.begin(), m_working.end(), [](const auto& record) {
        return record->GetType() == CONNECTION_TYPE_CAN;
    });
    std::vector<int> offered;
    for (std::size_t i = 0; i < allowed.size() && i < kMaxConnectionTypes; ++i) {
        const eCONNECTION_TYPES type = allowed[i];
        if (type == CONNECTION_TYPE_USB || type == CONNECTION_TYPE_SERIAL)
            continue;
        if (type == CONNECTION_TYPE_CAN && haveDefaultCan)
            continue;
        offered.push_back(type);
    }
    if (offered.empty()) {
        ShowMessageBox(QStringLiteral("No allowed Connection Types found. Please contact Quarn for assistance."),
                       QStringLiteral("No Connection Types"), MB_OK | MB_ICONERROR);
        return;
    }
    int type = offered.front();
    if (offered.size() > 1) {
        TFormDashConnectionType choice(this, offered);
        choice.SetType(CONNECTION_TYPE_IP);
        if (ExecDialog(choice) != QDialog::Accepted)
            return;
        type = choice.GetType();
    }
    if (type == CONNECTION_TYPE_CAN) {
        const std::string name = GetConnectionTypeName(CONNECTION_TYPE_CAN);
        AddRecord(std::make_unique<CCANDeviceConnectionInfo>(true, &name));
    } else if (type == CONNECTION_TYPE_IP) {
        auto record = std::make_unique<CIPDeviceConnectionInfo>();
        TFormDeviceConnectionIPSettings settings(this, *record);
        settings.setWindowTitle(QStringLiteral("New ") + AnsiToUnicode(record->GetName()));
        if (ExecDialog(settings) == QDialog::Accepted)
            AddRecord(std::move(record));
    }
}

void TFormDashConnections::ButtonChangeConnectionClick()
{
    CDeviceConnectionInfo* record = SelectedRecord();
    if (record == nullptr)
        return;
    const int index = SelectedIndex();
    int result = QDialog::Rejected;
    if (record->GetType() == CONNECTION_TYPE_IP) {
        TFormDeviceConnectionIPSettings settings(this, *record);
        result = ExecDialog(settings);
    } else if (record->GetType() == CONNECTION_TYPE_CAN) {
        TFormDashConnectionCANSettings settings(*record, this);
        settings.setWindowTitle(QStringLiteral("Primary CAN Connection Settings"));
        result = ExecDialog(settings);
    }
    if (result == QDialog::Accepted) {
        RedrawRows();
        SelectRow(index);
    }
}

void TFormDashConnections::ButtonRemoveConnectionClick()
{
    const int index = SelectedIndex();
    if (index < 0 || index >= GetWorkingCount())
        return;
    CDeviceConnectionInfo* record = GetWorking(index);
    const QString text = QStringLiteral("Are you sure you want to remove %1 ?").arg(AnsiToUnicode(record->GetName()));
    if (ShowMessageBox(text, windowTitle(), MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) != IDYES)
        return;
    if (record == m_active)
        m_active = nullptr;
    m_working.erase(m_working.begin() + index);
    FillList();
}

void TFormDashConnections::ButtonMakeActiveClick()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    m_active = GetWorking(index);
    RedrawRows();
    SelectRow(index);
}

void TFormDashConnections::ButtonOkClick()
{
    CDeviceConnectionMgr taken;
    for (auto& record : m_working)
        taken.Add(std::move(record));
    m_working.clear();
    CDeviceConnectionMgr& connections = GetDeviceConnectionMgr();
    connections.Assign(taken);
    if (m_active)
        connections.SetCurrentConnection(m_active);
    m_active = nullptr;
    connections.Save();
    accept();
}
