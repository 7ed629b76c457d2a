#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QListWidget;
class TStdButton;

// Lets the user base a new configuration on one of the template files that
// match a pattern, or on a blank configuration when there is none.
class TFormNewConfig : public QDialog {
    Q_OBJECT
public:
    // The pattern: the templates folder joined with "*." and the extension of
    // the current configuration version.
    TFormNewConfig(QWidget* owner, const std::string& searchPattern);

    // After OK: the full path of the chosen template; "" for a blank configuration.
    const std::string& TemplateFileName() const { return m_templateFileName; }

    int HelpContext = 1082;

    QLabel* Label1;
    QListWidget* ListBoxFiles;
    TStdButton* ButtonOk;
    TStdButton* ButtonHelp;
    TStdButton* ButtonCancel;

    void ButtonOkClick();
    void ListBoxFilesDblClick();
    void ButtonHelpClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string m_searchPattern;
    std::string m_templateFileName;
};
