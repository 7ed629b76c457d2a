#pragma once

#include <QDialog>

#include <cstdint>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QToolBar;
class QToolButton;
class TStdButton;
class TStdCheckBox;
class TStdRadioButton;

// "Create Object": what to make for a channel dropped onto a pane, an input
// object that simulates it or an output object that shows it.
class TFormSimulateCreateGauge : public QDialog {
    Q_OBJECT
public:
    explicit TFormSimulateCreateGauge(QWidget* owner);

    // Set by the window before showing.
    std::int16_t ChannelId = 0;
    bool CanSimulate = false;
    bool CannotSimulateHere = false;
    // Set by GetChosenKind.
    bool OutputChosen = false;

    TStdButton* OkButton;
    TStdButton* CancelButton;
    QGroupBox* GroupBox1;
    TStdRadioButton* InputRadioButton;
    QWidget* InputPanel;
    QToolBar* InputToolBar;
    QToolButton* SimBarToolButton;
    QToolButton* SimButtonToolButton;
    TStdCheckBox* AutoInputCheckBox;
    TStdRadioButton* OutputRadioButton;
    QWidget* OutputPanel;
    QToolBar* OutputToolBar;
    QToolButton* BarToolButton;
    QToolButton* ChartToolButton;
    QToolButton* CompassToolButton;
    QToolButton* DialToolButton;
    QToolButton* NumericToolButton;
    QToolButton* LightToolButton;
    QToolButton* WheelToolButton;
    QToolButton* TrackToolButton;
    QToolButton* XYToolButton;
    TStdCheckBox* AutoOutputCheckBox;
    QLabel* ReasonLabel;

    void PopulateForm();
    void RadioChange();
    void AutoInputClick();
    void AutoOutputClick();
    void InputToolClick();
    void OutputToolClick();
    // After OK: the Tag of the pressed button of the chosen bar, 0 for none.
    int GetChosenKind();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* AddTool(QToolBar* bar, QButtonGroup* group, const char* name, const QString& hint);
    static void PressByTag(QToolBar* bar, int tag);
    static int PressedTag(QToolBar* bar);

    QButtonGroup* m_inputGroup;
    QButtonGroup* m_outputGroup;
};
