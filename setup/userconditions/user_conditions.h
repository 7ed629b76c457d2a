#pragma once

#include "app/dialogs/setup_dialog.h"
#include "device/ident_change_scope.h"

#include "setup/userconditions/user_conditions_section.h"

class CDeviceConfig;
class CListViewFormState;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TFormConditionPanel;
class TFormConditionPanelSetReset;
class QLineEdit;

// The fifty user condition slots of the configuration, edited in a copy of
// the whole section that OK writes back.
class TFormUserConditions : public TSetupDialog {
    Q_OBJECT
public:
    static constexpr int kSlots = static_cast<int>(calc_sections::kUserConditionRoom);

    TFormUserConditions(CDeviceConfig* config, QWidget* owner);
    ~TFormUserConditions() override;

    void ButtonChangeClick();
    void ButtonClearClick();
    void ButtonOkClick();
    void FormShow() override;
    // Slot index 0 to 49.
    void SelectSlot(int slot);

    const USER_CONDITIONS_SECTION& Section() const { return m_section; }

    QLabel* SummaryLabel;
    QTableWidget* StringGridConditions;
    QPushButton* ButtonChange;
    QPushButton* ButtonClear;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void OkRequested() override { ButtonOkClick(); }
    void FormClose(bool ok) override;

private:
    void Fill();
    int CurrentSlot() const;

    CDeviceConfig* m_config; // not owned
    USER_CONDITIONS_SECTION m_section;
};

// One user condition: momentary or activate-deactivate comparisons driving
// an output channel. The caller's record is overwritten on OK only.
class TFormUserConditionDetail : public TSetupDialog {
    Q_OBJECT
public:
    TFormUserConditionDetail(USER_CONDITION_SETUP* record, QWidget* owner, CDeviceConfig* config);
    ~TFormUserConditionDetail() override;

    void RadioButtonClick();
    void ButtonSelectOutputChannelClick();
    void ButtonOkClick();

    QRadioButton* RadioButtonMomentary;
    QRadioButton* RadioButtonSetReset;
    QWidget* PanelMomentaryGroup;
    QLabel* LabelMomentaryDesc;
    QWidget* PanelMomentary;
    QWidget* PanelDummyCondition;
    QWidget* PanelSetReset;
    QLineEdit* EditOutputChannel;
    QPushButton* ButtonSelectOutputChannel;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;
    TFormConditionPanel* MomentaryPanel;
    TFormConditionPanelSetReset* SetResetPanel;
    TFormConditionPanel* DummyPanel;

protected:
    void FormClose(bool ok) override;

private:
    void RefreshNames();

    USER_CONDITION_SETUP* m_record; // the caller's
    USER_CONDITION_SETUP m_entry;
    CDeviceConfig* m_config; // not owned
    bool m_busy = false;
    CIdentChangeScope m_identChanges;
};
