// The Tools group of the maths expression editor: operator buttons, the
// built-in functions with their help, and the channel picker.
#include "maths/editors/maths_expression_editor.h"

#include "app/channels/channel_select.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/quarn_rich_edit.h"
#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "maths/editors/expression_positions.h"
#include "maths/maths_function_manager.h"
#include "platform/ansi_text.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One toolbar button. The name becomes the Qt object name, caption and hint are what the user
// sees, and text is what a click puts into the expression. Caption and text may differ: the And
// button shows And but inserts AND.
struct OperatorButton {
    const char* name;
    const char* caption;
    const char* hint;
    const char* text;
    bool separatorAfter;
};

// Buttons appear in array order. separatorAfter draws a vertical line behind an entry, which
// splits the bar into arithmetic, comparison and logical groups after Divide and Not equals.
constexpr OperatorButton kOperatorButtons[] = {
    {"ToolButtonAdd", "+", "Add", "+", false},
    {"ToolButtonSubtract", "-", "Subtract", "-", false},
    {"ToolButtonMultiply", "*", "Multiply", "*", false},
    {"ToolButtonDivide", "/", "Divide", "/", true},
    {"ToolButtonLessThan", "<", "Less Than", "<", false},
    {"ToolButtonGreaterThan", ">", "Greater Than", ">", false},
    {"ToolButtonLessThanOrEquals", "<=", "Less than or equals", "<=", false},
    {"ToolButtonGreaterThanOrEquals", ">=", "Greater than or equals", ">=", false},
    {"ToolButtonEquals", "==", "Equals", "==", false},
    {"ToolButtonNotEquals", "!=", "Not equals", "!=", true},
    {"ToolButtonAnd", "And", "Logical And", "AND", false},
    {"ToolButtonOr", "Or", "Logical Or", "OR", false},
};

} // namespace

