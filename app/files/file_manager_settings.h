#pragma once

#include <QDialog>
#include <QString>

#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

// Shows the read-only folder of a file type and lets the user choose another
// personal folder for it; only returns the choice, storing nothing.
class TFormFileManagerSettings : public QDialog {
    Q_OBJECT
public:
    // A kind of 33 (no folder) leaves its edit empty.
    TFormFileManagerSettings(QWidget* owner, const QString& typeName, int sharedKind, int personalKind);

    // The chosen folder with one trailing delimiter, set by OK.
    const std::string& GetUserPath() const { return m_chosenFolder; }

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* EditLocalMachinePath;
    QLineEdit* EditCurrentUserPath;
    QPushButton* ButtonBrowse;
    QPushButton* ButtonDefault;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

    void FormShow();
    void EditCurrentUserPathChange();
    void ButtonBrowseClick();
    void ButtonDefaultClick();
    void ButtonOkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_typeName;
    int m_personalKind;
    std::string m_defaultFolder;
    std::string m_chosenFolder;
    std::string m_browseStart;
};
