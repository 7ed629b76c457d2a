#pragma once

#include <QDialog>

class QFontDialog;
class QLineEdit;
class QTreeWidget;
class TStdButton;
class TStdCheckBox;
class TStdEdit;

// "Numeric List Options": the controls of the numeric list's settings.
// Nothing here changes the gauge yet; only Edit opens the channel options.
class TFormNumericListOptions : public QDialog {
    Q_OBJECT
public:
    explicit TFormNumericListOptions(QWidget* owner);

    TStdEdit* EditNamesWidth;
    TStdEdit* EditValuesWidth;
    TStdEdit* EditHistoryDepth;
    QTreeWidget* ListViewUserBcastChans;
    TStdButton* ButtonAdd;
    TStdButton* ButtonRemove;
    TStdButton* ButtonUserChanUp;
    TStdButton* ButtonUserChanDown;
    TStdButton* ButtonEdit;
    QLineEdit* EditFontName;
    TStdButton* ButtonSelectFont;
    TStdCheckBox* CheckBoxDefaultFont;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    // Shows the dialog modally; true when it closed with OK.
    bool Run();
    void ButtonEditClick();

protected:
    void showEvent(QShowEvent* event) override;
};
