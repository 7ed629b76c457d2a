#pragma once

#include "app/dialogs/setup_dialog.h"
#include "config/records/math_expression_ext.h"

#include <cstdint>
#include <list>
#include <vector>

class CListViewFormState;
class QLabel;
class TListView;
class TStdButton;
struct Dev_WFT;
template <typename Dev>
class CDeviceConfigT;

// The ordered list of a configuration's advanced maths expressions: added,
// edited, removed and moved here, with the code of the whole list written
// into the configuration image after every change. OK hands the list to the
// configuration; Cancel, Escape and a close from the title bar put the list
// and the code block back as they were when the window opened. Its rectangle
// and column widths are kept for the next opening.
class TFormAdvancedMathsChannelsEditor : public TSetupDialog {
    Q_OBJECT
public:
    using Document = CDeviceConfigT<Dev_WFT>;
    using Expression = CMathExpressionExt<Dev_WFT>;

    static constexpr int kRefreshMessage = 2029;

    TFormAdvancedMathsChannelsEditor(Document* configuration, QWidget* owner);
    ~TFormAdvancedMathsChannelsEditor() override;

    void reject() override;

    TListView* ListViewExpressions;
    TStdButton* ButtonAdd;
    TStdButton* ButtonEdit;
    TStdButton* ButtonRemove;
    TStdButton* ButtonRemoveAll;
    TStdButton* ButtonMoveUp3D;
    TStdButton* ButtonMoveDown3D;
    QLabel* LblInstructionsRemaining;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;
    TStdButton* DebugButton;

protected:
    bool event(QEvent* event) override;
    void FormShow() override;
    void FormClose(bool ok) override;

private:
    void BuildControls();
    void Refresh(int mode);
    void FillList();
    std::int32_t RemainingInstructions();
    void ListChanged();
    bool CompileAllIntoImage();
    void Apply();
    void Revert();
    bool EditExpression(Expression& expression);
    void AddExpression();
    void EditSelected();
    void RemoveSelected();
    void RemoveAll();
    void MoveSelected(bool up);
    void SwapExpressions(Expression& a, Expression& b);
    std::list<Expression>::iterator FindSelectedNode();
    void ShowDebugWindow();

    Document* m_configuration;
    std::list<Expression> m_expressions;
    int m_selected = -1;
    std::int32_t m_capacity = 0;
    bool m_modified = false;
    std::int32_t m_remaining = 0;
    // The code block as it was at opening, for Cancel.
    std::vector<std::uint8_t> m_openedBlock;
};
