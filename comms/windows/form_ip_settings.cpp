/*
 * Edits the name and serial number of one IP connection. The constructor clones the record and
 * fills the two edits from the clone; Search can replace the serial text with that of a discovered
 * device. What is typed stays in the edits until OK, when Validate checks both texts and
 * ButtonOKClick carries them through the clone into the record. Cancel leaves the record as it
 * was.
 */
#include "comms/windows/form_ip_settings.h"

#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "comms/connection_records.h"
#include "comms/windows/form_ip_discover.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"

#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

int ParseConnectionSerial(const QString& text)
{
    if (text.isEmpty())
        return -1;
    bool ok = false;
    const int value = text.toInt(&ok);
    // Zero passes here and is turned down by Validate. toInt gives 0 for text it cannot read, so
    // only ok tells "abc" from "0"; "70000" is read but lies past 16 bits and gives -1, as does
    // "-5".
    return ok && value >= 0 && value < 65536 ? value : -1;
}

TFormDeviceConnectionIPSettings::TFormDeviceConnectionIPSettings(QWidget* owner, CDeviceConnectionInfo& record)
    : QDialog(owner), m_record(record)
{
    setObjectName(QStringLiteral("FormDeviceConnectionIPSettings"));
    setWindowTitle(QStringLiteral("IP Connection"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* names = new QGroupBox(QStringLiteral("Connection Settings"), this);
    LabelConnectionName = new QLabel(QStringLiteral("Connection &Name :"), names);
    EditName = new QLineEdit(names);
    EditName->setObjectName(QStringLiteral("EditName"));
    LabelConnectionName->setBuddy(EditName);
    auto* nameLayout = new QHBoxLayout(names);
    nameLayout->addWidget(LabelConnectionName);
    nameLayout->addWidget(EditName, 1);

    auto* address = new QGroupBox(QStringLiteral("IP Address Details"), this);
    LabelSerialNumber = new QLabel(QStringLiteral("KVR") + QStringLiteral(" Serial &Number :"), address);
    EditSerialNum = new QLineEdit(address);
    EditSerialNum->setObjectName(QStringLiteral("EditSerialNum"));
    LabelSerialNumber->setBuddy(EditSerialNum);
    ButtonSearch = new QPushButton(QStringLiteral("Sea&rch..."), address);
    ButtonSearch->setObjectName(QStringLiteral("ButtonSearch"));
    auto* addressLayout = new QHBoxLayout(address);
    addressLayout->addWidget(LabelSerialNumber);
    addressLayout->addWidget(EditSerialNum, 1);
    addressLayout->addWidget(ButtonSearch);

    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    // Enter in an edit then acts as OK.
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonHelp = new QPushButton(QStringLiteral("Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(names);
    layout->addWidget(address);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    // OK goes through ButtonOKClick and not straight to accept, so that a refused entry keeps the
    // form open.
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ApplicationHelpContext(kHelpContext); });
    connect(ButtonSearch, &QPushButton::clicked, this, [this] { ButtonSearchClick(); });

    std::unique_ptr<CDeviceConnectionInfo> copy = record.Clone();
    // The cast comes before release: a clone of another type stays with copy and is freed with it,
    // m_copy stays null, the edits stay empty and OK does nothing.
    if (auto* ip = dynamic_cast<CIPDeviceConnectionInfo*>(copy.get())) {
        copy.release();
        m_copy.reset(ip);
    }
    if (m_copy) {
        EditName->setText(AnsiToUnicode(m_copy->GetName()));
        EditSerialNum->setText(QString::number(m_copy->GetSerialNumber()));
    }
}

// Defined here because the header only declares CIPDeviceConnectionInfo, and unique_ptr needs the
// whole type to delete m_copy.
TFormDeviceConnectionIPSettings::~TFormDeviceConnectionIPSettings() = default;

void TFormDeviceConnectionIPSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}

void TFormDeviceConnectionIPSettings::ButtonSearchClick()
{
    // The serial chosen goes only into the edit, so OK still checks it like a typed one.
    TFormDeviceConnectionIPDiscover discover(this, true);
    if (ExecDialog(discover) == QDialog::Accepted)
        EditSerialNum->setText(QString::number(discover.GetSelectedSerial()));
}

bool TFormDeviceConnectionIPSettings::Validate()
{
    if (EditName->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("You must enter a name for this connection"), QStringLiteral("Invalid Name"),
                       MB_OK | MB_ICONWARNING);
        return false;
    }
    // Turns down both -1 for unreadable text and 0, which the parser lets through.
    if (ParseConnectionSerial(EditSerialNum->text()) <= 0) {
        ShowMessageBox(QStringLiteral("You must enter a valid serial number"), QStringLiteral("Invalid Serial"),
                       MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

void TFormDeviceConnectionIPSettings::ButtonOKClick()
{
    if (!m_copy || !Validate())
        return;
    m_copy->SetName(UnicodeToAnsi(EditName->text()));
    // Validate has just read the same text as 1 to 65535, so the cast loses nothing.
    m_copy->SetSerialNumber(static_cast<std::uint16_t>(ParseConnectionSerial(EditSerialNum->text())));
    if (auto* target = dynamic_cast<CIPDeviceConnectionInfo*>(&m_record))
        target->Assign(*m_copy);
    // With the copy gone, a further call returns at the first check and cannot assign twice.
    m_copy.reset();
    accept();
}
