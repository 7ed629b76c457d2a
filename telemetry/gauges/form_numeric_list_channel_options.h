#pragma once

#include <QDialog>

class QFrame;
class TStdButton;
class TStdCheckBox;
class TStdEdit;
class QLabel;

// "Numeric List Channel Options": the controls of one listed channel's
// settings, none of which has an action yet.
class TFormNumericListChannelOptions : public QDialog {
    Q_OBJECT
public:
    explicit TFormNumericListChannelOptions(QWidget* owner);

    TStdEdit* EditChannel;
    TStdButton* ButtonSelectChannel;
    TStdEdit* EditLabel;
    TStdCheckBox* CheckBoxLevel1;
    TStdEdit* EditMarker1;
    QLabel* LabelMarker1Units;
    TStdCheckBox* CheckBoxLevel2;
    TStdEdit* EditMarker2;
    QLabel* LabelMarker2Units;
    TStdButton* ButtonFGColor[3];
    TStdButton* ButtonBGColor[3];
    QFrame* PanelColor[3];
    TStdButton* ButtonHelp;
    TStdButton* ButtonCancel;
    TStdButton* ButtonOk;

protected:
    void showEvent(QShowEvent* event) override;
};
