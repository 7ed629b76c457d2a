#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"
#include "device/ident_change_scope.h"
#include "maths/editors/channel_maths_section.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TFormConditionPanel;
struct Dev_WFT;
template <typename Dev>
class CDeviceConfigT;

// One channel maths entry: the operation, its two inputs (each a channel or
// a whole number), the scale of multiply and divide, the output, the
// condition and the condition result channel. The caller's entry is
// overwritten on OK only.
class TFormChannelAssignsDetail : public TSetupDialog {
    Q_OBJECT
public:
    using Document = CDeviceConfigT<Dev_WFT>;

    TFormChannelAssignsDetail(CHANNEL_MATHS_ENTRY* entry, QWidget* owner, Document* document);
    ~TFormChannelAssignsDetail() override;

    void ButtonOkClick();
    void ComboBoxOperationChange();
    void ComboBoxMultDivScaleChange();
    void RadioButtonSource1Click();
    void RadioButtonSource2Click();
    void ButtonSelectSourceChannel1Click();
    void ButtonSelectSourceChannel2Click();
    void ButtonSelectToChannelClick();
    void ButtonSelectConditionResultChannelClick();
    void CheckBoxConditionResultClick();
    // The check of one value field as it loses the focus.
    void ValidateOnExit(QLineEdit* edit);

    const CHANNEL_MATHS_ENTRY& Entry() const { return m_entry; }
    // Set when channel data changed while the editor was open.
    bool ChannelListChanged = false;

    QTabWidget* PageControl1;
    QWidget* TabSheetInputs;
    QWidget* TabSheetOutput;
    QRadioButton* RadioButtonSourceValue1;
    QLineEdit* EditSourceValue1;
    QLabel* LabelSourceValue1Units;
    QRadioButton* RadioButtonSourceChannel1;
    QLineEdit* EditSourceChannel1;
    QPushButton* ButtonSelectSourceChannel1;
    QLabel* LabelInput1BaseRes;
    QLabel* LabelInput1BaseResVal;
    QGroupBox* GroupBoxSource2;
    QRadioButton* RadioButtonSourceValue2;
    QLineEdit* EditSourceValue2;
    QLabel* LabelSourceValue2Units;
    QRadioButton* RadioButtonSourceChannel2;
    QLineEdit* EditSourceChannel2;
    QPushButton* ButtonSelectSourceChannel2;
    QLabel* LabelInput2BaseRes;
    QLabel* LabelInput2BaseResVal;
    QComboBox* ComboBoxOperation;
    QLabel* LabelMultDivScale;
    QComboBox* ComboBoxMultDivScale;
    QWidget* PanelPlaceholder;
    TFormConditionPanel* ConditionPanel;
    QLineEdit* EditToChannel;
    QPushButton* ButtonSelectToChannel;
    QLabel* LabelOutput1BaseResVal;
    QCheckBox* CheckBoxConditionResult;
    QLineEdit* EditConditionResultChannel;
    QPushButton* ButtonSelectConditionResultChannel;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void FormClose(bool ok) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void UpdateChannels();
    void ShowNames();
    void RefreshFromBox();
    void ApplyConditionResultRule();
    // The edit given checks that field alone; null runs the whole check.
    bool Check(QLineEdit* edit);
    bool Inform(const QString& text, QWidget* page, QWidget* focus);
    bool IsGenerated(std::int16_t id) const;
    bool PickOutput(std::int16_t& id);
    bool InputGroupShown() const;

    CHANNEL_MATHS_ENTRY* m_target; // the list window's
    CHANNEL_MATHS_ENTRY m_entry;
    Document* m_document; // not owned
    DisplayUnits m_units1;
    DisplayUnits m_units2;
    bool m_units1Known = false;
    bool m_units2Known = false;
    bool m_refreshing = false;
    CIdentChangeScope m_identChanges;
};
