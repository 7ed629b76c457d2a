#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// Lets the user pick one of the installed printers before a list is printed,
// or says that there is none.
class TFormSelectPrinter : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectPrinter(QWidget* owner);

    // With printers installed: shows the window modally and, when it closes
    // with OK, the chosen printer is the current one and the result is true.
    // Without: tells the user so and returns false.
    bool HasPrinters();

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QComboBox* ComboBoxPrinters;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;
    int HelpContext = 1079;

    void FormCreate();
    void FormShow();
    void ButtonOkClick();
    void ButtonHelpClick();

protected:
    void showEvent(QShowEvent* event) override;
};
