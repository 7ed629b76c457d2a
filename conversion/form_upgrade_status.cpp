/*
 * Shows the window for a batch upgrade and starts the work from inside its own event loop. The
 * constructor lays out the widgets at fixed positions, hides the log and both buttons, and queues
 * Start, which calls StartHandler with the form. The handler must therefore be assigned before
 * events are processed, and it drives the window through the public widgets.
 */
#include "conversion/form_upgrade_status.h"

#include "foundation/form_placement.h"

#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr int kWidth = 420;

} // namespace

TFormUpgradeStatus::TFormUpgradeStatus(QWidget* owner)
    : QDialog(owner),
      LabelProgress(new QLabel(QStringLiteral("Progress:"), this)),
      ProgressBar1(new QProgressBar(this)),
      LabelOperationTitle(new QLabel(QStringLiteral("Operation:"), this)),
      LabelOperation(new QLabel(this)),
      ButtonClose(new QPushButton(QStringLiteral("Close"), this)),
      ButtonDetails(new QPushButton(QStringLiteral("&Details >>"), this)),
      Memo1(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("FormUpgradeStatus"));
    setWindowTitle(QStringLiteral("Updating Previous Version Data Files"));
    LabelProgress->setGeometry(8, 8, 300, 16);
    ProgressBar1->setGeometry(8, 26, 300, 18);
    ProgressBar1->setTextVisible(false);
    LabelOperationTitle->setGeometry(8, 52, 300, 16);
    LabelOperation->setGeometry(8, 70, 300, 16);
    ButtonClose->setGeometry(320, 20, 92, 26);
    ButtonClose->setDefault(true);
    // Nothing in this class shows the two buttons again; that is left to the code that works with
    // the form.
    ButtonClose->hide();
    ButtonDetails->setGeometry(320, 54, 92, 26);
    ButtonDetails->hide();
    Memo1->setGeometry(8, 98, kWidth - 16, 180);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->hide();
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonDetails, &QPushButton::clicked, this, &TFormUpgradeStatus::ButtonDetailsClick);

    // The log stays below the window's bottom until Details.
    setFixedSize(kWidth, LabelOperation->geometry().bottom() + 1 + 12);
    // Runs once the modal loop delivers it, so the window is on screen first.
    QMetaObject::invokeMethod(this, &TFormUpgradeStatus::Start, Qt::QueuedConnection);
}

void TFormUpgradeStatus::Start()
{
    // With no handler assigned the window simply opens and does nothing.
    if (StartHandler)
        StartHandler(*this);
}

void TFormUpgradeStatus::showEvent(QShowEvent* event)
{
    // Centring runs on each show event, after the base class has handled it.
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}

void TFormUpgradeStatus::ButtonDetailsClick()
{
    // bottom() is the last row inside a widget, hence the + 1: the log spans rows 98 to 277, so
    // the window grows from 98 to 286 pixels. The button is then disabled because the window does
    // not fold back.
    setFixedSize(kWidth, Memo1->geometry().bottom() + 1 + 8);
    Memo1->show();
    ButtonDetails->setEnabled(false);
}
