#include "firmware/form_kvr_serial_number.h"

#include "comms/comms_messages.h"
#include "comms/connection_manager.h"
#include "comms/connection_records.h"
#include "comms/dash_comms.h"
#include "comms/dash_comms_exception_handler.h"
#include "comms/device_discovery.h"
#include "device/kvr/dev_wft.h"
#include "firmware/device_type_names.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/string_utils.h"
#include "platform/ansi_text.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstdio>
#include <string>

namespace {

constexpr int kClientWidth = 550;
constexpr int kClientHeight = 296;
constexpr int kPanelHeight = 41;
constexpr eHALT_REASON kDisabledHaltReason = static_cast<eHALT_REASON>(7);

QLabel* Caption(const char* text, QWidget* parent, int x, int y)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setGeometry(x, y, 110, 16);
    return label;
}

QLabel* Value(const char* name, QWidget* parent, int x, int y, int width)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(x, y, width, 16);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QString Ansi(const std::string& text)
{
    return AnsiToUnicode(text);
}

} // namespace

TFormKVRSerialNumber::TFormKVRSerialNumber(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FormKVRSerialNumber"));
    setWindowTitle(QStringLiteral("Device Information"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont designFont(QStringLiteral("Tahoma"));
    designFont.setPixelSize(11);
    setFont(designFont);
    setFixedSize(kClientWidth, kClientHeight);

    const QString device = QString::fromLatin1(kProductDeviceName);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(6, 6, kClientWidth - 12, kClientHeight - kPanelHeight - 6);

    TabSheetKVR = new QWidget;
    TabSheetKVR->setObjectName(QStringLiteral("TabSheetKVR"));
    GroupBoxKVR = new QGroupBox(device + QStringLiteral(" Details"), TabSheetKVR);
    GroupBoxKVR->setObjectName(QStringLiteral("GroupBoxKVR"));
    GroupBoxKVR->setGeometry(8, 6, 514, 180);
    Caption("Connection :", GroupBoxKVR, 14, 24);
    Caption("Serial Number :", GroupBoxKVR, 14, 46);
    Caption("Hardware Number :", GroupBoxKVR, 14, 68);
    LabelKVRConnection = Value("LabelKVRConnection", GroupBoxKVR, 130, 24, 370);
    LabelKVRSerial = Value("LabelKVRSerial", GroupBoxKVR, 130, 46, 370);
    LabelKVRHardwareNum = Value("LabelKVRHardwareNum", GroupBoxKVR, 130, 68, 370);
    StaticTextKVRCopyRight = new QLabel(GroupBoxKVR);
    StaticTextKVRCopyRight->setObjectName(QStringLiteral("StaticTextKVRCopyRight"));
    StaticTextKVRCopyRight->setGeometry(14, 94, 486, 30);
    StaticTextKVRCopyRight->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticTextKVRCopyRight->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ButtonRefreshKVR = new QPushButton(QStringLiteral("&Refresh"), TabSheetKVR);
    ButtonRefreshKVR->setObjectName(QStringLiteral("ButtonRefreshKVR"));
    ButtonRefreshKVR->setGeometry(447, 192, 75, 25);
    ButtonRefreshKVR->setAutoDefault(false);
    PageControl1->addTab(TabSheetKVR, device);

    TabSheetDevices = new QWidget;
    TabSheetDevices->setObjectName(QStringLiteral("TabSheetDevices"));
    auto* devicesBox = new QGroupBox(QStringLiteral("Peripheral Devices"), TabSheetDevices);
    devicesBox->setGeometry(8, 6, 514, 180);
    ListViewDevices = new QTreeWidget(devicesBox);
    ListViewDevices->setObjectName(QStringLiteral("ListViewDevices"));
    ListViewDevices->setGeometry(10, 20, 494, 150);
    ListViewDevices->setRootIsDecorated(false);
    ListViewDevices->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewDevices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewDevices->setHeaderLabels({QStringLiteral("Device"), QStringLiteral("Serial"), QStringLiteral("CAN Bus"),
                                      QStringLiteral("Address")});
    ListViewDevices->header()->setStretchLastSection(false);
    ListViewDevices->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListViewDevices->setColumnWidth(1, 80);
    ListViewDevices->setColumnWidth(2, 60);
    ListViewDevices->setColumnWidth(3, 100);
    PanelDeviceMessage = new QLabel(devicesBox);
    PanelDeviceMessage->setObjectName(QStringLiteral("PanelDeviceMessage"));
    PanelDeviceMessage->setAlignment(Qt::AlignCenter);
    PanelDeviceMessage->setFrameShape(QFrame::StyledPanel);
    ButtonRefreshDevices = new QPushButton(QStringLiteral("&Refresh"), TabSheetDevices);
    ButtonRefreshDevices->setObjectName(QStringLiteral("ButtonRefreshDevices"));
    ButtonRefreshDevices->setGeometry(447, 192, 75, 25);
    ButtonRefreshDevices->setAutoDefault(false);
    PageControl1->addTab(TabSheetDevices, QStringLiteral("Peripheral Devices"));

    ButtonClose = new QPushButton(QStringLiteral("Close"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setGeometry(kClientWidth - 87, kClientHeight - 33, 75, 25);
    ButtonClose->setDefault(true);

    // The panel stands where the list does until the list has rows.
    PanelDeviceMessage->setGeometry(ListViewDevices->geometry());
    ListViewDevices->hide();
    PanelDeviceMessage->setText(QStringLiteral("Device discovery pending..."));
    PanelDeviceMessage->show();
    PageControl1->setCurrentWidget(TabSheetKVR);

    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonRefreshKVR, &QPushButton::clicked, this, [this] { ButtonRefreshKVRClick(); });
    connect(ButtonRefreshDevices, &QPushButton::clicked, this, [this] { ButtonRefreshDevicesClick(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == TabSheetKVR)
            TabSheetKVRShow();
        else if (PageControl1->widget(index) == TabSheetDevices)
            TabSheetDevicesShow();
    });

    m_makeComms = [] { return std::make_unique<CDashComms>(kDashCommsInteractive, nullptr, std::set<eHALT_REASON>{}); };
}

TFormKVRSerialNumber::~TFormKVRSerialNumber() = default;

const char* TFormKVRSerialNumber::GetDeviceTypeName(unsigned char deviceType)
{
    return ::GetDeviceTypeName(deviceType);
}

void TFormKVRSerialNumber::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    CenterFormOnOwner(this);
    // The active page is shown with the dialog.
    if (PageControl1->currentWidget() == TabSheetKVR)
        TabSheetKVRShow();
    else
        TabSheetDevicesShow();
}

void TFormKVRSerialNumber::Post(int message)
{
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(message)));
}

