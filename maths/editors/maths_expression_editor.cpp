/*
 * Edits one maths expression on a working copy and writes it back to the caller's object only when
 * OK finds that it compiles and fits the instruction budget. Typing in the expression box, or
 * moving the focus into or out of it, compiles the copy, colours a failing range and fills the
 * status text, while caret moves refresh the function help. The box counts a line break as one
 * character and the copy holds CR LF, so positions are converted between them. The box's signals
 * are blocked while code fills or colours it, as its changes would otherwise start further checks.
 */
#include "maths/editors/maths_expression_editor.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/channel_select.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/quarn_rich_edit.h"
#include "app/controls/std_controls.h"
#include "app/help/html_help.h"
#include "app/controls/window_message.h"
#include "config/tree/calc_item_sections.h"
#include "device/device_config.h"
#include "device/kvr/dev_wft.h"
#include "foundation/prompt.h"
#include "maths/compile_math_expressions.h"
#include "maths/editors/expression_positions.h"
#include "maths/editors/math_expression_operations.h"
#include "maths/function_help_visitor.h"
#include "maths/maths_code.h"
#include "platform/ansi_text.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kCaption = QStringLiteral("Maths Expression Editor");

QLabel* MakeLabel(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

} // namespace

// The expression must not be null, since it is copied right here, and it must outlive the dialog,
// because Commit writes through the pointer. The controls have to exist before FormCreate fills
// them.
TFormMathsExpressionEditor::TFormMathsExpressionEditor(QWidget* owner, CDeviceConfig* configuration,
                                                       std::int32_t available, Expression* expression)
    : QDialog(owner), m_configuration(configuration), m_source(expression), m_working(*expression),
      m_available(available)
{
    setObjectName(QStringLiteral("FormMathsExpressionEditor"));
    setWindowTitle(kCaption);
    BuildControls();
    FormCreate();
}

TFormMathsExpressionEditor::~TFormMathsExpressionEditor() = default;

