#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QRadioButton;
class TStdButton;
class TStdComboBox;

// How the first venues or vehicles are set up when there are none: the
// chosen option's number in Choice (-1 until OK), and for venues the region
// whose shipped files the first option imports.
class TFormImportVenues : public QDialog {
    Q_OBJECT
public:
    explicit TFormImportVenues(QWidget* owner);

    int Choice = -1;
    QString Region;
    int HelpContext = 1138;

    std::vector<QRadioButton*> Options;
    TStdComboBox* ComboBoxRegion;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    void RadioButtonClick();
    void ButtonOkClick();

protected:
    void showEvent(QShowEvent* event) override;
};

class TFormImportVehicles : public QDialog {
    Q_OBJECT
public:
    explicit TFormImportVehicles(QWidget* owner);

    int Choice = -1;
    int HelpContext = 1139;

    std::vector<QRadioButton*> Options;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    void ButtonOkClick();

protected:
    void showEvent(QShowEvent* event) override;
};
