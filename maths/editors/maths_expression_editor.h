#pragma once

#include "channels/units/display_units.h"
#include "maths/math_expression.h"

#include <QDialog>

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

class CDeviceConfig;
class QColor;
class QGroupBox;
class QListWidget;
class QToolButton;
class TChannelSelect;
class TQuarnRichEdit;
class TStdButton;
class TStdComboBox;
class TStdEdit;
class TStdMemo;
struct Dev_WFT;

// The window in which the user writes one advanced maths expression: its
// output channel, its text and its resultant unit. The text is compiled on
// every change; the source expression is written only by a successful OK.
class TFormMathsExpressionEditor : public QDialog {
    Q_OBJECT
public:
    using Expression = CMathExpressionExt<Dev_WFT>;

    static constexpr int kFocusMessage = 2029;

    // The configuration and the expression are not owned; available counts
    // the code words still free with the source expression's own included.
    TFormMathsExpressionEditor(QWidget* owner, CDeviceConfig* configuration, std::int32_t available,
                               Expression* expression);
    ~TFormMathsExpressionEditor() override;

    // The channel picker's insertion for one channel id.
    void InsertChannelById(std::int16_t id);

    QGroupBox* GroupBox2;
    TStdEdit* EditOutputChannel;
    TStdButton* ButtonSelectOutputChannel;
    QGroupBox* GroupBoxMaths;
    TQuarnRichEdit* StdMathsExpression;
    TStdComboBox* CbxResultantUnits;
    TStdMemo* StdFunctionhelp;
    TStdMemo* StatusBarError;
    QGroupBox* GroupBoxTools;
    QWidget* ToolBarButtons;
    QListWidget* ListBoxFunctions;
    TStdButton* StdBttnInsertFunction;
    TStdButton* StdBttnInsertChannel;
    QWidget* ChannelPanel;
    TStdButton* ButtonOK;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;
    int HelpContext = 1006;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    QWidget* BuildTools();
    void FormCreate();

    bool CheckExpression(int mode);
    bool CheckInstructionBudget(std::list<std::string>& errors);
    void ShowErrors(const std::list<std::string>& errors, int mode);
    // start is an index of the CR-LF text.
    void ColourRange(std::int32_t start, std::int32_t length, const QColor& colour);
    void Commit();
    void SelectOutputChannel();
    void FillResultantUnits();
    void SelectExpressionUnits();
    void ApplyResultantUnits();
    void ShowCaretFunctionHelp();
    void ShowFunctionHelp(const std::string& help, const std::set<std::string>& signatures);
    void EnableEditing();
    void FocusFirstControl();
    std::string BoxText() const;
    void SetBoxText(const std::string& crlfText);

    // Tools.
    void FillFunctionList();
    void SetUpChannelPicker();
    void InsertText(const std::string& text, std::int32_t caretAdvance);
    void InsertOperator(const char* text);
    void InsertFunction();
    void ShowSelectedFunctionHelp();
    void InsertChannel();

    CDeviceConfig* m_configuration;
    Expression* m_source;
    Expression m_working;
    std::int32_t m_available;
    TChannelSelect* m_channelSelect = nullptr;
    std::vector<DisplayUnits> m_resultantUnits;
};