void TFormMathsExpressionEditor::BuildControls()
{
    auto* layout = new QVBoxLayout(this);

    GroupBox2 = new QGroupBox(QStringLiteral("Output Channel"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* outputRow = new QHBoxLayout(GroupBox2);
    outputRow->addWidget(MakeLabel(QStringLiteral("Name:"), GroupBox2));
    EditOutputChannel = new TStdEdit(GroupBox2);
    EditOutputChannel->setObjectName(QStringLiteral("EditOutputChannel"));
    EditOutputChannel->setReadOnly(true);
    EditOutputChannel->installEventFilter(this);
    outputRow->addWidget(EditOutputChannel, 1);
    ButtonSelectOutputChannel = MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectOutputChannel", GroupBox2);
    outputRow->addWidget(ButtonSelectOutputChannel);
    layout->addWidget(GroupBox2);

    auto* middle = new QHBoxLayout;
    GroupBoxMaths = new QGroupBox(QStringLiteral("Maths"), this);
    GroupBoxMaths->setObjectName(QStringLiteral("GroupBoxMaths"));
    auto* maths = new QGridLayout(GroupBoxMaths);
    maths->addWidget(MakeLabel(QStringLiteral("Expression:"), GroupBoxMaths), 0, 0, 1, 3);
    StdMathsExpression = new TQuarnRichEdit(GroupBoxMaths);
    StdMathsExpression->setObjectName(QStringLiteral("StdMathsExpression"));
    StdMathsExpression->SetDisplayPlainText(true);
    // Pasted text arrives without its formatting, which leaves the colours to the checks.
    StdMathsExpression->setAcceptRichText(false);
    StdMathsExpression->setLineWrapMode(QTextEdit::NoWrap);
    StdMathsExpression->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StdMathsExpression->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StdMathsExpression->installEventFilter(this);
    maths->addWidget(StdMathsExpression, 1, 0, 1, 3);
    maths->addWidget(MakeLabel(QStringLiteral("Result Unit:"), GroupBoxMaths), 2, 0);
    CbxResultantUnits = new TStdComboBox(GroupBoxMaths);
    CbxResultantUnits->setObjectName(QStringLiteral("CbxResultantUnits"));
    maths->addWidget(CbxResultantUnits, 2, 1);
    maths->addWidget(MakeLabel(QStringLiteral("is the resultant unit of this expression."), GroupBoxMaths), 2, 2);
    maths->addWidget(MakeLabel(QStringLiteral("Function Help:"), GroupBoxMaths), 3, 0, 1, 3);
    StdFunctionhelp = new TStdMemo(GroupBoxMaths);
    StdFunctionhelp->setObjectName(QStringLiteral("StdFunctionhelp"));
    StdFunctionhelp->setReadOnly(true);
    maths->addWidget(StdFunctionhelp, 4, 0, 1, 3);
    StatusBarError = new TStdMemo(GroupBoxMaths);
    StatusBarError->setObjectName(QStringLiteral("StatusBarError"));
    StatusBarError->setReadOnly(true);
    StatusBarError->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StatusBarError->setMaximumHeight(60);
    maths->addWidget(StatusBarError, 5, 0, 1, 3);
    // The expression box gets three parts of the spare height and the function help one.
    maths->setRowStretch(1, 3);
    maths->setRowStretch(4, 1);
    middle->addWidget(GroupBoxMaths, 3);
    middle->addWidget(BuildTools(), 2);
    layout->addLayout(middle, 1);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(0, 0, 0, 0);
    ButtonOK = MakeDialogButton(QStringLiteral("OK"), "ButtonOK", panel);
    ButtonOK->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", panel);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", panel);
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    layout->addWidget(panel);

    // OK runs Commit instead of accept, so a failed check keeps the dialog open.
    connect(ButtonOK, &QPushButton::clicked, this, [this] { Commit(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ApplicationHelpContext(HelpContext); });
    connect(ButtonSelectOutputChannel, &QPushButton::clicked, this, [this] { SelectOutputChannel(); });
    // The activated signal comes from the user's choice only. Code that selects a row has to call
    // ApplyResultantUnits itself.
    connect(CbxResultantUnits, &QComboBox::activated, this, [this] { ApplyResultantUnits(); });
    connect(StdMathsExpression, &QTextEdit::textChanged, this, [this] { CheckExpression(1); });
    connect(StdMathsExpression, &QTextEdit::cursorPositionChanged, this, [this] { ShowCaretFunctionHelp(); });
    resize(900, 560);
}

void TFormMathsExpressionEditor::FormCreate()
{
    // Filling the box must not start a check; the handlers come back at the end.
    const QSignalBlocker guard(StdMathsExpression);
    ShowChannelName(m_configuration, EditOutputChannel, m_working.OutputChannel.ID);
    if (!m_working.Text.empty())
        SetBoxText(m_working.Text);
    // This may already change the working copy's units when they do not suit the output channel;
    // the caller's expression stays as it is until Commit.
    FillResultantUnits();
    FillFunctionList();
    SetUpChannelPicker();
    EnableEditing();
    // The message is posted, not handled at once, so the focus is set from the event loop after
    // construction has finished.
    PostWindowMessage(this, kFocusMessage, 0, 0);
}

bool TFormMathsExpressionEditor::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(kFocusMessage)) {
        FocusFirstControl();
        return true;
    }
    return QDialog::event(event);
}

