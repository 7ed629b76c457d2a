#pragma once

#include "setup/outputs/form_aux_output_mode_editor.h"
#include "setup/outputs/auxiliary_mode_interfaces.h"

#include <memory>

class QGroupBox;
class QLabel;
class TStdButton;
class TStdChannelField;
class TStdEdit;
class TStdRadioButton;

// What each mode's Edit makes: its editor, bound to the mode, not shown.
std::unique_ptr<CAuxOutputModeEditorForm> MakeDutyEditor(IDutyAuxiliaryMode& mode, QWidget* owner, bool* modified);
std::unique_ptr<CAuxOutputModeEditorForm> MakeFrequencyEditor(IFrequencyAuxiliaryMode& mode, QWidget* owner,
                                                              bool* modified);
std::unique_ptr<CAuxOutputModeEditorForm> MakeDutyFrequencyEditor(IAuxiliaryMode& mode, QWidget* owner,
                                                                  bool* modified);
std::unique_ptr<CAuxOutputModeEditorForm> MakeLightEditor(ILightAuxiliaryMode& mode, QWidget* owner, bool* modified);
std::unique_ptr<CAuxOutputModeEditorForm> MakeOnOffEditor(ISwitchAuxiliaryMode& mode, QWidget* owner, bool* modified);
std::unique_ptr<CAuxOutputModeEditorForm> MakeVideoSyncEditor(IVideoSyncAuxiliaryMode& mode, QWidget* owner,
                                                              bool* modified);
std::unique_ptr<CAuxOutputModeEditorForm> MakeTimedEventsEditor(IAuxiliaryMode& mode, QWidget* owner,
                                                                bool* modified);

// A channel with two values scaled by it: the channel field, its select
// button, the two value fields and their unit labels.
struct CChannelValueGroup {
    QGroupBox* Group = nullptr;
    TStdChannelField* Channel = nullptr;
    TStdButton* Select = nullptr;
    TStdEdit* Value1 = nullptr;
    TStdEdit* Value2 = nullptr;
    QLabel* Value1Units = nullptr;
    QLabel* Value2Units = nullptr;
    DisplayUnits Units = UnknownChannelUnits();
    bool UnitsKnown = false;
};

// The duty cycle, frequency, and duty cycle and frequency editors: one or two
// channel groups, and a fixed value in fixed units for the first two.
class TFormAuxOutputChannelValues : public CAuxOutputModeEditorForm {
    Q_OBJECT
public:
    TFormAuxOutputChannelValues(IDutyAuxiliaryMode* duty, IFrequencyAuxiliaryMode* frequency, QWidget* owner);

    void LoadFromMode() override;
    bool ValidateAndStore() override;

    CChannelValueGroup Duty;
    CChannelValueGroup Freq;
    // The fixed frequency of a duty editor or the fixed duty of a frequency editor.
    TStdEdit* FixedValue = nullptr;
    QLabel* FixedUnits = nullptr;

protected:
    void ValidateOnExit(QLineEdit* edit) override;
    void BuildDutyGroup(const QString& selectCaption, const QString& label1, const QString& label2);
    void BuildFreqGroup(const QString& selectCaption, const QString& label1, const QString& label2);
    void BuildFixed(const QString& title, const QString& label, const QString& name);

private:
    void RefreshGroup(CChannelValueGroup& group, std::int16_t id);
    void RefreshChannels();
    void SelectChannel(CHANX& channel);
    // The checks in their order, from `only` alone when given.
    bool CheckValues(QLineEdit* only);
    bool CheckChannel(const CChannelValueGroup& group, std::int16_t id, const QString& kind);

    IDutyAuxiliaryMode* m_duty;           // not owned; null in a frequency editor
    IFrequencyAuxiliaryMode* m_frequency; // not owned; null in a duty editor
};

class TFormAuxOutputDuty : public TFormAuxOutputChannelValues {
    Q_OBJECT
public:
    TFormAuxOutputDuty(IDutyAuxiliaryMode* mode, QWidget* owner);
};

class TFormAuxOutputFreq : public TFormAuxOutputChannelValues {
    Q_OBJECT
public:
    TFormAuxOutputFreq(IFrequencyAuxiliaryMode* mode, QWidget* owner);
};

class TFormAuxOutputDutyFreq : public TFormAuxOutputChannelValues {
    Q_OBJECT
public:
    TFormAuxOutputDutyFreq(IAuxiliaryMode* mode, QWidget* owner);
};

class TFormAuxOutputLight : public CAuxOutputModeEditorForm {
    Q_OBJECT
public:
    TFormAuxOutputLight(ILightAuxiliaryMode* mode, QWidget* owner);

    void LoadFromMode() override;
    bool ValidateAndStore() override;
    void EnableBrightnessControls();

    TStdChannelField* EditSourceChannel;
    TStdButton* ButtonSelectSourceChannel;
    TStdRadioButton* RadioButtonBrightnessValue;
    TStdEdit* EditBrightnessValue;
    TStdRadioButton* RadioButtonBrightnessChannel;
    TStdChannelField* EditBrightnessChannel;
    TStdButton* ButtonSelectBrightnessChannel;

private:
    void ShowNames();
    ILightAuxiliaryMode* m_mode; // not owned
};

class TFormAuxOutputOnOff : public CAuxOutputModeEditorForm {
    Q_OBJECT
public:
    TFormAuxOutputOnOff(ISwitchAuxiliaryMode* mode, QWidget* owner);

    void LoadFromMode() override;
    bool ValidateAndStore() override;

    TStdChannelField* EditSourceChannel;
    TStdButton* ButtonSelectSourceChannel;
    TStdRadioButton* RadioButtonLowActive;
    TStdRadioButton* RadioButtonHighActive;

private:
    ISwitchAuxiliaryMode* m_mode; // not owned
};

class TFormAuxOutputTimedEvents : public CAuxOutputModeEditorForm {
    Q_OBJECT
public:
    TFormAuxOutputTimedEvents(ITimedEventsMode* mode, QWidget* owner);

    void LoadFromMode() override;
    bool ValidateAndStore() override;

    TStdChannelField* EditOnTimeChannel;
    TStdButton* ButtonSelectOnTimeChannel;
    TStdChannelField* EditOffTimeChannel;
    TStdButton* ButtonSelectOffTimeChannel;

private:
    void ShowNames();
    ITimedEventsMode* m_mode; // not owned
};

class TFormAuxOutputVideoSync : public CAuxOutputModeEditorForm {
    Q_OBJECT
public:
    TFormAuxOutputVideoSync(IVideoSyncAuxiliaryMode* mode, QWidget* owner);

    void LoadFromMode() override {}
    bool ValidateAndStore() override;

private:
    IVideoSyncAuxiliaryMode* m_mode; // not owned
};