bool TFormKVRSerialNumber::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(kReadDeviceDetailsMessage)) {
        ReadDeviceDetails();
        return true;
    }
    if (event->type() == static_cast<QEvent::Type>(kSearchPeripheralsMessage)) {
        SearchPeripheralDevices();
        return true;
    }
    return QDialog::event(event);
}

void TFormKVRSerialNumber::TabSheetKVRShow()
{
    Post(kReadDeviceDetailsMessage);
}

void TFormKVRSerialNumber::TabSheetDevicesShow()
{
    Post(kSearchPeripheralsMessage);
}

void TFormKVRSerialNumber::ButtonRefreshKVRClick()
{
    m_detailsRead = false;
    Post(kReadDeviceDetailsMessage);
}

void TFormKVRSerialNumber::ButtonRefreshDevicesClick()
{
    m_searched = false;
    Post(kSearchPeripheralsMessage);
}

void TFormKVRSerialNumber::ReadDeviceDetails()
{
    if (m_detailsRead)
        return;
    m_detailsRead = true;
    const std::string device = kProductDeviceName;
    CPWCommsExceptionHandler handler("Get " + device + " Serial", 4);
    std::unique_ptr<CDashComms> comms;
    bool read = false;
    for (;;) {
        try {
            if (!comms)
                comms = m_makeComms();
            comms->IgnoreConfigHaltReasons();
            comms->IgnoreHaltReason(kDisabledHaltReason);
            if (!comms->IsExpectedDeviceType())
                throw CCommsBadDeviceException();
            LabelKVRConnection->setText(Ansi(comms->GetDescription()));
            LabelKVRSerial->setText(Ansi(FormatString("%lu", static_cast<unsigned long>(comms->GetSerialNumber()))));
            LabelKVRHardwareNum->setText(Ansi(FormatString("0x%08X", static_cast<unsigned>(comms->GetDeviceId()))));
            // The identification text's line feeds are its lines.
            StaticTextKVRCopyRight->setText(Ansi(comms->GetCopyrightText()));
            StaticTextKVRCopyRight->resize(StaticTextKVRCopyRight->width(), 30);
            read = true;
            break;
        } catch (const CCommsException& e) {
            if (!handler.HandleForDevice(e, comms.get()))
                break;
        }
    }
    if (!read) {
        LabelKVRConnection->setText(QStringLiteral("Unable to connect to the ") + Ansi(device));
        LabelKVRSerial->clear();
        LabelKVRHardwareNum->clear();
        StaticTextKVRCopyRight->clear();
    }
}