bool TFormMathsExpressionEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Blocking signals does not stop event filters, so the block is tested here by hand. The focus
    // event still goes on to the box, whereas a double click on the channel name ends here.
    if (watched == StdMathsExpression && !StdMathsExpression->signalsBlocked()
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        CheckExpression(1);
    } else if (watched == EditOutputChannel && event->type() == QEvent::MouseButtonDblClick) {
        SelectOutputChannel();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

std::string TFormMathsExpressionEditor::BoxText() const
{
    std::string text = UnicodeToAnsi(StdMathsExpression->toPlainText());
    std::string crlf;
    crlf.reserve(text.size());
    for (char c : text) {
        // The box's plain text separates lines with a bare line feed, so each one gets its
        // carriage return: "a\nb" grows from three characters to four.
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}

void TFormMathsExpressionEditor::SetBoxText(const std::string& crlfText)
{
    std::string text = crlfText;
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    StdMathsExpression->setPlainText(AnsiToUnicode(text));
}

// Takes the box's text into the working copy and compiles it; the result is true only if it
// compiles and also fits the budget. An empty box gives false at once, with the copy unchanged and
// nothing reported.
bool TFormMathsExpressionEditor::CheckExpression(int mode)
{
    std::string text = BoxText();
    if (text.empty())
        return false;
    m_working.SetText(text);
    // Line breaks at the end are cut in pairs, so "a+b\r\n\r\n" is compiled as "a+b". Those in
    // front stay and are allowed for in the positions.
    while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.erase(text.size() - 2);
    m_working.SetText(text);
    // The whole box goes back to the normal colour first, or the red of an earlier error would
    // remain.
    ColourRange(0, StdMathsExpression->toPlainText().size(), palette().color(QPalette::Text));

    std::vector<std::int16_t> code;
    std::list<std::string> errors;
    CArgsForCompilation<Dev_WFT> args;
    args.Code = &code;
    args.Messages = &errors;
    // The budget check reads the code that this call stores in the working copy, so it can only
    // follow a successful compile.
    if (CompileAndStoreMathExpression(m_working, m_configuration, args)) {
        ShowCaretFunctionHelp();
        if (CheckInstructionBudget(errors)) {
            StatusBarError->setPlainText(QStringLiteral("OK!"));
            return true;
        }
        ShowErrors(errors, mode);
        return false;
    }
    ShowErrors(errors, mode);
    // A value of -1 means that the error has no place in the text. Positions count from behind the
    // trimmed front: with two blanks there, error position 0 is index 2.
    if (args.ErrorPosition != -1 && args.ErrorLength != -1)
        ColourRange(args.ErrorPosition + LeadingTrimmedLength(m_working.Text), args.ErrorLength, Qt::red);
    return false;
}

bool TFormMathsExpressionEditor::CheckInstructionBudget(std::list<std::string>& errors)
{
    // Only the growth counts, because the source's own words are already in use. With 40 words
    // before, 55 now and 10 available, the growth is 15 and the message asks for a change by 5. A
    // source that does not compile counts as 0, so all the new words are growth.
    const std::int32_t added = static_cast<std::int32_t>(m_working.Code.size())
                               - GetInstructionCount(*m_source, m_configuration);
    if (added <= m_available)
        return true;
    const std::uint8_t* block = nullptr;
    const bool hasBlock = m_configuration != nullptr
                          && GetAdvancedMathsSettings(m_configuration->GetConstImage(), block);
    // The capacity serves the message only, as the decision has been made above; it reads 0 when
    // the settings block is not found.
    const std::int32_t capacity = hasBlock ? kAdvancedMathsCodeWords : 0;
    errors.push_back("The Advanced maths expressions could only occupy " + std::to_string(capacity)
                     + " instructions out of which only " + std::to_string(m_available)
                     + " were remaining. Please change the expression by " + std::to_string(added - m_available)
                     + " instructions.\n");
    return false;
}

// Mode 1 suits checks while typing and puts just the first error in the status box. Mode 0 belongs
// to Commit and lists all of them in a message box. With an empty list the earlier status text
// stays.
void TFormMathsExpressionEditor::ShowErrors(const std::list<std::string>& errors, int mode)
{
    if (errors.empty())
        return;
    if (mode == 1) {
        StatusBarError->setPlainText(AnsiToUnicode(errors.front()));
    } else if (mode == 0) {
        std::string text = "Please resolve the following errors in order to commit the expression:-\n\n";
        for (const std::string& error : errors)
            text += error + "\n";
        ShowMessageBox(AnsiToUnicode(text), kCaption, MB_OK);
    }
}

// The start is an index of the working copy's CR-LF text, so the copy must already hold what the
// box shows. A separate cursor does the colouring and leaves the user's caret and selection alone.
void TFormMathsExpressionEditor::ColourRange(std::int32_t start, std::int32_t length, const QColor& colour)
{
    const std::int32_t boxLength = StdMathsExpression->toPlainText().size();
    if (start < 0 || length <= 0 || length > boxLength)
        return;
    // A change of format also emits textChanged, which would run the check and come back here
    // without end.
    const QSignalBlocker guard(StdMathsExpression);
    const std::int32_t boxStart = TextToBoxPosition(m_working.Text, start);
    QTextCursor range(StdMathsExpression->document());
    range.setPosition(std::min(boxStart, boxLength));
    // Both ends are held within the box, since a cursor refuses a position past the end: start 8
    // and length 5 in a box of 10 characters colour 8 to 10.
    range.setPosition(std::min(boxStart + length, boxLength), QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(colour);
    range.mergeCharFormat(format);
}

void TFormMathsExpressionEditor::Commit()
{
    // The result stays at rejected until the check has passed.
    setResult(0);
    // The check is repeated here so that its errors appear in a message box. On failure the
    // caller's expression is untouched; on success the whole copy replaces it, with its output
    // channel and units.
    if (!CheckExpression(0))
        return;
    *m_source = m_working;
    accept();
}

void TFormMathsExpressionEditor::SelectOutputChannel()
{
    // The picker works on a local ID, so a cancelled choice leaves the working copy's channel
    // alone.
    std::int16_t id = m_working.OutputChannel.ID;
    bool settingsEdited = false;
    if (PickChannelConfirm(this, id, -1, -1, m_configuration, &settingsEdited)) {
        m_working.SetOutputChannelId(id);
        ShowChannelName(m_configuration, EditOutputChannel, id);
    } else if (settingsEdited) {
        // Channel settings can have been edited even though no channel was chosen, so the name is
        // read again and the expression compiled against the new settings.
        ShowChannelName(m_configuration, EditOutputChannel, m_working.OutputChannel.ID);
        if (!StdMathsExpression->toPlainText().isEmpty())
            CheckExpression(1);
    }
    // These steps follow either outcome. The focus comes last because it can only enter the
    // expression box once its group is enabled.
    FillResultantUnits();
    EnableEditing();
    FocusFirstControl();
}

void TFormMathsExpressionEditor::EnableEditing()
{
    const bool enabled = m_working.OutputChannel.ID > 0;
    for (QGroupBox* group : {GroupBoxMaths, GroupBoxTools}) {
        group->setEnabled(enabled);
        QPalette colours = group->palette();
        colours.setColor(QPalette::Window, palette().color(enabled ? QPalette::Base : QPalette::Button));
        group->setPalette(colours);
        // Without this the group would not paint the Window colour set above.
        group->setAutoFillBackground(true);
        group->update();
    }
}

void TFormMathsExpressionEditor::FocusFirstControl()
{
    // Without an output channel the maths group is disabled and its box cannot take the focus, so
    // the button that picks a channel gets it.
    if (m_working.OutputChannel.ID > 0)
        StdMathsExpression->setFocus();
    else
        ButtonSelectOutputChannel->setFocus();
}

void TFormMathsExpressionEditor::FillResultantUnits()
{
    if (m_working.OutputChannel.ID <= 0)
        return;
    CbxResultantUnits->clear();
    DisplayUnits outputUnits(22, 0, 0, -1);
    std::list<DisplayUnits> units;
    // The list holds the units of the output channel's data type, or a single default unit when
    // the channel's units cannot be found.
    if (GetOutputChannelUnits(m_working, m_configuration, outputUnits))
        DisplayUnits::GetDisplayUnitsList(outputUnits.GetDataType(), units);
    else
        units.push_back(DisplayUnits(22, 0, 0, -1));
    m_resultantUnits.assign(units.begin(), units.end());
    // Sorting by name orders the rows, and units with equal names keep their relative order.
    std::stable_sort(m_resultantUnits.begin(), m_resultantUnits.end(),
                     [](const DisplayUnits& a, const DisplayUnits& b) { return a.GetUnitsName() < b.GetUnitsName(); });
    for (std::size_t i = 0; i < m_resultantUnits.size(); ++i) {
        // Units without a name get no row, so rows and vector indexes can differ and each row
        // carries its index as item data. For the sorted names "", "V" and "mV", row 0 stands for
        // index 1.
        if (!m_resultantUnits[i].GetUnitsName().empty())
            CbxResultantUnits->addItem(AnsiToUnicode(m_resultantUnits[i].GetUnitsName()), static_cast<int>(i));
    }
    SelectExpressionUnits();
}

void TFormMathsExpressionEditor::SelectExpressionUnits()
{
    if (CbxResultantUnits->count() == 0)
        return;
    DisplayUnits outputUnits(22, 0, 0, -1);
    // The present unit is kept only if its data type matches the output channel's and it is in the
    // list. Otherwise, for example after a switch to a channel of another type, the first row is
    // taken and stored.
    if (GetOutputChannelUnits(m_working, m_configuration, outputUnits)
        && m_working.GetResultantUnits().GetDataType() == outputUnits.GetDataType()) {
        for (int i = 0; i < CbxResultantUnits->count(); ++i) {
            if (m_resultantUnits[static_cast<std::size_t>(CbxResultantUnits->itemData(i).toInt())]
                == m_working.GetResultantUnits()) {
                CbxResultantUnits->setCurrentIndex(i);
                return;
            }
        }
    }
    CbxResultantUnits->setCurrentIndex(0);
    // Setting the row in code does not emit activated, so the unit is stored explicitly.
    ApplyResultantUnits();
}

void TFormMathsExpressionEditor::ApplyResultantUnits()
{
    const int index = CbxResultantUnits->currentIndex();
    // An empty list has index -1 and leaves the unit as it was.
    if (index >= 0)
        m_working.SetResultantUnits(m_resultantUnits[static_cast<std::size_t>(CbxResultantUnits->itemData(index).toInt())]);
}

void TFormMathsExpressionEditor::ShowCaretFunctionHelp()
{
    if (m_configuration == nullptr)
        return;
    const std::string& text = m_working.Text;
    // The box caret becomes an index of the CR-LF text and then loses the trimmed front: with two
    // blanks trimmed, caret 5 on the first line becomes 3.
    const std::int32_t caret = BoxToTextPosition(text, StdMathsExpression->textCursor().position())
                               - LeadingTrimmedLength(text);
    std::string help;
    std::set<std::string> signatures;
    // The visitor gets both result variables here and CollectHelp fills them, so they are declared
    // before it.
    CFunctionHelpVisitor visitor(caret, help, signatures);
    visitor.CollectHelp(text);
    ShowFunctionHelp(help, signatures);
}

void TFormMathsExpressionEditor::ShowFunctionHelp(const std::string& help, const std::set<std::string>& signatures)
{
    StdFunctionhelp->clear();
    StdFunctionhelp->moveCursor(QTextCursor::Start);
    StdFunctionhelp->appendPlainText(AnsiToUnicode(help));
    // The set yields each signature once and in sorted order, below the help text.
    for (const std::string& signature : signatures) {
        if (!signature.empty())
            StdFunctionhelp->appendPlainText(AnsiToUnicode(signature));
    }
}
