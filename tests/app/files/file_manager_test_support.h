/*
 * Sets up files on disk for file manager tests, reads a form's list back as text, and builds
 * scripted answers for dialogs. The dialog helpers do nothing when called: each returns a reply
 * that acts later, on the dialog handed to it. The fixture owns a temporary folder with a personal
 * and a shared subfolder. The personal path is stored through the named directories, while the
 * shared path is given to a form by ShowWith just before it appears.
 */
#pragma once

#include "app/files/file_manager.h"
#include "app/controls/list_view.h"
#include "app/dialogs/request_filename.h"
#include "platform/ansi_text.h"
#include "tests/app/printing/report_test_support.h"
#include "tests/support/scoped_named_directories.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>

namespace fmtest {

using reporttest::ScriptedDialogs;

inline std::string Ansi(const QString& text)
{
    return UnicodeToAnsi(text);
}

// Writes a file with the given bytes and, when given, modification time.
inline void MakeFile(const QString& path, const QByteArray& bytes, const QDateTime& modified = QDateTime())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // An ASSERT here leaves only this helper, so the calling test carries on unless it checks for
    // the failure itself.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    // Buffered bytes go out before the time is set; written later, they would move the
    // modification time on again.
    file.flush();
    if (modified.isValid()) {
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // The marker tells a file that cannot be opened from an empty one, which gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The names in a folder, hidden ones included, sorted.
inline QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

inline QStringList RowTitles(const TFormFileManager& form)
{
    QStringList titles;
    for (int i = 0; i < form.ListView->topLevelItemCount(); ++i)
        titles.append(form.ListView->topLevelItem(i)->text(0));
    return titles;
}

inline int RowOf(const TFormFileManager& form, const QString& title, const QString& attributes = QString())
{
    for (int i = 0; i < form.ListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = form.ListView->topLevelItem(i);
        // Rows may share a title, so the third column decides between them. The default null
        // string equals empty text and so finds only a row without attributes.
        if (item->text(0) == title && item->text(2) == attributes)
            return i;
    }
    // ClickRow asserts that the row is not negative, so a failed search passed straight to it
    // fails the test there.
    return -1;
}

// Selects a row as a click does.
inline void ClickRow(TFormFileManager& form, int row)
{
    ASSERT_GE(row, 0);
    form.ListView->setCurrentItem(form.ListView->topLevelItem(row));
}

inline QString SelectedTitle(const TFormFileManager& form)
{
    const QList<QTreeWidgetItem*> selected = form.ListView->selectedItems();
    return selected.isEmpty() ? QStringLiteral("(none)") : selected.front()->text(0);
}

// Answers a name request: checks its caption and first text, types the name
// and clicks OK.
inline ScriptedDialogs::Reply EnterName(const QString& caption, const QString& firstText, const QString& name)
{
    // Captures copies, because the reply runs after EnterName has returned.
    return [=](QDialog& dialog) {
        auto* form = qobject_cast<TFormRequestFilename*>(&dialog);
        EXPECT_NE(form, nullptr) << dialog.objectName().toStdString();
        // EXPECT_NE does not stop the function, so a dialog of another type must be turned away
        // before form is used.
        if (!form)
            return int(QDialog::Rejected);
        EXPECT_EQ(form->windowTitle(), caption);
        EXPECT_EQ(form->EditFilename->text(), firstText);
        form->EditFilename->setText(name);
        EXPECT_TRUE(form->ButtonOk->isEnabled());
        form->ButtonOk->click();
        return form->result();
    };
}

// Answers a platform file dialog by choosing files of one folder.
inline ScriptedDialogs::Reply ChooseFiles(const QString& folder, const QStringList& names,
                                          QStringList* filters = nullptr, QString* title = nullptr)
{
    // The two optional pointers are copied as pointers, so their targets must still exist when the
    // dialog opens.
    return [=](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        EXPECT_NE(files, nullptr) << dialog.objectName().toStdString();
        if (!files)
            return int(QDialog::Rejected);
        if (filters)
            *filters = files->nameFilters();
        if (title)
            *title = files->windowTitle();
        files->setDirectory(folder);
        QString typed;
        // Several names become one quoted list: a.txt and b.txt give "a.txt" "b.txt" once the last
        // space is trimmed. A single name is passed without quotes.
        for (const QString& name : names)
            typed += QStringLiteral("\"") + name + QStringLiteral("\" ");
        files->selectFile(names.size() == 1 ? names.front() : typed.trimmed());
        return int(QDialog::Accepted);
    };
}

// Two folders of one file kind in a private temporary folder, the personal
// one stored as the user's choice.
class FileKindFolders : public ::testing::Test {
protected:
    // The root is made canonical so that symbolic links in the temporary path do not upset
    // comparisons of paths as text.
    FileKindFolders()
        : m_root(QFileInfo(m_dir.path()).canonicalFilePath()),
          m_personal(m_root + "/personal"),
          m_shared(m_root + "/shared")
    {
        QDir().mkpath(m_personal);
        QDir().mkpath(m_shared);
        m_folders.Set(TrackMapsDir, Ansi(m_personal));
        m_folders.Set(CommsSetupFilesDir, Ansi(m_personal));
        m_folders.Set(KvrConfigFilesDir, Ansi(m_personal));
    }

    // Each test's windows keep their own list state, which lasts for the run.
    static QString UniqueTypeName(const char* base)
    {
        // Shared by all tests of the run: base "Map" gives "Map 1" first, and the next call ends
        // in 2 whatever its base.
        static int counter = 0;
        return QString::fromLatin1(base) + QStringLiteral(" ") + QString::number(++counter);
    }

    template <class Dialog>
    void ShowWith(Dialog& form)
    {
        form.SharedFolder().SetPath(Ansi(m_shared));
        form.show();
        QApplication::processEvents();
    }

    QString Personal(const QString& name) const { return m_personal + "/" + name; }
    QString Shared(const QString& name) const { return m_shared + "/" + name; }

    // Must stay the first member: the paths below are initialised from it in declaration order.
    // Destruction runs in reverse, so m_folders goes before the folder is deleted.
    QTemporaryDir m_dir;
    QString m_root;
    QString m_personal;
    QString m_shared;
    kvrtest::ScopedNamedDirectories m_folders;
};

} // namespace fmtest
