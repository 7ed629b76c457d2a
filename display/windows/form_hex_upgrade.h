#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

// The options of a display module firmware update: whether the module keeps
// its Panel Studio configuration or switches to a static display. The form
// is shared with the logger's update options; this use shows only the Panel
// Studio choice and the Update button.
class TFormHexUpgrade : public QDialog {
    Q_OBJECT
public:
    explicit TFormHexUpgrade(QWidget* owner);

    QGroupBox* GroupBoxRSSConfig;
    QLabel* LabelRSSConfig1;
    QLabel* LabelRSSConfig2;
    QCheckBox* CheckBoxPreserveRSSConfig;
    QGroupBox* GroupBox2;
    QLabel* LabelWarningLine1;
    QLabel* LabelWarningLine2;
    QLabel* LabelWarningLine3;
    QGroupBox* GroupBoxAutoUpgrade;
    QLabel* LabelAutoUpLine1;
    QLabel* LabelAutoUpLine2;
    QLabel* LabelAutoUpLine3;
    QCheckBox* CheckBoxDoUpgrade;
    QWidget* Panel1;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;
};

// Makes the display module's updater real: the slave senders' loader and
// options window, and the shell's display-module firmware file.
void InstallDisplayModuleFirmwareUpdate();
