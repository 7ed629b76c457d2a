#pragma once

#include "app/dialogs/setup_dialog.h"
#include "foundation/named_directories.h"

#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <string>
#include <vector>

class CListViewFormState;
class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QShowEvent;
class QTreeWidgetItem;
class TListView;

// The kind number that stands for no folder at all.
inline constexpr int NoFolderKind = NamedDirectoryCount;
// The older CAN comms setup files that the load dialogs list as well.
inline constexpr const char* OldCanCommsSetupPattern = "Quarn Q7800 Custom Set*.CC4";

// True when the path lies directly in the shared folder of the kind; letter
// case is ignored.
bool IsInSharedFolder(const std::string& path, int sharedKind);
// True when the path lies directly in the shared or the personal folder.
bool IsInFileManagerFolders(const std::string& path, int sharedKind, int personalKind);

// The program's own file window: the files of one type in the user's personal
// folder and (for opening) the shared read-only folder, with search, sorting,
// import, export, duplicate, rename, delete and the choice of the personal
// folder. It never reads or writes the chosen file itself.
class TFormFileManager : public TSetupDialog {
    Q_OBJECT
public:
    // One folder of the window; its path always ends in a delimiter, or is
    // empty when no kind is set.
    class CPath {
    public:
        virtual ~CPath() = default;
        virtual void SetKind(int kind) = 0;
        void SetPath(const std::string& path);

        int GetLocation() const { return m_location; }
        const std::string& GetPath() const { return m_path; }
        const QString& GetLabel() const { return m_label; }

    protected:
        CPath(int location, const QString& label) : m_location(location), m_label(label) {}

        int m_location;
        std::string m_path;
        QString m_label;
    };

    // The installed read-only folder: always the kind's default folder.
    class CSharedPath : public CPath {
    public:
        CSharedPath();
        void SetKind(int kind) override;
    };

    // The user's folder: the kind's named directory.
    class CPersonalPath : public CPath {
    public:
        CPersonalPath();
        void SetKind(int kind) override;
    };

    // One file of the list.
    class CFile {
    public:
        CFile(const CPath* folder, const std::string& fileName, const QDateTime& modified);

        void SetName(const std::string& fileName);
        const std::string& GetFileName() const { return m_fileName; }
        const std::string& GetTitle() const { return m_title; }
        QString GetLocationText() const;
        const std::string& GetExtension() const { return m_extension; }
        const std::string& GetFolder() const;
        std::string GetFullPath() const;
        int GetLocation() const;
        const QDateTime& GetModified() const { return m_modified; }
        QString GetModifiedText() const;

    private:
        const CPath* m_folder;
        std::string m_fileName;
        std::string m_extension;
        std::string m_title;
        QDateTime m_modified;
    };

    ~TFormFileManager() override;

    // Set-up before showing.
    void SetInitialSelection(const QString& title, int location);
    void SetOldFormatFilter(const QString& description, const QString& pattern);
    void SetCompatibleFormatFilter(const QString& description, const QString& pattern);

    // The result: the full path of the chosen file; empty until OK.
    std::string FileName;

    CSharedPath& SharedFolder() { return m_sharedFolder; }
    CPersonalPath& PersonalFolder() { return m_personalFolder; }
    const std::vector<std::unique_ptr<CFile>>& Files() const { return m_files; }
    CListViewFormState* FormState() const { return m_formState; }

    // Adds the files of the folder to the file list.
    void AddFolderFiles(const CPath& folder);
    // Brings a file into the personal folder under the new name (the source
    // name when empty) with the window's extension; its row goes in at the row
    // index (-1: at the end). 0 placed, 1 copy or conversion failed, 2 a file
    // of that name exists.
    int PlaceFile(const std::string& sourceFolder, const std::string& sourceName, const std::string& newName,
                  int rowIndex);
    // Converts an older or compatible format for the personal kinds 3 and 11;
    // false for every other kind and for any failure.
    bool ConvertFile(const std::string& source, const std::string& destination);

    TListView* ListView;
    QList<QIcon> ImageList1;
    QLabel* LabelSearchText;
    QLineEdit* EditSearchText;
    QLabel* LabelName;
    QLineEdit* EditName;
    QPushButton* ButtonImport;
    QPushButton* ButtonExport;
    QPushButton* ButtonDuplicate;
    QPushButton* ButtonRename;
    QPushButton* ButtonDelete;
    QPushButton* ButtonSettings;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;
    QLabel* ImageWarning;
    QLabel* LabelWarning;
    QMenu* PopupMenu1;
    QAction* MenuItemSelect;
    QAction* N1;
    QAction* MenuItemExport;
    QAction* N2;
    QAction* MenuItemDuplicate;
    QAction* MenuItemRename;
    QAction* MenuItemDelete;

    void FormShow() override;
    void FormClose(bool ok) override;
    void ListViewColumnClick(int column);
    void ListViewCompare(QTreeWidgetItem* Item1, QTreeWidgetItem* Item2, int& Compare) const;
    void ListViewContextPopup(const QPoint& pos);
    void ListViewKeyDown(QKeyEvent* event);
    void ListViewSelectItem();
    void EditSearchTextChange();
    bool EditSearchTextKeyDown(QKeyEvent* event);
    void EditNameEnter();
    void EditNameChange();
    void ButtonOkClick();
    void ButtonSettingsClick();
    void Import();
    void ExportSelected();
    void DuplicateSelected();
    void RenameSelected();
    void DeleteSelected();

protected:
    TFormFileManager(QWidget* owner, const QString& typeName, int sharedKind, int personalKind,
                     const std::string& extension, const QString& extraPattern);

    virtual void FillFileList() = 0;
    virtual void UpdateOkButton() = 0;
    virtual void SetInitialFocus() = 0;
    virtual void NameEditEntered() = 0;
    virtual void SelectionChanged() = 0;
    virtual void Accept() = 0;

    void LoadTypeIcon();
    void RefreshFileList();
    void AddFileRow(CFile* file, int rowIndex);
    void RestoreState();
    void SaveState();
    void UpdateButtons();
    void FilterFileList(const QString& searchText);
    void SelectInitialFile();
    void SortRows();
    static bool IsNameValid(const QString& name);
    void ShowFileError(const QString& caption, const QString& verb);
    int AskUser(const QString& text, const QString& caption, unsigned flags);
    std::string GetImportFolder() const;
    std::string GetExportFolder() const;
    CFile* SelectedFile() const;
    int SelectedRow() const;
    static CFile* RowFile(const QTreeWidgetItem* item);

    bool eventFilter(QObject* watched, QEvent* event) override;

    CSharedPath m_sharedFolder;
    CPersonalPath m_personalFolder;
    std::vector<std::unique_ptr<CFile>> m_files;
    int m_sortColumn = 0;
    std::array<bool, 3> m_sortDescending{};
    int m_iconIndex = 0;
    QString m_extraPattern;
    QString m_oldFormatDescription;
    QString m_oldFormatPattern;
    QString m_compatibleFormatDescription;
    QString m_compatibleFormatPattern;
    QString m_initialName;
    int m_initialLocation = -1;
    int m_sharedKind;
    int m_personalKind;
    CListViewFormState* m_formState;
    QString m_typeName;
    std::string m_extension;
};
