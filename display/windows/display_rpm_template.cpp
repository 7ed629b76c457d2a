/*
 * Offers a list of fixed tick scales and copies the chosen one into the caller's bar graph record.
 * The copying is done by a click on a row; the buttons only end the dialog. The record must
 * therefore outlive the dialog.
 */
#include "display/windows/display_rpm_template.h"

#include "app/channels/dialog_buttons.h"
#include "display/display_records.h"
#include "display/rpm_templates.h"
#include "foundation/form_placement.h"
#include "platform/exception.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QShowEvent>
#include <QVBoxLayout>

TFormDisplayRPMTemplate::TFormDisplayRPMTemplate(std::uint8_t* record, QWidget* owner, const DisplayUnits& units)
    : QDialog(owner), m_record(record), m_units(units)
{
    setObjectName(QStringLiteral("TFormDisplayRPMTemplate"));
    setWindowTitle(QStringLiteral("Select Tick Points"));
    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    // Rows are added in table order, because ListBoxClick uses the row number as the index into
    // RPM_TEMPLATES.
    for (const RpmTemplate& scale : RPM_TEMPLATES)
        ListBox->addItem(QString::fromLatin1(scale.Text));
    // Asks for room for every row, plus 8 pixels to spare.
    ListBox->setMinimumHeight(ListBox->sizeHintForRow(0) * static_cast<int>(RPM_TEMPLATES.size()) + 8);
    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox, 1);
    layout->addLayout(buttons);
    connect(ListBox, &QListWidget::itemClicked, this, [this] { ListBoxClick(); });
    connect(ListBox, &QListWidget::itemDoubleClicked, this, [this] {
        ListBoxClick();
        accept();
    });
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormDisplayRPMTemplate::ListBoxClick()
{
    using namespace display_records;
    const int row = ListBox->currentRow();
    // The current row is -1 when nothing is selected.
    if (row < 0 || row >= static_cast<int>(RPM_TEMPLATES.size()))
        return;
    const RpmTemplate& scale = RPM_TEMPLATES[static_cast<std::size_t>(row)];
    const CDisplayBytes record(m_record, kBarGraphSize);
    // Numbers and values are two separate runs of 2-byte words, so tick 3 lies 6 bytes into each.
    // The number is written before the value is converted, and stays written if that conversion
    // throws.
    for (int i = 0; i < kTickCount; ++i) {
        record.SetInt16(kTickNumbers + 2 * i, scale.Numbers[static_cast<std::size_t>(i)]);
        try {
            record.SetInt16(kTickValues + 2 * i, m_units.TextToRaw16(scale.Values[static_cast<std::size_t>(i)]));
        } catch (const Exception&) {
            // A scale beyond the channel's range keeps that tick's value.
        }
    }
}

void TFormDisplayRPMTemplate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window, and must not move a dialog the user has placed.
    if (!event->spontaneous())
        CenterFormOnOwner(this);
}
