/*
 * Edits the base CAN identifiers of six buses as hexadecimal text, one field per bus. The fields
 * are the working state: the constructor fills them from the slave list, leaving a field tidies
 * its text and refreshes the range beside it, and OK validates them all before writing any back.
 * No number is kept between these steps; each one parses the text again.
 */
#include "connections/logger_props.h"

#include "app/help/html_help.h"
#include "device/slave_devices_mgr.h"
#include "foundation/form_placement.h"
#include "foundation/vclfunc.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Both limits are multiples of 32, so clearing the low five bits of a value within them cannot
// take it out of range. The highest block, 0x7E0 to 0x7FF, ends at the largest 11-bit CAN
// identifier.
constexpr std::uint32_t kLowestBase = 0x20;
constexpr std::uint32_t kHighestBase = 0x7E0;
constexpr std::uint32_t kBlockMask = 0x1F;

// Pads to three digits but does not shorten: 0x20 gives 020, while 0x1000 would give 1000.
QString Hex3(std::uint32_t value)
{
    return QString::number(value, 16).toUpper().rightJustified(3, QLatin1Char('0'));
}

// An empty text reads as 0; false for text that is not hexadecimal.
bool ReadHex(const QString& text, std::uint32_t& value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    // On failure toUInt returns 0, so value is set even when the result is false.
    value = trimmed.toUInt(&ok, 16);
    return ok;
}

// Indexed by bus number. The ampersand makes the digit an Alt shortcut, which reaches the field
// through its buddy label.
const char* const kBusLabels[TFormKVRProps::kBusCount] = {
    "CAN Bus &0 base ID :",
    "CAN Bus &1 base ID :",
    "CAN Bus &2 (Expansion) base ID :",
    "CAN Bus &3 (Expansion) base ID :",
    "CAN Bus &4 (Expansion) base ID :",
    "CAN Bus &5 (Expansion) base ID :",
};

} // namespace

TFormKVRProps::TFormKVRProps(QWidget* owner, ISlaveDevicesMgr* slaves) : QDialog(owner), m_slaves(slaves)
{
    setObjectName(QStringLiteral("FormKVRProps"));
    setWindowTitle(QStringLiteral("KVR Properties"));

    auto* group = new QGroupBox(QStringLiteral("Base CAN addresses for devices"), this);
    auto* grid = new QGridLayout(group);
    for (int bus = 0; bus < kBusCount; ++bus) {
        auto* label = new QLabel(QString::fromLatin1(kBusLabels[bus]), group);
        label->setObjectName(QStringLiteral("CanBus%1Label").arg(bus));
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QStringLiteral("EditBaseCANID%1").arg(bus));
        edit->setMaxLength(3);
        edit->setFixedWidth(48);
        edit->installEventFilter(this);
        label->setBuddy(edit);
        auto* hexLabel = new QLabel(QStringLiteral("(HEX)"), group);
        auto* inUse = new QLabel(QStringLiteral("Addresses in use :"), group);
        auto* addresses = new QLabel(group);
        addresses->setObjectName(QStringLiteral("LabelCAN%1Addrs").arg(bus));
        addresses->setMinimumWidth(110);
        grid->addWidget(label, bus, 0);
        grid->addWidget(edit, bus, 1);
        grid->addWidget(hexLabel, bus, 2);
        grid->addWidget(inUse, bus, 3);
        grid->addWidget(addresses, bus, 4);
        m_edits[static_cast<std::size_t>(bus)] = edit;
        m_addressLabels[static_cast<std::size_t>(bus)] = addresses;
        const std::int16_t base = slaves ? slaves->GetBusBaseId(static_cast<std::uint16_t>(bus)) : 0;
        // The base is a signed 16-bit number; the cast keeps a negative one from being
        // sign-extended to 32 bits.
        edit->setText(Hex3(static_cast<std::uint16_t>(base)));
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("ButtonHelp"));
    connect(ok, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ApplicationHelpContext(kHelpContext); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // Stored bases are aligned here but not limited to the valid range: without a slave list each
    // field starts as 000, with 0x000 to 0x01F beside it.
    for (int bus = 0; bus < kBusCount; ++bus) {
        AlignText(bus);
        ShowAddresses(bus);
    }
}

// Rounds down to the start of a block of 32: 12F becomes 120. Unreadable text becomes 000, so a
// caller that wants to keep it has to check first.
void TFormKVRProps::AlignText(int bus)
{
    QLineEdit* edit = BaseEdit(bus);
    std::uint32_t value = 0;
    if (!ReadHex(edit->text(), value))
        value = 0;
    edit->setText(Hex3(value & ~kBlockMask));
}

// Expects text that AlignText has already tidied, since it is shown unchanged as the lower end:
// 120 gives 0x120 to 0x13F.
void TFormKVRProps::ShowAddresses(int bus)
{
    std::uint32_t value = 0;
    ReadHex(BaseEdit(bus)->text(), value);
    AddressLabel(bus)->setText(QStringLiteral("0x") + BaseEdit(bus)->text() + QStringLiteral(" to 0x")
                               + Hex3(value + 31));
}

void TFormKVRProps::EditBaseCANIDExit(int bus)
{
    QLineEdit* edit = BaseEdit(bus);
    std::uint32_t value = 0;
    if (!ReadHex(edit->text(), value)) {
        AddressLabel(bus)->clear();
        return;
    }
    // Empty text reads as 0 and so becomes 020; 7FF is cut to 7E0; 13F is within the limits and is
    // only aligned, to 120.
    if (value < kLowestBase)
        edit->setText(Hex3(kLowestBase));
    else if (value > kHighestBase)
        edit->setText(Hex3(kHighestBase));
    AlignText(bus);
    ShowAddresses(bus);
}

void TFormKVRProps::ButtonOKClick()
{
    // All fields are checked before the first write, so one refused field leaves every stored base
    // as it was.
    for (int bus = 0; bus < kBusCount; ++bus) {
        if (!ValidateHexEdit(BaseEdit(bus), kLowestBase, kHighestBase, QStringLiteral("base address"), this, 3))
            return;
    }
    for (int bus = 0; bus < kBusCount; ++bus) {
        // Pressing Enter triggers OK without moving the focus, so the field being edited may not
        // have been aligned yet.
        AlignText(bus);
        std::uint32_t value = 0;
        ReadHex(BaseEdit(bus)->text(), value);
        if (m_slaves)
            m_slaves->SetBusBaseId(static_cast<std::uint16_t>(bus), static_cast<std::int16_t>(value & ~kBlockMask));
    }
    accept();
}

void TFormKVRProps::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Comes after the base handler, which positions the dialog itself.
    CenterFormOnOwner(this);
}

bool TFormKVRProps::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        for (int bus = 0; bus < kBusCount; ++bus) {
            if (watched == BaseEdit(bus))
                EditBaseCANIDExit(bus);
        }
    }
    // The event is passed on, so the field still does its own focus handling.
    return QDialog::eventFilter(watched, event);
}
