/*
 * Lets the user edit the offset, identifier and identifier mask of one record, with the offset in
 * decimal and the other two in hexadecimal. The constructor builds the window and fills the fields
 * from the record; leaving a field runs its check. OK runs the three checks again and only then
 * writes the record, so Cancel or a refused value leaves it as it was.
 */
#include "commssetup/windows/form_comms_message_id.h"

#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "commssetup/comms_setup_record.h"
#include "commssetup/windows/field_exit.h"
#include "foundation/form_placement.h"
#include "foundation/vclfunc.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Pads with zeros to four digits, so 0x1A shows as "001A"; a larger value would keep its extra
// digits.
QString Hex4(std::uint32_t value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// Text that is no hex number gives 0, and the cast keeps 16 bits. ButtonOkClick therefore calls
// this only after the checks have held both fields to 0xFFFF.
std::uint16_t HexValue(const QLineEdit* edit)
{
    return static_cast<std::uint16_t>(edit->text().toUInt(nullptr, 16));
}

} // namespace

TFormCommsMessageID::TFormCommsMessageID(QWidget* owner, COMMS_MESSAGE_ID* record) : QDialog(owner), m_record(record)
{
    setObjectName(QStringLiteral("TFormCommsMessageID"));
    setWindowTitle(QStringLiteral("Compound Message Identifier"));
    auto* group = new QGroupBox(this);
    auto* fields = new QFormLayout(group);
    const auto addField = [&](const QString& caption, const char* name) {
        auto* edit = new TStdEdit(group);
        edit->setObjectName(QString::fromLatin1(name));
        auto* label = new QLabel(caption, group);
        label->setBuddy(edit);
        fields->addRow(label, edit);
        return edit;
    };
    EditOffset = addField(QStringLiteral("&Offset :"), "EditOffset");
    EditID = addField(QStringLiteral("&Identifier :"), "EditID");
    EditIDMask = addField(QStringLiteral("Identifier &Mask :"), "EditIDMask");
    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    MarkCancelButton(ButtonCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    WatchFieldExit(EditOffset, [this] { CheckOffset(); });
    WatchFieldExit(EditID, [this] { CheckID(); });
    WatchFieldExit(EditIDMask, [this] { CheckIDMask(); });

    EditOffset->setText(QString::number(m_record->GetOffset()));
    EditID->setText(Hex4(m_record->GetIdentifier()));
    // A record that is not yet defined starts with a mask of all sixteen bits; OK stores it unless
    // the user changes it.
    EditIDMask->setText(m_record->IsDefined() ? Hex4(m_record->GetIdentifierMask()) : QStringLiteral("FFFF"));
}

bool TFormCommsMessageID::CheckOffset()
{
    return ValidateIntegerEdit(EditOffset, 0, 65535, QStringLiteral("offset"), this, true);
}

bool TFormCommsMessageID::CheckID()
{
    return ValidateHexEdit(EditID, 0, 0xFFFF, QStringLiteral("id"), this, 4);
}

bool TFormCommsMessageID::CheckIDMask()
{
    // The range starts at 1, so a zero mask is refused although CheckID accepts a zero identifier.
    return ValidateHexEdit(EditIDMask, 1, 0xFFFF, QStringLiteral("id mask"), this, 4);
}

void TFormCommsMessageID::ButtonOkClick()
{
    // Stops at the first field that fails, before anything is written, so the record cannot end up
    // half changed.
    if (!CheckOffset() || !CheckID() || !CheckIDMask())
        return;
    m_record->SetOffset(static_cast<std::uint16_t>(EditOffset->text().toUInt()));
    m_record->SetIdentifier(HexValue(EditID));
    m_record->SetIdentifierMask(HexValue(EditIDMask));
    accept();
}

void TFormCommsMessageID::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}
