#pragma once

#include "channels/units/display_units.h"
#include "config/checks/condition_list.h"

#include <QDialog>

#include <map>

class CChannelListFiler;
class ChannelList;
class CDeviceConfig;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TStdButton;

// "Change Comparison" / "Add Comparison": edits a copy of one comparison and
// writes its 28 bytes back only on an OK whose checks all passed.
class TFormConditionDetail : public QDialog {
    Q_OBJECT
public:
    TFormConditionDetail(QWidget* owner, COMPARISON* comparison, bool modifier, CDeviceConfig* config);
    TFormConditionDetail(QWidget* owner, COMPARISON* comparison, bool modifier, CChannelListFiler* filer);

    int HelpContext = 1084;

    QGroupBox* GroupBoxComparison;
    QLineEdit* EditChannel1;
    TStdButton* ButtonSelectChannel1;
    QLabel* LabelOperator;
    QComboBox* ComboBoxOperator;
    QRadioButton* RadioButtonValue;
    QLineEdit* EditValue;
    QLabel* LabelValueUnits;
    QRadioButton* RadioButtonChannel;
    QLineEdit* EditChannel2;
    TStdButton* ButtonSelectChannel2;
    QLabel* LabelDelay;
    QLineEdit* EditDelayTime;
    QLabel* LabelDelaySeconds;
    QGroupBox* GroupBoxAdvanced;
    QCheckBox* CheckBoxInvert;
    QGroupBox* GroupBoxModifier;
    QCheckBox* CheckBoxModifiersOn;
    QLabel* LabelModify;
    QLineEdit* EditModify;
    QLabel* LabelModifyUnits;
    QLabel* LabelModifyCount;
    QLineEdit* EditModifyCount;
    QCheckBox* CheckBoxResetDelay;
    QLineEdit* EditResetDelay;
    QLabel* LabelResetSeconds;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    TStdButton* ButtonHelp;

    // Removes an operator from the list offered; before the window is shown.
    void DisableOperator(eCOMPARE_TYPE op);
    bool ChannelListChanged() const { return m_channelListChanged; }

    void UpdateEnabledStates();
    void SelectChannel1Click();
    void SelectChannel2Click();
    void ButtonOKClick();

protected:
    // Lets the user pick a channel for a field of the working copy; true when
    // one was chosen. changed reports that the channel list was changed.
    virtual bool SelectChannel(std::int16_t& channel, bool& changed);
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void FillOperators();
    void ShowNames();
    bool ValidateEdit(QLineEdit* edit);
    bool ValidateAll();
    const ChannelList* Channels() const;
    bool IsGenerated(std::int16_t id) const;
    bool Ask(const QString& text, unsigned flags);
    void Inform(const QString& text, QWidget* focus);

    COMPARISON* m_target;
    COMPARISON m_copy;
    std::map<eCOMPARE_TYPE, bool> m_operators;
    DisplayUnits m_units;
    bool m_unitsKnown = false;
    bool m_modifier;
    bool m_channelListChanged = false;
    CDeviceConfig* m_config;     // not owned; may be null
    CChannelListFiler* m_filer;  // not owned; the config's when there is one
    bool m_built = false;
};
