#include "app/dialogs/enter_send_password.h"

#include "foundation/form_placement.h"
#include "platform/ansi_text.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TFormEnterSendPassword::TFormEnterSendPassword(QWidget* owner, const std::string& prompt)
    : QDialog(owner), m_prompt(prompt)
{
    setObjectName("FormEnterSendPassword");
    setWindowTitle("Password required");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    GroupBoxPassword = new QGroupBox(AnsiToUnicode(prompt), this);
    GroupBoxPassword->setObjectName("GroupBoxPassword");
    LabelPassword = new QLabel("&Password :", GroupBoxPassword);
    LabelPassword->setObjectName("LabelPassword");
    EditPassword = new QLineEdit(GroupBoxPassword);
    EditPassword->setObjectName("EditPassword");
    EditPassword->setEchoMode(QLineEdit::Password);
    EditPassword->setStyleSheet("lineedit-password-character: 42");
    LabelPassword->setBuddy(EditPassword);

    auto* entry = new QHBoxLayout(GroupBoxPassword);
    entry->addWidget(LabelPassword);
    entry->addWidget(EditPassword, 1);

    ButtonOk = new QPushButton("OK", this);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton("Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxPassword);
    layout->addLayout(buttons);

    connect(ButtonOk, &QPushButton::clicked, this, &TFormEnterSendPassword::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(qMax(sizeHint().width(), 360), sizeHint().height());
    EditPassword->setFocus();
}

TFormEnterSendPassword::~TFormEnterSendPassword()
{
    // Leave no copy of the secret behind in freed memory.
    std::fill(m_password.begin(), m_password.end(), '\0');
}

void TFormEnterSendPassword::ButtonOkClick()
{
    m_password = UnicodeToAnsi(EditPassword->text());
    accept();
}

void TFormEnterSendPassword::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}
