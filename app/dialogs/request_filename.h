#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

// The characters a file name cannot hold: \ / : * ? " < > | and NUL.
bool ContainsInvalidFileNameChar(const QString& name);
// The warning shown beside a name that holds one of them.
QString InvalidFileNameCharsWarning();

// The window that asks for a file title; OK is enabled only for a trimmed
// name that is not empty and holds no character a file name cannot hold.
class TFormRequestFilename : public QDialog {
    Q_OBJECT
public:
    TFormRequestFilename(QWidget* owner, const QString& caption, const QString& prompt, const QString& text);

    // The name confirmed with OK, trimmed; empty until then.
    QString GetName() const { return m_name; }
    static bool IsNameValid(const QString& name);

    QLabel* LabelPrompt;
    QLineEdit* EditFilename;
    QLabel* ImageWarning;
    QLabel* LabelWarning;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

    void FormShow();
    void EditFilenameChange();
    void ButtonOkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_name;
};

// Asks the user for the name of a new, renamed or copied item. Each request
// opens its own window; a cancelled one keeps the last confirmed name.
class CRequestFilename {
public:
    explicit CRequestFilename(QWidget* owner) : m_owner(owner) {}

    bool RequestNewName(const QString& typeName);
    bool RequestRename(const QString& typeName, const QString& currentName);
    // Proposes the current name without a copy number " (n)" at its end.
    bool RequestDuplicateName(const QString& typeName, const QString& currentName);
    QString GetName() const { return m_name; }

    // "Setup (2)" gives "Setup"; any other name is given back unchanged.
    static QString NameWithoutCopyNumber(const QString& name);

private:
    bool Request(const QString& caption, const QString& prompt, const QString& firstText);

    QWidget* m_owner;
    QString m_name;
};
