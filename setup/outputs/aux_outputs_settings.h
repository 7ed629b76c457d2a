#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>

class CAuxOutputModeEditorForm;
class IAuxiliaryMode;
class IOutputPin;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class TStdButton;

// "Auxiliary Output Settings": the mode of one output pin, its enabled flag
// and the mode's own settings in the mode's editor. A confirmed change of
// mode reaches the pin at once; Cancel puts back the mode and the flag the
// pin had when the window opened.
class TFormAuxOutputsSettings : public QDialog {
    Q_OBJECT
public:
    TFormAuxOutputsSettings(IOutputPin* pin, QWidget* owner);
    ~TFormAuxOutputsSettings() override;

    int HelpContext = 1029;

    QGroupBox* GroupBoxMode;
    QLabel* Label1;
    QComboBox* ComboBoxMode;
    QCheckBox* CheckBoxEnabled;
    QFrame* PanelMode;
    QGroupBox* GroupBoxOff;
    QLabel* LabelOffMsg;
    QWidget* PanelButtons;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    TStdButton* ButtonHelp;

    CAuxOutputModeEditorForm* Editor() const { return m_editor.get(); }

    void ComboBoxModeChange();
    void ButtonOKClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RebuildModeArea();
    void ShowModeArea();

    IOutputPin* m_pin; // not owned
    std::unique_ptr<CAuxOutputModeEditorForm> m_editor;
    bool m_modified = false; // handed to the editors; nothing reads it
    // What Cancel puts back: a copy of the mode at open (owned until then)
    // with the id of the original, and the enabled flag.
    IAuxiliaryMode* m_originalMode = nullptr;
    std::string m_originalId;
    bool m_originalEnabled = false;
};

// The connections editor's entry: shows the window for the pin modally; true on OK.
bool EditAuxOutputSettings(IOutputPin* pin, QWidget* owner);
