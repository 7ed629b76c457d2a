/*
 * Two fixed-size dialogs offer ways to set up the first venues or vehicles. BuildHeader gives both
 * the same icon, texts and group of radio buttons, and each constructor then puts its own OK,
 * Cancel and Help row below the group. OK turns the checked radio button into the number in Choice
 * and accepts, while Cancel rejects and leaves Choice at -1. Nothing is imported here: the answer
 * is only left in Choice and, for venues, in Region.
 */
#include "details/windows/details_import_dialogs.h"

#include "app/controls/std_controls.h"
#include "app/help/html_help.h"
#include "foundation/form_placement.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>

namespace {

// The button row hangs off this width: the left edges come to 151, 234 and 317, 83 apart, and the
// last button ends at 392, 8 short of the edge.
constexpr int kWidth = 400;

TStdButton* Button(QWidget* parent, const char* caption, const char* name, int x, int y)
{
    auto* button = new TStdButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, y, 75, 23);
    // Qt makes push buttons in a dialog auto-default, so Enter would press whichever has the
    // focus. With that off, Enter goes to OK, which each constructor makes the default.
    button->setAutoDefault(false);
    return button;
}

// The icon, the two lines and the options group; the options in display order.
QGroupBox* BuildHeader(QDialog& dialog, const char* noneText, const std::vector<const char*>& options,
                       std::vector<QRadioButton*>& buttons, int groupHeight)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint);
    auto* icon = new QLabel(&dialog);
    icon->setGeometry(12, 12, 32, 32);
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    (new QLabel(QString::fromLatin1(noneText), &dialog))->setGeometry(56, 12, kWidth - 68, 18);
    (new QLabel(QStringLiteral("Please select one of the following options:"), &dialog))
        ->setGeometry(56, 30, kWidth - 68, 18);
    auto* group = new QGroupBox(QStringLiteral("Setup Options"), &dialog);
    group->setObjectName(QStringLiteral("GroupBoxOptions"));
    group->setGeometry(12, 56, kWidth - 24, groupHeight);
    int y = 22;
    for (std::size_t i = 0; i < options.size(); ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(options[i]), group);
        option->setObjectName(QStringLiteral("RadioButton%1").arg(i));
        option->setGeometry(12, y, kWidth - 48, 20);
        buttons.push_back(option);
        // In the tall group the first option gets 52 below it instead of 26, which leaves room for
        // the region row at 46. With height 156 the options start at 22, 74, 100 and 126; with 104
        // they start at 22, 48 and 74.
        y += i == 0 && groupHeight > 130 ? 52 : 26;
    }
    // Needs at least one option. Radio buttons of one parent exclude each other, so from here on
    // OK finds exactly one checked.
    buttons[0]->setChecked(true);
    return group;
}

int CheckedOption(const std::vector<QRadioButton*>& options)
{
    // The position in display order is the number, so reordering a constructor's captions changes
    // what each Choice means.
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i]->isChecked())
            return int(i);
    }
    return -1;
}

} // namespace

TFormImportVenues::TFormImportVenues(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormImportVenues"));
    setWindowTitle(QStringLiteral("Venue Manager"));
    QGroupBox* group = BuildHeader(*this, "No venues have been set up.",
                                   {"Automatically set up venues", "Add a new venue",
                                    "Import all venue files from a previous installation",
                                    "Manually select and import venue files"},
                                   Options, 156);
    (new QLabel(QStringLiteral("Region :"), group))->setGeometry(32, 46, 60, 22);
    ComboBoxRegion = new TStdComboBox(group);
    ComboBoxRegion->setObjectName(QStringLiteral("ComboBoxRegion"));
    ComboBoxRegion->setGeometry(96, 46, 180, 22);
    ComboBoxRegion->addItems({QStringLiteral("Asia"), QStringLiteral("Australia"), QStringLiteral("Europe and UK"),
                              QStringLiteral("New Zealand"), QStringLiteral("North America"),
                              QStringLiteral("South America"), QStringLiteral("Other")});
    ComboBoxRegion->setCurrentIndex(1);
    for (QRadioButton* option : Options)
        connect(option, &QRadioButton::toggled, this, [this](bool) { RadioButtonClick(); });
    // The group's top, its height and a gap give 222, and a client height of 257. The 156 has to
    // match the height passed to BuildHeader.
    const int buttons = 56 + 156 + 10;
    ButtonOk = Button(this, "OK", "ButtonOk", kWidth - 249, buttons);
    ButtonOk->setDefault(true);
    ButtonCancel = Button(this, "Cancel", "ButtonCancel", kWidth - 166, buttons);
    ButtonHelp = Button(this, "&Help", "ButtonHelp", kWidth - 83, buttons);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormImportVenues::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ApplicationHelpContext(HelpContext); });
    setFixedSize(kWidth, buttons + 35);
    // BuildHeader checked the first option before the signals were connected, so the region box
    // gets its starting state by hand.
    RadioButtonClick();
}

void TFormImportVenues::RadioButtonClick()
{
    // Changing the option emits toggled from two buttons; reading the first option's state each
    // time makes the repeated call harmless.
    ComboBoxRegion->SetEnabled(Options[0]->isChecked());
}

void TFormImportVenues::ButtonOkClick()
{
    Choice = CheckedOption(Options);
    // The region is kept as its displayed text, and stays empty for the other options.
    if (Choice == 0)
        Region = ComboBoxRegion->currentText();
    accept();
}

void TFormImportVenues::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimizing; centering
    // then would undo the user's own placement.
    if (!event->spontaneous())
        CenterFormOnOwner(this);
}

TFormImportVehicles::TFormImportVehicles(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormImportVehicles"));
    setWindowTitle(QStringLiteral("Vehicle Manager"));
    BuildHeader(*this, "No vehicles have been set up.",
                {"Add a vehicle", "Import all vehicle files from a previous installation",
                 "Manually select and import vehicle files"},
                Options, 104);
    const int buttons = 56 + 104 + 10;
    ButtonOk = Button(this, "OK", "ButtonOk", kWidth - 249, buttons);
    ButtonOk->setDefault(true);
    ButtonCancel = Button(this, "Cancel", "ButtonCancel", kWidth - 166, buttons);
    ButtonHelp = Button(this, "&Help", "ButtonHelp", kWidth - 83, buttons);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormImportVehicles::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ApplicationHelpContext(HelpContext); });
    setFixedSize(kWidth, buttons + 35);
}

void TFormImportVehicles::ButtonOkClick()
{
    Choice = CheckedOption(Options);
    accept();
}

void TFormImportVehicles::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        CenterFormOnOwner(this);
}