// Creates the group with its children parented to it, so Qt deletes them along with the dialog.
// The function list and the channel panel start out empty and are filled by FillFunctionList and
// SetUpChannelPicker. The picker must exist before Insert Channel is clicked, since InsertChannel
// goes straight through m_channelSelect.
QWidget* TFormMathsExpressionEditor::BuildTools()
{
    GroupBoxTools = new QGroupBox(QStringLiteral("Tools"), this);
    GroupBoxTools->setObjectName(QStringLiteral("GroupBoxTools"));
    auto* tools = new QVBoxLayout(GroupBoxTools);

    ToolBarButtons = new QWidget(GroupBoxTools);
    ToolBarButtons->setObjectName(QStringLiteral("ToolBarButtons"));
    auto* bar = new QHBoxLayout(ToolBarButtons);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    for (const OperatorButton& entry : kOperatorButtons) {
        auto* button = new QToolButton(ToolBarButtons);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setText(QString::fromLatin1(entry.caption));
        button->setToolTip(QString::fromLatin1(entry.hint));
        // The click handler copies this pointer. It points at a string literal, which lasts as
        // long as the program, so the handler can outlive the loop.
        const char* text = entry.text;
        connect(button, &QToolButton::clicked, this, [this, text] { InsertOperator(text); });
        bar->addWidget(button);
        if (entry.separatorAfter) {
            auto* separator = new QFrame(ToolBarButtons);
            separator->setFrameShape(QFrame::VLine);
            bar->addWidget(separator);
        }
    }
    bar->addStretch();
    tools->addWidget(ToolBarButtons);

    tools->addWidget(new QLabel(QStringLiteral("Functions:"), GroupBoxTools));
    ListBoxFunctions = new QListWidget(GroupBoxTools);
    ListBoxFunctions->setObjectName(QStringLiteral("ListBoxFunctions"));
    // Stretch 1 here against 2 for the channel panel lets the panel grow to about twice the height
    // of the list.
    tools->addWidget(ListBoxFunctions, 1);
    auto* insertRow = new QHBoxLayout;
    StdBttnInsertFunction = MakeDialogButton(QStringLiteral("Insert Function"), "StdBttnInsertFunction", GroupBoxTools);
    StdBttnInsertChannel = MakeDialogButton(QStringLiteral("Insert Channel"), "StdBttnInsertChannel", GroupBoxTools);
    insertRow->addWidget(StdBttnInsertFunction);
    insertRow->addWidget(StdBttnInsertChannel);
    insertRow->addStretch();
    tools->addLayout(insertRow);
    ChannelPanel = new QWidget(GroupBoxTools);
    ChannelPanel->setObjectName(QStringLiteral("ChannelPanel"));
    auto* panelLayout = new QVBoxLayout(ChannelPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    tools->addWidget(ChannelPanel, 2);

    connect(ListBoxFunctions, &QListWidget::itemDoubleClicked, this, [this] { InsertFunction(); });
    connect(StdBttnInsertFunction, &QPushButton::clicked, this, [this] { InsertFunction(); });
    connect(StdBttnInsertChannel, &QPushButton::clicked, this, [this] { InsertChannel(); });
    return GroupBoxTools;
}

// The set hands the names over sorted and without duplicates. The list is cleared first, so a
// repeated call rebuilds it instead of appending.
void TFormMathsExpressionEditor::FillFunctionList()
{
    std::set<std::string> names;
    CMathsFunctionManager::Instance()->GetFunctionNames(names);
    ListBoxFunctions->clear();
    for (const std::string& name : names) {
        if (!name.empty())
            ListBoxFunctions->addItem(AnsiToUnicode(name));
    }
    // Making the first row current gives Insert Function a target before the user has picked one.
    if (ListBoxFunctions->count() > 0)
        ListBoxFunctions->setCurrentRow(0);
}

// Call this once, after BuildTools has made ChannelPanel and its layout: a further call would add
// another picker to the panel and point m_channelSelect at the new one.
void TFormMathsExpressionEditor::SetUpChannelPicker()
{
    // The set stays empty without a configuration or a helper; the picker is created all the same.
    IdentSet ids;
    if (m_configuration != nullptr && m_configuration->GetHelper() != nullptr)
        m_configuration->GetHelper()->GetUsedChannelIds(ids);
    m_channelSelect = new TChannelSelect(m_configuration, ChannelPanel, true, ids, -1);
    m_channelSelect->setObjectName(QStringLiteral("ChannelSelect"));
    ChannelPanel->layout()->addWidget(m_channelSelect);
    m_channelSelect->AllowUnusedPage = false;
    m_channelSelect->AllowIncompletePage = false;
    connect(m_channelSelect->PageControl1, &QTabWidget::currentChanged, this,
            [this] { m_channelSelect->PageChange(this); });
    // A double-click in the picker takes the same path as the Insert Channel button.
    m_channelSelect->OnChannelDblClick = [this](QObject*) { InsertChannel(); };
    m_channelSelect->FillTree();
    m_channelSelect->setVisible(true);
}

// Inserts at the caret by rebuilding the whole text. A negative caretAdvance puts the caret behind
// the inserted text; zero or more moves it that many characters from its old place. The expression
// is not checked here, so callers run CheckExpression afterwards.
void TFormMathsExpressionEditor::InsertText(const std::string& text, std::int32_t caretAdvance)
{
    std::string full = BoxText();
    // Read before SetBoxText replaces the contents, because both the insertion and the new caret
    // are worked out from the old position.
    const std::int32_t caret = StdMathsExpression->textCursor().position();
    // The box counts a line break as one position, while the text holds CR and LF. With the text
    // a, CR, LF, b, a caret before b is at box position 2 but at text index 3. The upper bound
    // matters because string insert throws on an index past the end.
    const std::int32_t index = std::min<std::int32_t>(BoxToTextPosition(full, caret),
                                                      static_cast<std::int32_t>(full.size()));
    full.insert(static_cast<std::size_t>(index), text);
    SetBoxText(full);
    StdMathsExpression->setFocus();
    QTextCursor cursor = StdMathsExpression->textCursor();
    const std::int32_t advance = caretAdvance < 0 ? static_cast<std::int32_t>(text.size()) : caretAdvance;
    // Adding the advance to a box position is exact only while the inserted text has no line
    // break. The limit keeps the position inside the document, as Qt refuses one beyond it.
    cursor.setPosition(std::min(caret + advance, static_cast<std::int32_t>(StdMathsExpression->toPlainText().size())));
    StdMathsExpression->setTextCursor(cursor);
}

void TFormMathsExpressionEditor::InsertOperator(const char* text)
{
    const std::string op(text);
    InsertText(op, static_cast<std::int32_t>(op.size()));
    CheckExpression(1);
}

void TFormMathsExpressionEditor::InsertFunction()
{
    if (ListBoxFunctions->count() > 0 && ListBoxFunctions->currentItem() != nullptr) {
        const std::string name = UnicodeToAnsi(ListBoxFunctions->currentItem()->text());
        std::string call;
        if (CMathsFunctionManager::Instance()->GetCallTemplate(name, call) && !call.empty()) {
            const std::size_t paren = call.find('(');
            // The caret lands just inside the parenthesis, ready for the first argument. For a
            // template such as abs(x) the parenthesis is at index 3, so the caret advances by 4. A
            // template without one leaves the caret in front of the inserted text.
            InsertText(call, paren == std::string::npos ? 0 : static_cast<std::int32_t>(paren) + 1);
        }
    }
    ShowSelectedFunctionHelp();
    CheckExpression(1);
}

// Without a current row the help on display stays as it is. The help text is looked up only after
// signatures were found; otherwise an empty help string is passed on.
void TFormMathsExpressionEditor::ShowSelectedFunctionHelp()
{
    if (ListBoxFunctions->count() == 0 || ListBoxFunctions->currentItem() == nullptr)
        return;
    const std::string name = UnicodeToAnsi(ListBoxFunctions->currentItem()->text());
    std::string help;
    std::set<std::string> signatures;
    if (!name.empty()) {
        const CMathsFunctionManager* functions = CMathsFunctionManager::Instance();
        if (functions->GetSignatureText(name, signatures))
            functions->GetHelpText(name, help);
    }
    ShowFunctionHelp(help, signatures);
}

void TFormMathsExpressionEditor::InsertChannel()
{
    InsertChannelById(m_channelSelect->GetSelectedChannel());
}

// Inserts the quoted name followed by the base unit in brackets: a channel Speed with the
// abbreviation km/h gives 'Speed'[km/h], and one without an abbreviation gives 'Speed'. An id
// below 1 or a null configuration makes the call do nothing.
void TFormMathsExpressionEditor::InsertChannelById(std::int16_t id)
{
    if (id < 1 || m_configuration == nullptr)
        return;
    const ChannelList& channels = *m_configuration->GetChannelList();
    // The same initial value as ResultantUnits in a new expression; it stays in force when the
    // channel list does not have the id.
    DisplayUnits units(22, 0, 0, -1);
    if (channels.HasChannel(id))
        units = channels.GetBaseDisplayUnits(id);
    const std::string& abbreviation = units.GetAbbreviation();
    const std::string unitsPart = abbreviation.empty() ? std::string() : "[" + abbreviation + "]";
    const std::string name = channels.GetChannelName(id, "Channel Not Found", "Channel Not Found");
    InsertText("'" + name + "'" + unitsPart, -1);
    CheckExpression(1);
}