void TFormKVRSerialNumber::SearchPeripheralDevices()
{
    if (m_searched)
        return;
    m_searched = true;
    ListViewDevices->hide();
    PanelDeviceMessage->setText(QStringLiteral("Searching for devices..."));
    PanelDeviceMessage->show();
    PanelDeviceMessage->repaint();
    ListViewDevices->clear();
    if (CanSearchPeripheralDevices()) {
        try {
            const CDeviceConnectionInfo* connection = GetDeviceConnectionMgr().GetCurrentConnection();
            bool useNetwork = false;
            const int type = connection ? connection->GetType() : -1;
            if (type == CONNECTION_TYPE_IP)
                useNetwork = dynamic_cast<const CIPDeviceConnectionInfo*>(connection) != nullptr;
            else if (type != CONNECTION_TYPE_CAN && type != CONNECTION_TYPE_USB)
                throw CCommsException(0, 1, "No connection type or invalid connection type is active.");
            CDeviceDiscoveryMessage* first = nullptr;
            const bool found = DiscoverDevices(GetPeripheralSearchId(), useNetwork, connection, &first, true);
            // Freed once, however the rows go.
            const DiscoveryChain chain(first);
            if (found) {
                for (const CDeviceDiscoveryMessage* record = chain.get(); record; record = record->GetNext()) {
                    auto* row = new QTreeWidgetItem(ListViewDevices);
                    row->setText(0, QString::fromLatin1(GetDeviceTypeName(record->GetDeviceType())));
                    row->setText(1, QString::number(record->GetSerialNumber()));
                    row->setText(2, QString::number(record->GetCanBus()));
                    row->setText(3, Ansi(FormatString("0x%03X,0x%03X v%i", record->GetRequestId(),
                                                      record->GetResponseId(), record->GetCommsVersion())));
                }
            }
        } catch (const CCommsException& e) {
            ShowCommsErrorMessage(e.Message(), QGuiApplication::applicationDisplayName(), MB_OK | MB_ICONERROR);
        }
    }
    if (ListViewDevices->topLevelItemCount() == 0) {
        PanelDeviceMessage->setText(QStringLiteral("No devices found."));
        PanelDeviceMessage->show();
    } else {
        PanelDeviceMessage->hide();
        ListViewDevices->show();
        ListViewDevices->repaint();
    }
}
