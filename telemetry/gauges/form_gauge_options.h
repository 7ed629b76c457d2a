#pragma once

#include <QDialog>
#include <QFont>

#include <cstdint>

class QFontDialog;
class QLineEdit;
class QWidget;
class TStdButton;
class TStdCheckBox;
class TTelemetryGauge;

// What the gauges' options dialogs share: they work on copies and touch the
// gauge only on OK, title themselves with the gauge's caption, offer the
// gauge's font with "Use Default &Font" for following the window's font,
// carry a hidden Help button and come up centred on their owner.
class TFormGaugeOptions : public QDialog {
    Q_OBJECT
public:
    // The caption becomes caption + " - " + the gauge's caption when it has one.
    TFormGaugeOptions(TTelemetryGauge& gauge, const QString& caption, QWidget* owner);

    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;
    QLineEdit* EditFontName;
    TStdButton* ButtonSelectFont;
    TStdCheckBox* CheckBoxDefaultFont;
    QFontDialog* FontDialog1;

    // Shows the dialog modally; true when it closed with OK.
    bool Run();

    void ButtonOkClick();
    void ButtonSelectFontClick();
    void CheckBoxDefaultFontClick();

protected:
    // Every field is fine, or the user has been told which is not.
    virtual bool CheckFields() { return true; }
    // Sets the gauge's properties from the fields, in the kind's order.
    virtual void ApplyToGauge() = 0;
    // The font's part of ApplyToGauge: the working font, then whether the
    // gauge follows the window's font.
    void ApplyFont();
    // The OK and Cancel row, with the hidden Help button.
    QWidget* ButtonRow();
    // An information box titled with the dialog's caption.
    void Inform(const QString& text);
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    TTelemetryGauge& m_gauge;
    QFont m_workingFont;
};
