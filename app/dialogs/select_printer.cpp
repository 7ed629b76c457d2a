/*
 * Builds a fixed-size window and fills its printer list once, during construction, from the shared
 * Printer(). HasPrinters works from that list alone: an empty one brings a message and false,
 * otherwise the window runs modally and its result decides the answer. OK writes the chosen row
 * back to Printer() before the window closes, while Cancel leaves the current printer as it was.
 * Row number and printer index are taken as the same number in both directions, so the list must
 * keep the order that Printers() gave.
 */
#include "app/dialogs/select_printer.h"

#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "platform/printer.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

TFormSelectPrinter::TFormSelectPrinter(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormSelectPrinter"));
    setWindowTitle(QStringLiteral("Print Configuration"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(387, 100);

    GroupBox1 = new QGroupBox(QStringLiteral("Printer"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 284, 84);
    Label1 = new QLabel(QStringLiteral("&Name :"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(12, 34, 40, 16);
    ComboBoxPrinters = new QComboBox(GroupBox1);
    ComboBoxPrinters->setObjectName(QStringLiteral("ComboBoxPrinters"));
    ComboBoxPrinters->setEditable(false);
    ComboBoxPrinters->setGeometry(56, 31, 216, 21);
    Label1->setBuddy(ComboBoxPrinters);

    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setGeometry(304, 12, 75, 23);
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(304, 41, 75, 23);
    // Without auto-default, Cancel and Help do not take over the default role from OK when they
    // get the focus.
    ButtonCancel->setAutoDefault(false);
    ButtonHelp = new QPushButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    ButtonHelp->setGeometry(304, 70, 75, 23);
    ButtonHelp->setAutoDefault(false);

    // The choice is stored before done, so Printer() already holds it when HasPrinters returns
    // true.
    connect(ButtonOk, &QPushButton::clicked, this, [this] {
        ButtonOkClick();
        done(QDialog::Accepted);
    });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(ButtonHelp, &QPushButton::clicked, this, &TFormSelectPrinter::ButtonHelpClick);

    // Comes last because it fills ComboBoxPrinters, which must exist by then.
    FormCreate();
}

bool TFormSelectPrinter::HasPrinters()
{
    if (ComboBoxPrinters->count() == 0) {
        ShowMessageBox(QStringLiteral("There are no printers installed.\nYou need to install a printer before "
                                      "you can print from this program."),
                       windowTitle(), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return ExecDialog(*this) == QDialog::Accepted;
}

void TFormSelectPrinter::FormCreate()
{
    ComboBoxPrinters->addItems(Printer().Printers());
    if (ComboBoxPrinters->count() > 0) {
        const int index = Printer().PrinterIndex();
        // An index outside the list falls back to the first row: with three printers, 1 selects
        // the second, while -1 or 3 selects row 0.
        ComboBoxPrinters->setCurrentIndex(index >= 0 && index < ComboBoxPrinters->count() ? index : 0);
    }
}

void TFormSelectPrinter::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a minimised window restored;
    // centring again would undo a move by the user.
    if (!event->spontaneous())
        FormShow();
}

void TFormSelectPrinter::FormShow()
{
    CenterFormOnOwner(this);
}

void TFormSelectPrinter::ButtonOkClick()
{
    const int index = ComboBoxPrinters->currentIndex();
    // A combo box without a selection gives -1; the current printer is then left alone.
    if (index >= 0)
        Printer().SetPrinterIndex(index);
}

void TFormSelectPrinter::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}
