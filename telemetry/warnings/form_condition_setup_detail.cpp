/*
 * Edits one warning in a dialog through a private copy, so Cancel leaves the caller's warning
 * untouched. The constructor copies the warning, builds the controls, swaps the placeholder panel
 * for the row editor and loads the comparisons into it. From then on the controls hold the edits:
 * the rows return to the copy when the message is filled from the conditions, and rows, message
 * and check box together on OK. With a null warning the dialog starts from a default copy, and OK
 * stores nothing outside it.
 */
#include "telemetry/warnings/form_condition_setup_detail.h"

#include "app/controls/std_controls.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "telemetry/warnings/telem_condition.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TFormConditionSetupDetail::TFormConditionSetupDetail(CTelemetryWarning* warning, QWidget* owner,
                                                     std::shared_ptr<const TelemetrySlotIds> slotIds)
    : QDialog(owner), m_warning(warning), m_slotIds(slotIds)
{
    if (m_warning != nullptr)
        m_copy = *m_warning;
    BuildControls();
    EditMessage->setText(AnsiToUnicode(m_copy.Message));
    ScrollBox = new TelemConditionScrollBox(CTelemetryWarning::kMaxConditions, this, Panel1, m_slotIds);
    ScrollBox->setObjectName(QStringLiteral("TelemConditionScrollBox"));
    // The layout places the rows where the placeholder was.
    delete TabSheet3->layout()->replaceWidget(Panel1, ScrollBox);
    // The panel is taken out of the layout but not deleted: it stays a child of the tab page, and
    // its minimum size is still read below.
    Panel1->hide();
    ScrollBox->setMinimumSize(Panel1->minimumSize());
    ScrollBox->SetControls(ButtonAddDetail, ButtonChangeDetail, ButtonRemoveDetail, LabelComparisonsLeft);
    ScrollBox->LoadComparisons(m_copy.Conditions);
    ScrollBox->setFocusPolicy(Qt::StrongFocus);
    // The scroll box is created after the buttons, so it would come after them in the tab order;
    // these calls put it between the label and the Add button.
    QWidget::setTabOrder(Label9, ScrollBox);
    QWidget::setTabOrder(ScrollBox, ButtonAddDetail);
    // Set after the rows are loaded, so loading them does not count as a change. The caller reads
    // the flag through RowsChanged.
    ScrollBox->OnRefresh = [this] { m_rowsChanged = true; };
    CheckBoxEnabled->setChecked(m_copy.Enabled);
    PageControl1->setCurrentWidget(TabSheet3);

    connect(ButtonAddDetail, &QPushButton::clicked, this, [this] { ScrollBox->AddComparison(); });
    connect(ButtonChangeDetail, &QPushButton::clicked, this, [this] { ScrollBox->ChangeComparison(); });
    connect(ButtonRemoveDetail, &QPushButton::clicked, this, [this] { ScrollBox->RemoveComparison(); });
    connect(ButtonSetFromConditions, &QPushButton::clicked, this,
            &TFormConditionSetupDetail::ButtonSetFromConditionsClick);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormConditionSetupDetail::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormConditionSetupDetail::BuildControls()
{
    setWindowTitle(QStringLiteral("Change Warning"));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    auto* conditions = new QVBoxLayout(TabSheet3);
    Label9 = new QLabel(QStringLiteral("Activate warning if any of the following conditions apply :"), TabSheet3);
    Label9->setObjectName(QStringLiteral("Label9"));
    conditions->addWidget(Label9);
    Panel1 = new QWidget(TabSheet3);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The scroll box later takes over this minimum size, so it also sets the smallest area for the
    // rows.
    Panel1->setMinimumSize(460, 150);
    conditions->addWidget(Panel1, 1);
    auto* buttons = new QHBoxLayout;
    ButtonAddDetail = new TStdButton(QStringLiteral("&Add..."), TabSheet3);
    ButtonAddDetail->setObjectName(QStringLiteral("ButtonAddDetail"));
    ButtonChangeDetail = new TStdButton(QStringLiteral("&Change..."), TabSheet3);
    ButtonChangeDetail->setObjectName(QStringLiteral("ButtonChangeDetail"));
    ButtonRemoveDetail = new TStdButton(QStringLiteral("R&emove"), TabSheet3);
    ButtonRemoveDetail->setObjectName(QStringLiteral("ButtonRemoveDetail"));
    LabelComparisonsLeft = new QLabel(QStringLiteral("Comparisons left"), TabSheet3);
    LabelComparisonsLeft->setObjectName(QStringLiteral("LabelComparisonsLeft"));
    buttons->addWidget(ButtonAddDetail);
    buttons->addWidget(ButtonChangeDetail);
    buttons->addWidget(ButtonRemoveDetail);
    buttons->addStretch();
    buttons->addWidget(LabelComparisonsLeft);
    conditions->addLayout(buttons);
    PageControl1->addTab(TabSheet3, QStringLiteral("Conditions"));

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* options = new QVBoxLayout(TabSheet1);
    GroupBoxMessage = new QGroupBox(QStringLiteral("Warning Message"), TabSheet1);
    GroupBoxMessage->setObjectName(QStringLiteral("GroupBoxMessage"));
    auto* message = new QVBoxLayout(GroupBoxMessage);
    auto* copyRow = new QHBoxLayout;
    auto* copyLabel = new QLabel(
        QStringLiteral("Click 'Copy' to copy the text from Conditions into the Warning message text :"), GroupBoxMessage);
    copyLabel->setWordWrap(true);
    ButtonSetFromConditions = new TStdButton(QStringLiteral("&Copy"), GroupBoxMessage);
    ButtonSetFromConditions->setObjectName(QStringLiteral("ButtonSetFromConditions"));
    copyRow->addWidget(copyLabel, 1);
    copyRow->addWidget(ButtonSetFromConditions);
    message->addLayout(copyRow);
    auto* textRow = new QHBoxLayout;
    auto* textLabel = new QLabel(QStringLiteral("&Text :"), GroupBoxMessage);
    EditMessage = new TStdEdit(GroupBoxMessage);
    EditMessage->setObjectName(QStringLiteral("EditMessage"));
    // This limit counts characters, while ButtonOkClick cuts the converted text to the same number
    // of bytes.
    EditMessage->setMaxLength(CTelemetryWarning::kMaxMessageLength);
    // The buddy lets Alt+T, from the ampersand in the label, move the focus to the edit field.
    textLabel->setBuddy(EditMessage);
    textRow->addWidget(textLabel);
    textRow->addWidget(EditMessage, 1);
    message->addLayout(textRow);
    options->addWidget(GroupBoxMessage);
    GroupBox1 = new QGroupBox(QStringLiteral("Options"), TabSheet1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* optionBox = new QVBoxLayout(GroupBox1);
    CheckBoxEnabled = new TStdCheckBox(QStringLiteral("Warning enabled"), GroupBox1);
    CheckBoxEnabled->setObjectName(QStringLiteral("CheckBoxEnabled"));
    optionBox->addWidget(CheckBoxEnabled);
    options->addWidget(GroupBox1);
    options->addStretch();
    PageControl1->addTab(TabSheet1, QStringLiteral("Options"));

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    ButtonOk = new TStdButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = new TStdButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    bottom->addWidget(ButtonOk);
    bottom->addWidget(ButtonCancel);
    layout->addLayout(bottom);
}

void TFormConditionSetupDetail::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}

// Brings the rows and their number into the copy. It must run before anything reads the conditions
// from m_copy, which otherwise still holds them as last saved.
void TFormConditionSetupDetail::SaveConditions()
{
    std::int16_t count = 0;
    ScrollBox->SaveComparisons(m_copy.Conditions, &count);
    m_copy.Count = count;
}

void TFormConditionSetupDetail::ButtonSetFromConditionsClick()
{
    // GetConditionsText works on the copy, so the current rows must be in it first. The caller's
    // warning is not touched, and Cancel still discards the rows.
    SaveConditions();
    // The field's typing limit does not bind a text set here; OK cuts it.
    EditMessage->setMaxLength(32767);
    EditMessage->setText(AnsiToUnicode(m_copy.GetConditionsText()));
    PageControl1->setCurrentWidget(TabSheet1);
    EditMessage->setFocus();
}

bool TFormConditionSetupDetail::ValidateMessage()
{
    // Only an empty text is refused; one made of spaces passes. On refusal the tab with the field
    // is brought forward before the focus is set, as a field on a hidden page can't take it.
    if (!EditMessage->text().isEmpty())
        return true;
    ShowMessageBox(QStringLiteral("You should enter a message for this alarm."), windowTitle(),
                   MB_OK | MB_ICONINFORMATION);
    PageControl1->setCurrentWidget(TabSheet1);
    EditMessage->setFocus();
    return false;
}

void TFormConditionSetupDetail::ButtonOkClick()
{
    // Stores the result without closing the dialog, so a refused message leaves it open and
    // rejected; accept sets the final result.
    setResult(QDialog::Rejected);
    if (!ValidateMessage())
        return;
    SaveConditions();
    std::string message = UnicodeToAnsi(EditMessage->text());
    // Measured after the conversion, because a character can take more than one byte in an ANSI
    // code page. A longer text, such as one copied from the conditions, loses its end without a
    // question.
    if (message.size() > static_cast<std::size_t>(CTelemetryWarning::kMaxMessageLength))
        message.resize(CTelemetryWarning::kMaxMessageLength);
    m_copy.Message = message;
    m_copy.Enabled = CheckBoxEnabled->isChecked();
    // Overwrites the whole warning, so fields that the dialog does not edit go back to the values
    // they had when it opened.
    if (m_warning != nullptr)
        *m_warning = m_copy;
    accept();
}
