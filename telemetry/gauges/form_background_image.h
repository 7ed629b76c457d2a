#pragma once

#include <QDialog>

class QFileDialog;
class QLabel;
class TFormGauges;
class TStdButton;
class TStdCheckBox;
class TStdEdit;

// "Set Background Image": the picture a gauge window shows behind its
// gauges, or none, and whether it is stretched to fill the window. The
// window changes only on OK.
class TFormBackgroundImage : public QDialog {
    Q_OBJECT
public:
    // window: the gauge window it edits (not owned).
    TFormBackgroundImage(TFormGauges* window, QWidget* owner);

    QLabel* Label1;
    TStdEdit* EditFileName;
    TStdButton* ButtonSelectFile;
    TStdButton* ButtonClearFile;
    TStdCheckBox* CheckBoxStretchToFit;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;
    QFileDialog* OpenPictureDialog1;

    void ButtonSelectFileClick();
    void ButtonClearFileClick();
    // A picture that cannot be loaded is reported and the dialog stays open.
    void ButtonOkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFormGauges& m_window;
};
