/*
 * Declares a dialog bound by reference to the caller's ScopeViewContext, with a private copy that
 * the controls are filled from. The handlers are public and take their sender or focus target as
 * arguments, so they can be called without real events.
 */
#pragma once

#include "channels/dictionary/channel_list_entry.h"
#include "online/simulate/scope_view_context.h"

#include <QDialog>

class QCheckBox;
class QColorDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TColourPanel;

// "Oscilloscope View Options": edits a copy of the view's settings; OK
// writes the copy back.
class TFormScopeViewOptions : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 1096;

    TFormScopeViewOptions(ScopeViewContext& settings, QWidget* owner, const CHANNEL_LIST_ENTRY& channel);

    // BuildControls sets these pointers, and Qt parents own the widgets; they hold nothing usable
    // before it has run.
    TColourPanel* PanelBackgroundColor;
    TColourPanel* PanelTraceColor;
    TColourPanel* PanelLabelColor;
    TColourPanel* PanelGraticuleColor;
    TColourPanel* PanelBorderColor;
    QPushButton* ButtonBackgroundColor;
    QPushButton* ButtonTraceColor;
    QPushButton* ButtonLabelColor;
    QPushButton* ButtonGraticuleColor;
    QPushButton* ButtonBorderColor;
    QCheckBox* CheckBoxShowGraticule;
    QLineEdit* EditHorizontalDivisions;
    QSpinBox* UpDownHorizontalDivisions;
    QLineEdit* EditVerticalDivisions;
    QSpinBox* UpDownVerticalDivisions;
    QLineEdit* EditMinValue;
    QLabel* LabelMinValueUnits;
    QLineEdit* EditMaxValue;
    QLabel* LabelMaxValueUnits;
    QLineEdit* EditDuration;
    QLabel* LabelDurationUnits;
    QPushButton* ButtonUseDefaults;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;
    QColorDialog* ColorDialog1;

    void FormCreate();
    void ButtonHelpClick();
    void ButtonOkClick();
    void ButtonColorClick(QPushButton* sender);
    // focusTo is the widget about to receive the focus; passing ButtonCancel skips the check.
    void ValidateOnExit(QObject* sender, QWidget* focusTo);
    void ButtonUseDefaultsClick();
    // One field, or all of them in order (null) as OK does.
    bool ValidateFields(QLineEdit* field);
    void ShowSettings();

    const ScopeViewContext& Working() const { return m_working; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();

    // Refers to the caller's object, which must stay alive as long as the dialog.
    ScopeViewContext& m_settings;
    // Between opening and OK it holds picked colours and loaded defaults, but not yet the typed
    // text.
    ScopeViewContext m_working;
    CHANNEL_LIST_ENTRY m_channel;
};
