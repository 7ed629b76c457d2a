/*
 * Runs the dialog that lists a configuration's maths expressions and lets the user add, edit,
 * remove and reorder them. The edits go to a working copy of the list, but adding, editing and
 * removing also compile that copy straight into the live image. Cancel therefore has to put back
 * the code block saved at opening, while OK compiles once more and then copies the list to the
 * document. The row index in m_selected links the list view to the working copy and survives each
 * rebuild of the rows.
 */
#include "maths/editors/advanced_maths_channels_editor.h"

#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_states.h"
#include "app/controls/window_message.h"
#include "config/document/device_config_t.h"
#include "config/tree/calc_item_sections.h"
#include "device/kvr/dev_wft.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "maths/editors/debug_maths_expression_compiler.h"
#include "maths/editors/math_expression_operations.h"
#include "maths/editors/maths_expression_editor.h"
#include "maths/maths_code.h"
#include "maths/maths_code_fill.h"
#include "platform/ansi_text.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>
#include <iterator>

namespace {

// Null when there is no configuration or its image yields no maths block. This overload is for
// reading; writers use the one below, on the bytes a write handle lends them.
const std::uint8_t* AdvancedMathsBlock(const TFormAdvancedMathsChannelsEditor::Document* configuration)
{
    const std::uint8_t* block = nullptr;
    if (configuration == nullptr || !GetAdvancedMathsSettings(configuration->GetConstImage(), block))
        return nullptr;
    return block;
}

// The block in the bytes a handle on the configuration's image lends.
std::uint8_t* AdvancedMathsBlock(std::span<std::uint8_t> image)
{
    std::uint8_t* block = nullptr;
    return GetAdvancedMathsSettings(image, block) ? block : nullptr;
}

// Without a configuration the handle is a default-constructed one, so callers go straight to Edit
// without a test of their own.
CImageWriteHandle WriteImageOf(TFormAdvancedMathsChannelsEditor::Document* configuration)
{
    return configuration != nullptr ? configuration->WriteImage() : CImageWriteHandle();
}

} // namespace

TFormAdvancedMathsChannelsEditor::TFormAdvancedMathsChannelsEditor(Document* configuration, QWidget* owner)
    : TSetupDialog(owner), m_configuration(configuration)
{
    HelpContext = 1000;
    setObjectName(QStringLiteral("FormAdvancedMathsChannelsEditor"));
    setWindowTitle(QStringLiteral("Advanced Channel Maths Setup"));
    setMinimumSize(610, 400);
    KeepRectIn(CListViewFormStates::Instance().GetState(QStringLiteral("Advanced Maths")));
    // The copy must be taken before any edit, because ListChanged writes into the live image and
    // Revert has nothing else to restore the block from. Without a block the capacity is not
    // raised here.
    if (const std::uint8_t* block = AdvancedMathsBlock(configuration)) {
        m_capacity = kAdvancedMathsCodeWords;
        m_openedBlock.assign(block, block + calc_sections::kAdvancedMathsBytes);
    }
    m_remaining = m_capacity;
    // A working copy: the document keeps its own list until Apply replaces it, which lets Revert
    // read the old one back.
    if (configuration != nullptr)
        m_expressions.assign(configuration->GetMathExpressions().begin(), configuration->GetMathExpressions().end());
    BuildControls();
    // The first full refresh runs once the window is up.
    PostWindowMessage(this, kRefreshMessage, 0, 0);
    // Hidden but still connected, so ShowDebugWindow works as soon as the button is made visible.
    DebugButton->setVisible(false);
}

TFormAdvancedMathsChannelsEditor::~TFormAdvancedMathsChannelsEditor() = default;

