#pragma once

#include <QDialog>

#include <cstddef>

class CDisplaySection;

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// Copies chosen items of another display mode into the mode being set up,
// in the display section given, when OK is pressed.
class TFormDisplayAssign : public QDialog {
    Q_OBJECT
public:
    // section: the DISPLAY_SETUP of the working configuration, borrowed for
    // the dialog's life.
    TFormDisplayAssign(CDisplaySection& section, QWidget* owner, int targetMode);

    void UpdateCaption();
    void OkButtonClick();
    void ButtonHelpClick();

    int HelpContext = 1064;

    QRadioButton* RaceRadioButton;
    QRadioButton* PracticeRadioButton;
    QRadioButton* WarmupRadioButton;
    QGroupBox* Items;
    QLabel* ItemsImage;
    QCheckBox* BarCheckBox;
    QCheckBox* GearCheckBox;
    QCheckBox* TopCheckBox;
    QCheckBox* LeftCheckBox;
    QCheckBox* RightCheckBox;
    QCheckBox* BottomCheckBox;
    QCheckBox* TopOverCheckBox;
    QCheckBox* LeftOverCheckBox;
    QCheckBox* RightOverCheckBox;
    QCheckBox* BottomOverCheckBox;
    QCheckBox* GainLossCheckBox;
    QPushButton* OkButton;
    QPushButton* CancelButton;
    QPushButton* ButtonHelp;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QRadioButton* ModeButton(int mode) const;
    void CopyRange(int source, std::size_t offset, std::size_t bytes);

    CDisplaySection& m_section;
    int m_target;
};
