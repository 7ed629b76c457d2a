#pragma once

#include "app/files/file_manager.h"

// The program's open dialog: the files of both folders; OK takes the
// selected one.
class CQrnOpenDialog : public TFormFileManager {
    Q_OBJECT
public:
    // An empty extra pattern lists only the extension's files.
    CQrnOpenDialog(QWidget* owner, const QString& typeName, int sharedKind, int personalKind,
                   const std::string& extension, const QString& extraPattern = QString());

protected:
    void FillFileList() override;
    void UpdateOkButton() override;
    void SetInitialFocus() override;
    void NameEditEntered() override;
    void SelectionChanged() override;
    void Accept() override;
};

// The program's save dialog: the files of the personal folder and a name box;
// OK takes the typed name in the personal folder, asking before it replaces a
// file.
class CQrnSaveDialog : public TFormFileManager {
    Q_OBJECT
public:
    CQrnSaveDialog(QWidget* owner, const QString& typeName, int sharedKind, int personalKind,
                   const std::string& extension);

protected:
    void FillFileList() override;
    void UpdateOkButton() override;
    void SetInitialFocus() override;
    void NameEditEntered() override;
    void SelectionChanged() override;
    void Accept() override;
};