void TFormAdvancedMathsChannelsEditor::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Maths Channels"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* groupLayout = new QHBoxLayout(group);
    ListViewExpressions = new TListView(group);
    ListViewExpressions->setObjectName(QStringLiteral("ListViewExpressions"));
    ListViewExpressions->setAccessibleName(QStringLiteral("Maths Channels"));
    ListViewExpressions->setRootIsDecorated(false);
    ListViewExpressions->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewExpressions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewExpressions->setHeaderLabels({QStringLiteral("Output Channel"), QStringLiteral("Expression")});
    ListViewExpressions->header()->resizeSection(0, 180);
    groupLayout->addWidget(ListViewExpressions, 1);
    auto* listButtons = new QVBoxLayout;
    ButtonAdd = MakeDialogButton(QStringLiteral("&Add..."), "ButtonAdd", group);
    ButtonEdit = MakeDialogButton(QStringLiteral("&Edit..."), "ButtonEdit", group);
    ButtonRemove = MakeDialogButton(QStringLiteral("&Remove"), "ButtonRemove", group);
    ButtonRemoveAll = MakeDialogButton(QStringLiteral("R&emove All"), "ButtonRemoveAll", group);
    ButtonMoveUp3D = MakeDialogButton(QStringLiteral("\u25B2"), "ButtonMoveUp3D", group);
    ButtonMoveDown3D = MakeDialogButton(QStringLiteral("\u25BC"), "ButtonMoveDown3D", group);
    for (TStdButton* button : {ButtonAdd, ButtonEdit, ButtonRemove, ButtonRemoveAll, ButtonMoveUp3D, ButtonMoveDown3D})
        listButtons->addWidget(button);
    listButtons->addStretch();
    groupLayout->addLayout(listButtons);
    layout->addWidget(group, 1);

    auto* bottom = new QHBoxLayout;
    LblInstructionsRemaining = new QLabel(QStringLiteral("Bytes Remaining "), this);
    LblInstructionsRemaining->setObjectName(QStringLiteral("LblInstructionsRemaining"));
    bottom->addWidget(LblInstructionsRemaining, 1);
    DebugButton = MakeDialogButton(QStringLiteral("Debug"), "DebugButton", this);
    ButtonOk = MakeDialogButton(QStringLiteral("&OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("&Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    for (TStdButton* button : {DebugButton, ButtonOk, ButtonCancel, ButtonHelp})
        bottom->addWidget(button);
    layout->addLayout(bottom);

    connect(ButtonAdd, &QPushButton::clicked, this, [this] { AddExpression(); });
    connect(ButtonEdit, &QPushButton::clicked, this, [this] { EditSelected(); });
    connect(ListViewExpressions, &QTreeWidget::itemDoubleClicked, this, [this] { EditSelected(); });
    connect(ButtonRemove, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(ButtonRemoveAll, &QPushButton::clicked, this, [this] { RemoveAll(); });
    connect(ButtonMoveUp3D, &QPushButton::clicked, this, [this] { MoveSelected(true); });
    connect(ButtonMoveDown3D, &QPushButton::clicked, this, [this] { MoveSelected(false); });
    // Losing the selection leaves m_selected at the last selected row, so that Refresh can go back
    // to it.
    connect(ListViewExpressions, &QTreeWidget::itemSelectionChanged, this, [this] {
        QTreeWidgetItem* item = ListViewExpressions->currentItem();
        if (item != nullptr && item->isSelected())
            m_selected = ListViewExpressions->indexOfTopLevelItem(item);
    });
    // A click changes no expression, so mode 1 is enough: it updates the label and buttons without
    // rebuilding rows or counting instructions.
    connect(ListViewExpressions, &QTreeWidget::itemClicked, this, [this] { Refresh(1); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { Apply(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ApplicationHelpContext(HelpContext); });
    connect(DebugButton, &QPushButton::clicked, this, [this] { ShowDebugWindow(); });
    resize(640, 420);
}

bool TFormAdvancedMathsChannelsEditor::event(QEvent* event)
{
    // Receives the message posted by the constructor and does the first fill of the list and the
    // first instruction count.
    if (event->type() == static_cast<QEvent::Type>(kRefreshMessage)) {
        Refresh(3);
        return true;
    }
    return QDialog::event(event);
}

void TFormAdvancedMathsChannelsEditor::FormShow()
{
    PlaceWindow();
    if (RectState() != nullptr)
        RectState()->RestoreColumnWidths(ListViewExpressions);
}

void TFormAdvancedMathsChannelsEditor::FormClose(bool)
{
    // The window rectangle and column widths go into the state before Save is called on it;
    // FormShow reads the widths back from the same state.
    if (RectState() != nullptr) {
        RectState()->SaveWindowRect(this);
        RectState()->SaveColumnWidths(ListViewExpressions);
        RectState()->Save();
    }
}

// The modes add up: 1 updates the label, selection and buttons, 2 also rebuilds the rows, and 3
// also recounts the remaining instructions. Rows come first because the selection below is set on
// the new items.
void TFormAdvancedMathsChannelsEditor::Refresh(int mode)
{
    // Override cursors stack, so a return added between here and the restore at the end would
    // leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (mode >= 2)
        FillList();
    if (mode >= 3)
        m_remaining = RemainingInstructions();
    LblInstructionsRemaining->setText(QStringLiteral("%1 instructions available out of %2").arg(m_remaining).arg(m_capacity));
    ButtonAdd->setEnabled(m_remaining > 0);
    // A rebuild destroys the old items, so the selection is set again by index. The range test
    // covers a shorter list: after the last of three rows is removed, index 2 no longer exists and
    // no row is selected here.
    if (m_selected >= 0 && m_selected < ListViewExpressions->topLevelItemCount()) {
        QTreeWidgetItem* item = ListViewExpressions->topLevelItem(m_selected);
        ListViewExpressions->setCurrentItem(item);
        ListViewExpressions->scrollToItem(item);
    }
    const QTreeWidgetItem* current = ListViewExpressions->currentItem();
    // An item can be current without being selected, so both are tested. Remove All follows the
    // same rule and needs a selected row too.
    const bool rowSelected = current != nullptr && current->isSelected();
    for (TStdButton* button : {ButtonEdit, ButtonRemove, ButtonRemoveAll, ButtonMoveDown3D, ButtonMoveUp3D})
        button->setEnabled(rowSelected);
    QApplication::restoreOverrideCursor();
}

void TFormAdvancedMathsChannelsEditor::FillList()
{
    ListViewExpressions->setUpdatesEnabled(false);
    {
        // With signals blocked, clearing the rows does not run the selection handler, so
        // m_selected still holds the row that Refresh selects next.
        const QSignalBlocker guard(ListViewExpressions);
        ListViewExpressions->clear();
        for (Expression& expression : m_expressions) {
            // Building the item with the view as parent appends it, which keeps row n on
            // expression n; FindSelectedNode relies on that.
            auto* item = new QTreeWidgetItem(ListViewExpressions);
            item->setText(0, AnsiToUnicode(GetOutputChannelName(expression, m_configuration)));
            item->setText(1, AnsiToUnicode(GetDisplayText(expression)));
        }
    }
    ListViewExpressions->setUpdatesEnabled(true);
}

std::int32_t TFormAdvancedMathsChannelsEditor::RemainingInstructions()
{
    // Sums the whole working list, including changes not yet accepted. The result is not clamped:
    // it goes below zero when the expressions need more than the capacity, and Refresh then
    // disables Add.
    std::int32_t used = 0;
    for (Expression& expression : m_expressions)
        used += GetInstructionCount(expression, m_configuration);
    return m_capacity - used;
}

// Follows a change to the content of the working list. The flag is set before the image is
// written, as Revert does nothing without it. The compile result is dropped here; a failure is
// reported when Apply compiles again.
void TFormAdvancedMathsChannelsEditor::ListChanged()
{
    m_modified = true;
    Refresh(3);
    CompileAllIntoImage();
}

bool TFormAdvancedMathsChannelsEditor::CompileAllIntoImage()
{
    // Held over the compile, which looks channels up while it writes.
    return WriteImageOf(m_configuration).Edit([this](std::span<std::uint8_t> image) {
        // The block is looked up in the bytes lent for this edit, not kept from an earlier call.
        std::uint8_t* block = AdvancedMathsBlock(image);
        if (block == nullptr)
            return false;
        // The messages stay local: callers learn just whether the compile succeeded, and Apply
        // shows one general text.
        std::list<std::string> errors;
        return FillAdvancedMathsArea<Dev_WFT>(block, m_configuration, m_expressions, errors);
    });
}

void TFormAdvancedMathsChannelsEditor::Apply()
{
    // Compiles even if ListChanged has just done so, because a move changes the order without
    // touching the image. The document's list is replaced after the compile succeeds, so a failure
    // leaves it as it was.
    if (CompileAllIntoImage()) {
        m_configuration->GetMathExpressions().assign(m_expressions.begin(), m_expressions.end());
        accept();
        return;
    }
    // Neither accept nor reject is called on this path, so the dialog stays open with the working
    // list intact for correction.
    setResult(0);
    ShowMessageBox(QStringLiteral("Failed to update configuration.\n\nOne or more advanced maths expressions could "
                                  "not be compiled."),
                   windowTitle(), MB_OK | MB_ICONERROR);
}

// Qt also calls this for Escape and the window's close button, so those undo the changes just as
// Cancel does. The revert comes before the base call ends the dialog.
void TFormAdvancedMathsChannelsEditor::reject()
{
    Revert();
    QDialog::reject();
}

void TFormAdvancedMathsChannelsEditor::Revert()
{
    if (!m_modified)
        return;
    // The block as it was at opening, byte for byte: compiling the old list
    // again could fail part way and leave other code behind.
    m_expressions.assign(m_configuration->GetMathExpressions().begin(), m_configuration->GetMathExpressions().end());
    WriteImageOf(m_configuration).Edit([this](std::span<std::uint8_t> image) {
        if (std::uint8_t* block = AdvancedMathsBlock(image))
            std::memcpy(block, m_openedBlock.data(), m_openedBlock.size());
    });
    // The list and block match the opening state again, so a second call returns at once.
    m_modified = false;
}

// The editor works on the expression itself through the pointer. True takes both an accepted
// dialog and a clean compile. For an expression already in the list, the instruction count passed
// in has its own share subtracted; a new one is not counted yet.
bool TFormAdvancedMathsChannelsEditor::EditExpression(Expression& expression)
{
    TFormMathsExpressionEditor editor(this, m_configuration, RemainingInstructions(), &expression);
    if (ExecDialog(editor) != QDialog::Accepted)
        return false;
    return CompilesCleanly(expression, m_configuration);
}

void TFormAdvancedMathsChannelsEditor::AddExpression()
{
    Expression expression;
    // Id 0 stands for no output channel yet: GetOutputChannelUnits refuses ids of 0 or below, so
    // such an expression does not compile.
    expression.SetOutputChannelId(0);
    if (!EditExpression(expression))
        return;
    const auto selected = FindSelectedNode();
    // Inserts before the selected row, or at the end when none is selected, since FindSelectedNode
    // then returns end(). With row 1 selected, the new expression becomes row 1 and, as m_selected
    // is still 1, ends up selected.
    m_expressions.insert(selected, expression);
    ListChanged();
}

void TFormAdvancedMathsChannelsEditor::EditSelected()
{
    const auto selected = FindSelectedNode();
    // The end() test has to come first, because *selected is dereferenced for the editor.
    if (selected != m_expressions.end() && EditExpression(*selected))
        ListChanged();
}

void TFormAdvancedMathsChannelsEditor::RemoveSelected()
{
    const auto selected = FindSelectedNode();
    if (selected == m_expressions.end())
        return;
    // m_selected is left alone, so the expression that moves up takes over the selection: removing
    // row 1 of three selects the former row 2.
    m_expressions.erase(selected);
    ListChanged();
}

void TFormAdvancedMathsChannelsEditor::RemoveAll()
{
    // Clears without asking; Cancel can still bring the list back from the document.
    m_expressions.clear();
    ListChanged();
}

void TFormAdvancedMathsChannelsEditor::MoveSelected(bool up)
{
    const auto selected = FindSelectedNode();
    if (m_expressions.size() < 2 || selected == m_expressions.end())
        return;
    if (up) {
        if (selected == m_expressions.begin())
            return;
        // The index moves before the swap because SwapExpressions refreshes the view and selects
        // from m_selected. Moving row 2 up sets it to 1, then rows 1 and 2 trade contents, so the
        // selection follows the expression.
        --m_selected;
        SwapExpressions(*selected, *std::prev(selected));
    } else {
        if (std::next(selected) == m_expressions.end())
            return;
        ++m_selected;
        SwapExpressions(*selected, *std::next(selected));
    }
}

// Trades the contents, not the list nodes, so iterators keep their positions. Nothing is compiled
// here: the new order reaches the image with the next ListChanged or Apply.
void TFormAdvancedMathsChannelsEditor::SwapExpressions(Expression& a, Expression& b)
{
    m_modified = true;
    if (&a != &b) {
        const Expression kept = a;
        a = b;
        b = kept;
    }
    // Mode 2 is enough, since swapping two expressions leaves the instruction total unchanged.
    Refresh(2);
}

std::list<TFormAdvancedMathsChannelsEditor::Expression>::iterator TFormAdvancedMathsChannelsEditor::FindSelectedNode()
{
    // Rows are laid out in list order, so the selected row's index is its position.
    QTreeWidgetItem* current = ListViewExpressions->currentItem();
    // The end() returned for no selection serves two purposes: most callers test it and stop,
    // while AddExpression uses it as the place to append.
    if (current == nullptr || !current->isSelected())
        return m_expressions.end();
    const int row = ListViewExpressions->indexOfTopLevelItem(current);
    // Keeps std::next inside the list should the view and the working copy differ in length.
    if (row < 0 || row >= static_cast<int>(m_expressions.size()))
        return m_expressions.end();
    return std::next(m_expressions.begin(), row);
}

void TFormAdvancedMathsChannelsEditor::ShowDebugWindow()
{
    const auto selected = FindSelectedNode();
    if (selected == m_expressions.end())
        return;
    TFormDebugMathsExpressionCompiler window(this, m_configuration);
    std::vector<std::int16_t> code;
    std::list<std::string> errors;
    // Works on the working copy, so unaccepted edits show too. Code stored in the expression is
    // reused while the channel dictionary's generation is unchanged; otherwise it is compiled
    // again.
    if (CompileMathExpressions(*selected, m_configuration, code, errors))
        window.ShowCode(code);
    else
        window.ShowErrors(errors);
    // The window is filled before it runs, because ExecDialog returns after it has closed.
    ExecDialog(window);
}
