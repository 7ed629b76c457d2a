/*
 * Asks what to do when the loaded configuration differs from the one in the device: keep it, get
 * the device's, or send it. The constructor builds all controls, FormCreate settles the texts and
 * the first choice, and OK closes the dialog with the code from ApplyChoice. ApplyChoiceWith turns
 * the checked button into a helper call and a result code. FormCreate has to run before the dialog
 * is shown, as the constructor checks no answer.
 */
#include "online/windows/form_config_mismatch.h"

#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "workflow/main_form_device_config_helper.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The picture comes from the widget style, so it follows the platform's look; the parent owns the
// label.
QLabel* Picture(QWidget* parent, const char* name, QStyle::StandardPixmap pixmap)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setPixmap(parent->style()->standardIcon(pixmap).pixmap(24, 24));
    return label;
}

// Word wrap lets a long text grow downwards instead of widening the dialog.
QLabel* Note(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

TFormConfigMismatch::TFormConfigMismatch(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Configuration File Mismatch"));
    setModal(true);
    LabelWarning = Note(this, "LabelWarning");
    LabelWarning->setText(
        QStringLiteral("The currently loaded configuration does not match the configuration that is in the KVR."));
    // The font is changed as a copy and set again, which keeps the family and size the label
    // already had.
    QFont bold = LabelWarning->font();
    bold.setBold(true);
    LabelWarning->setFont(bold);
    // These two notes get no text here, only their place in the layout.
    LabelFunctionAlwaysUses1 = Note(this, "LabelFunctionAlwaysUses1");
    LabelFunctionAlwaysUses2 = Note(this, "LabelFunctionAlwaysUses2");
    LabelQuestion = Note(this, "LabelQuestion");
    LabelQuestion->setText(QStringLiteral("What would you like to do ?"));

    PanelAnswer = new QWidget(this);
    PanelAnswer->setObjectName("PanelAnswer");
    ImageIgnoreSimulate = Picture(PanelAnswer, "ImageIgnoreSimulate", QStyle::SP_MediaPlay);
    ImageIgnoreZero = Picture(PanelAnswer, "ImageIgnoreZero", QStyle::SP_DialogApplyButton);
    ImageRetrieve = Picture(PanelAnswer, "ImageRetrieve", QStyle::SP_ArrowDown);
    ImageSend = Picture(PanelAnswer, "ImageSend", QStyle::SP_ArrowUp);
    // Both pictures share one grid cell beside the first answer, so they start hidden and
    // ShowChoicePanel shows at most one of them.
    ImageIgnoreSimulate->hide();
    ImageIgnoreZero->hide();
    IgnoreRadioButton = new QRadioButton(
        QStringLiteral("Use the currently loaded configuration but do not send it to the KVR."), PanelAnswer);
    IgnoreRadioButton->setObjectName("IgnoreRadioButton");
    RetrieveRadioButton = new QRadioButton(
        QStringLiteral("Get the configuration from the KVR and load it as the current configuration file."),
        PanelAnswer);
    RetrieveRadioButton->setObjectName("RetrieveRadioButton");
    SendRadioButton = new QRadioButton(QStringLiteral("Send the current configuration file to the KVR."), PanelAnswer);
    SendRadioButton->setObjectName("SendRadioButton");
    auto* answers = new QGridLayout(PanelAnswer);
    answers->setContentsMargins(4, 0, 0, 0);
    answers->addWidget(ImageIgnoreSimulate, 0, 0);
    answers->addWidget(ImageIgnoreZero, 0, 0);
    answers->addWidget(IgnoreRadioButton, 0, 1);
    answers->addWidget(ImageRetrieve, 1, 0);
    answers->addWidget(RetrieveRadioButton, 1, 1);
    answers->addWidget(ImageSend, 2, 0);
    answers->addWidget(SendRadioButton, 2, 1);
    answers->setColumnStretch(1, 1);

    ButtonOK = new QPushButton(QStringLiteral("&OK"), this);
    ButtonOK->setObjectName("ButtonOK");
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    ButtonCancel->setObjectName("ButtonCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelWarning);
    layout->addWidget(LabelFunctionAlwaysUses1);
    layout->addWidget(LabelFunctionAlwaysUses2);
    layout->addSpacing(6);
    layout->addWidget(LabelQuestion);
    layout->addWidget(PanelAnswer);
    layout->addLayout(buttons);
    // Ties the dialog to the layout's size hint: it shrinks when a note is hidden, and the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // done() passes the code on as the dialog's result, so the caller can tell IDOK from IDIGNORE,
    // which accept() would not allow.
    connect(ButtonOK, &QPushButton::clicked, this, [this] { done(ApplyChoice()); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
}

void TFormConfigMismatch::FormCreate()
{
    // Comes first, so that the tests below see any answer it hides or disables. They ask isHidden,
    // not isVisible, because before the dialog is shown isVisible is false for every child.
    SetupTexts();
    // Hidden notes and choices give their room back through the layout.
    if (!IgnoreRadioButton->isHidden() && IgnoreRadioButton->isEnabled()) {
        IgnoreRadioButton->setChecked(true);
    } else {
        // Getting the configuration is preferred to sending it, which is the last resort and is
        // checked without a test of its own.
        if (RetrieveRadioButton->isEnabled() && !RetrieveRadioButton->isHidden())
            RetrieveRadioButton->setChecked(true);
        else
            SendRadioButton->setChecked(true);
        // Both pictures belong to the first answer and would otherwise stand beside an answer that
        // is not on offer.
        ImageIgnoreSimulate->hide();
        ImageIgnoreZero->hide();
    }
    adjustSize();
}

void TFormConfigMismatch::ShowChoicePanel(int kind)
{
    // Kind 0 shows the play picture and kind 1 the apply picture; any other kind hides both.
    ImageIgnoreSimulate->setVisible(kind == 0);
    ImageIgnoreZero->setVisible(kind == 1);
}

void TFormConfigMismatch::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The result is kept, so centring is tried again at the next show if it failed; once done, a
    // later show leaves the dialog where the user moved it.
    if (!m_centred)
        m_centred = CenterFormOnOwner(this);
}

int TFormConfigMismatch::ApplyChoiceWith(CMainFormDeviceConfigHelper* helper)
{
    // Without a helper nothing can be sent or fetched, so the result is IDIGNORE whichever answer
    // is checked.
    if (!helper)
        return IDIGNORE;
    // The three buttons share a parent and so exclude each other; the order of these tests does
    // not matter.
    if (SendRadioButton->isChecked()) {
        helper->SendConfiguration();
        // IDOK tells that the helper was called; no outcome of the transfer is looked at here.
        return IDOK;
    }
    if (RetrieveRadioButton->isChecked()) {
        helper->GetConfiguration();
        return IDOK;
    }
    // Reached with the first answer checked, or with none: the loaded configuration stays in use
    // and nothing is transferred.
    return IDIGNORE;
}
