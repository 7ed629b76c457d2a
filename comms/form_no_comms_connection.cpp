/*
 * Builds a notice for a connection loop that the caller runs. The loop can change the error text
 * through SetMessage and polls CancelRequested; the window itself tries no connection and only
 * records the click on Cancel.
 */
#include "comms/form_no_comms_connection.h"

#include "foundation/form_placement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormNoCommsConnection::TFormNoCommsConnection(QWidget* owner, const QString& caption, const QString& action,
                                               const QString& error)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FormNoCommsConnection"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    // An empty action or error shows a bracketed placeholder; SetMessage has no such fallback, so
    // an empty text there blanks the line.
    LabelAction = new QLabel(action.isEmpty() ? QStringLiteral("[Action]") : action, this);
    LabelError = new QLabel(error.isEmpty() ? QStringLiteral("[Error Message]") : error, this);
    LabelError->setWordWrap(true);
    layout->addWidget(LabelAction);
    layout->addWidget(LabelError);
    layout->addWidget(new QLabel(QStringLiteral("The operation will resume when a connection can be made."), this));
    layout->addWidget(new QLabel(QStringLiteral("Select Cancel if you wish to abort the operation."), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    connect(ButtonCancel, &QPushButton::clicked, this, [this] {
        m_cancelRequested = true;
        reject();
    });
}

void TFormNoCommsConnection::SetMessage(const QString& text)
{
    LabelError->setText(text);
}

void TFormNoCommsConnection::showEvent(QShowEvent* event)
{
    // Cleared at each showing, so a cancel from an earlier wait does not end the next one.
    m_cancelRequested = false;
    CenterFormOnOwner(this);
    QDialog::showEvent(event);
}
