/*
 * Runs the open and save windows against a personal and a shared folder supplied by the fixture,
 * and checks what they show, which path they hand back and what they leave in the registry. A test
 * creates its files first, builds a window from a type name, the two folder kinds and an
 * extension, shows it, and then works the controls directly. Windows built with the same type name
 * share remembered state, so several tests close one window and open a second to see what was
 * kept. Prompts appear while a click is being handled, so their answers are queued before the
 * click.
 */
#include "app/files/file_dialogs.h"
#include "app/help/html_help.h"
#include "app/controls/list_view_states.h"
#include "foundation/prompt.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"
#include "tests/app/files/file_manager_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>

#include <vector>

using namespace fmtest;
using kvrtest::ScriptedPrompts;

namespace {

// Gives each test a type name from UniqueTypeName. The windows keep their state in a registry key
// named after the type, so tests sharing a name could see each other's stored selection and sort
// order.
class FileDialogs : public FileKindFolders {
protected:
    FileDialogs() : m_type(UniqueTypeName("Track Map")) {}

    // The state's values as stored under the vendor key.
    static QString StoredValue(const QString& form, const char* name)
    {
        TRegistry reg;
        OpenVendorUserKey(reg);
        // The false keeps this read from creating the key, so a state that was not stored gives
        // "(none)" just as a missing value does.
        if (!reg.OpenKey("Dash Preferences\\" + form, false) || !reg.ValueExists(name))
            return QStringLiteral("(none)");
        // Integers come back as decimal text, so callers compare with "0" or "1". The stored type
        // is lost here: an integer 1 and the string "1" look the same.
        return reg.GetDataType(name) == rdInteger ? QString::number(reg.ReadInteger(name)) : reg.ReadString(name);
    }

    QString m_type;
};

struct Named {
    const char* name;
    QString text;
};

// Looks components up by object name and reads their "text" property, which lets one table cover
// labels, buttons, edit boxes and menu actions. An object without that property would read as an
// empty string. A failed ASSERT leaves this helper only; the calling test carries on.
void ExpectNamedComponents(const TFormFileManager& form, const std::vector<Named>& named)
{
    for (const Named& n : named) {
        QObject* object = form.findChild<QObject*>(n.name);
        ASSERT_NE(object, nullptr) << n.name;
        EXPECT_EQ(object->property("text").toString(), n.text) << n.name;
    }
}

} // namespace

TEST_F(FileDialogs, OpenDialogHasItsNamedComponents)
{
    // The kinds are passed shared first, personal second, and the extension has no dot.
    CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
    EXPECT_EQ(form.windowTitle(), "Select " + m_type);
    EXPECT_EQ(form.objectName(), "FormFileManager");
    EXPECT_EQ(form.size(), QSize(710, 515));
    EXPECT_EQ(form.minimumSize(), QSize(500, 400));
    // Here the name box only mirrors the selected row; the save window makes the same box
    // editable.
    EXPECT_TRUE(form.EditName->isReadOnly());
    EXPECT_TRUE(form.ButtonOk->isDefault());
    // The texts include the ampersands that mark the shortcut letters, so a changed shortcut fails
    // here too. An empty text means the component exists and starts blank.
    ExpectNamedComponents(form, {{"LabelSearchText", "Search :"}, {"LabelName", "Selected :"},
                                 {"ButtonImport", "&Import..."}, {"ButtonExport", "&Export..."},
                                 {"ButtonDuplicate", "D&uplicate..."}, {"ButtonRename", "Rena&me..."},
                                 {"ButtonDelete", "&Delete"}, {"ButtonSettings", "&Settings"},
                                 {"ButtonOk", "OK"}, {"ButtonCancel", "Cancel"}, {"ButtonHelp", "&Help"},
                                 {"MenuItemSelect", "&Select"}, {"MenuItemExport", "&Export"},
                                 {"MenuItemDuplicate", "D&uplicate"}, {"MenuItemRename", "Rena&me"},
                                 {"MenuItemDelete", "&Delete"}, {"EditSearchText", ""}, {"LabelWarning", ""}});
    for (const char* name : {"ListView", "ImageWarning", "PopupMenu1", "N1", "N2"})
        EXPECT_NE(form.findChild<QObject*>(name), nullptr) << name;
    EXPECT_EQ(form.ListView->headerItem()->text(0), "Name");
    EXPECT_EQ(form.ListView->headerItem()->text(1), "Modified");
    EXPECT_EQ(form.ListView->headerItem()->text(2), "Attributes");
    EXPECT_EQ(form.ListView->columnWidth(0), 265);
    EXPECT_EQ(form.ListView->columnWidth(1), 160);
    EXPECT_EQ(form.ListView->columnWidth(2), 160);
    EXPECT_TRUE(form.N1->isSeparator());
    // The window is not shown yet, so isVisible() would be false for every child and prove
    // nothing. isVisibleTo() tells whether the picture would appear once the window does.
    EXPECT_FALSE(form.ImageWarning->isVisibleTo(&form));
}

TEST_F(FileDialogs, OpenDialogWithoutFilesOffersOnlyTheFolderCommands)
{
    CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
    ShowWith(form);
    EXPECT_EQ(form.ListView->topLevelItemCount(), 0);
    // These commands need a selected row, and an empty list cannot supply one.
    for (QPushButton* button : {form.ButtonOk, form.ButtonExport, form.ButtonDuplicate, form.ButtonDelete,
                                form.ButtonRename})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    for (QPushButton* button : {form.ButtonImport, form.ButtonSettings, form.ButtonCancel, form.ButtonHelp})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_FALSE(form.MenuItemSelect->isEnabled());
    // focusWidget() names the child that holds the focus within its window even when the window is
    // not the active one, so the check does not depend on the desktop.
    EXPECT_EQ(form.focusWidget(), form.EditSearchText);
    form.grab().save(kvrtest::ArtefactPath("file_open_dialog_empty.png"));

    // OK without a selection does nothing.
    form.ButtonOkClick();
    // The handler was called directly because click() does nothing on a disabled button. This way
    // the handler's own refusal is tested.
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.FileName, "");
}

TEST_F(FileDialogs, OpenDialogGivesTheChosenPathAndRemembersIt)
{
    // Both folders get a "Spa", so a title alone does not identify a row; the attributes column
    // has to tell them apart. "Monza" sorts before them and serves as the recognisable first row.
    MakeFile(Personal("Spa.mp1"), "");
    MakeFile(Shared("Monza.mp1"), "");
    MakeFile(Shared("Spa.mp1"), "");
    {
        CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
        ShowWith(form);
        EXPECT_EQ(SelectedTitle(form), "Monza") << "without a stored selection the first row";
        EXPECT_EQ(form.EditName->text(), "Monza");
        EXPECT_TRUE(form.ButtonOk->isEnabled());
        form.grab().save(kvrtest::ArtefactPath("file_open_dialog.png"));
        ClickRow(form, RowOf(form, "Spa", "Read-only"));
        EXPECT_EQ(form.EditName->text(), "Spa");
        form.ButtonOk->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_FALSE(form.isVisible());
        // The personal folder has a file of the same name, so this fails if the path is looked up
        // by title instead of taken from the chosen row.
        EXPECT_EQ(form.FileName, Ansi(Shared("Spa.mp1")));
    }
    // The selection is stored as a title without extension, and the type beside it is the folder's
    // location: 0 for shared, 1 for personal.
    EXPECT_EQ(StoredValue(m_type, "Selection"), "Spa");
    EXPECT_EQ(StoredValue(m_type, "Selection Type"), "0");

    // The next window preselects that file in that folder.
    {
        CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
        ShowWith(form);
        // Items are compared by address, since both "Spa" rows would pass a comparison of titles.
        EXPECT_EQ(form.ListView->currentItem(), form.ListView->topLevelItem(RowOf(form, "Spa", "Read-only")));
        EXPECT_EQ(form.focusWidget(), form.EditSearchText);
        // A double-click accepts the row.
        const int row = RowOf(form, "Spa", "");
        ClickRow(form, row);
        // The signal is emitted directly, so no mouse position is needed. The row was clicked
        // first, as a real double-click would also have selected it.
        form.ListView->itemDoubleClicked(form.ListView->topLevelItem(row), 0);
        EXPECT_EQ(form.FileName, Ansi(Personal("Spa.mp1")));
    }

    // Gone from that folder: the first row again.
    QFile::remove(Personal("Spa.mp1"));
    {
        // The stored choice is now the personal "Spa", which has just been removed. The shared
        // "Spa" still has that title, yet it must not be taken: a stored selection matches on
        // title and folder together.
        CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
        ShowWith(form);
        EXPECT_EQ(form.ListView->currentItem(), form.ListView->topLevelItem(0));
        EXPECT_EQ(SelectedTitle(form), "Monza");
        form.reject();
    }
}

TEST_F(FileDialogs, InitialSelectionMatchesTitleAndLocation)
{
    MakeFile(Personal("spa.mp1"), "");
    MakeFile(Shared("Spa.mp1"), "");
    MakeFile(Shared("Aaa.mp1"), "");
    struct Case {
        int location;
        const char* attributes;
    };
    // Location 1 asks for the personal row, 0 for the shared one and -1 for either, so the
    // attributes are not compared for -1. "Aaa" sorts first, which makes a fall back to the first
    // row visible as a failure.
    for (const Case c : {Case{1, ""}, Case{0, "Read-only"}, Case{-1, ""}}) {
        SCOPED_TRACE(c.location);
        CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
        form.SetInitialSelection("SPA", c.location);
        ShowWith(form);
        QTreeWidgetItem* current = form.ListView->currentItem();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->text(0).toLower(), "spa");
        if (c.location != -1) {
            EXPECT_EQ(current->text(2), c.attributes);
        }
    }
}

TEST_F(FileDialogs, SaveDialogChecksTheTypedName)
{
    MakeFile(Personal("Spa.mp1"), "");
    MakeFile(Shared("Shared only.mp1"), "");
    CQrnSaveDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
    form.SetInitialSelection("Spa", 1);
    EXPECT_EQ(form.windowTitle(), "Save " + m_type);
    EXPECT_EQ(form.LabelName->text(), "Save as :");
    EXPECT_EQ(form.ButtonOk->text(), "Save");
    // An action reports its own visible flag, so unlike a widget it can be checked before the
    // window is shown.
    EXPECT_FALSE(form.MenuItemSelect->isVisible());
    EXPECT_FALSE(form.N1->isVisible());
    EXPECT_FALSE(form.EditName->isReadOnly());
    ShowWith(form);
    EXPECT_EQ(RowTitles(form), QStringList{"Spa"}) << "the shared folder is not listed";
    EXPECT_EQ(form.EditName->text(), "Spa");
    // The proposed name is fully selected, so the first key typed replaces it.
    EXPECT_EQ(form.EditName->selectedText(), "Spa");
    EXPECT_EQ(form.focusWidget(), form.EditName);

    struct Case {
        const char* name;
        bool warning;
        bool save;
    };
    // A forbidden character warns and blocks saving, a blank name blocks without a warning, and
    // blanks around or inside a name are allowed: " Monza " can be saved.
    const Case cases[] = {
        {"Spa?", true, false}, {"a:b", true, false},   {"x|y", true, false}, {"<", true, false},
        {"", false, false},    {"   ", false, false}, {" Monza ", false, true}, {"Spa 2", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.EditName->setText(c.name);
        EXPECT_EQ(form.ImageWarning->isVisible(), c.warning);
        EXPECT_EQ(form.LabelWarning->text(),
                  c.warning ? QStringLiteral("The following characters cannot be used: \\ / : * ? \" < > |") : QString());
        EXPECT_EQ(form.ButtonOk->isEnabled(), c.save);
    }
    // This name is outside the table because a const char* would end at the null character, while
    // a QString keeps it as a fourth character. Saving must be blocked although the warning's list
    // does not mention it.
    form.EditName->setText(QStringLiteral("nul") + QChar(0));
    EXPECT_FALSE(form.ButtonOk->isEnabled());
    form.EditName->setText("Spa?");
    form.grab().save(kvrtest::ArtefactPath("file_save_dialog_invalid_name.png"));
    form.ButtonOkClick();
    EXPECT_TRUE(form.isVisible()) << "an invalid name is never taken";

    // Entering the name box drops the list's selection; picking a row fills it.
    ClickRow(form, 0);
    EXPECT_EQ(form.EditName->text(), "Spa");
    // Called directly in place of moving the focus into the box. The list loses its selection, but
    // the text already taken from the row has to survive.
    form.EditNameEnter();
    EXPECT_EQ(SelectedTitle(form), "(none)");
    EXPECT_EQ(form.EditName->text(), "Spa");

    form.EditName->setText("  New track ");
    form.ButtonOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The blanks around the typed name are dropped and the window's extension is added: "  New
    // track " becomes "New track.mp1" in the personal folder.
    EXPECT_EQ(form.FileName, Ansi(Personal("New track.mp1")));
}

TEST_F(FileDialogs, SavingOverAnExistingFileAsksFirst)
{
    MakeFile(Personal("Spa.mp1"), "");
    MakeFile(Personal("Race.kvr"), "");
    struct Case {
        int shared;
        int personal;
        const char* extension;
        const char* name;
        QString text;
    };
    // Both windows get the same type name, so the different wording comes from the folder kinds or
    // the extension: the track map prompt uses the type in lower case, the configuration prompt
    // has its own noun.
    const Case cases[] = {
        {QuarnTrackMapsDir, TrackMapsDir, "mp1", "Spa",
         "A " + m_type.toLower() + " with the name 'Spa' already exists.\r\n\r\nDo you want to overwrite it ?"},
        {QuarnKvrConfigFilesDir, KvrConfigFilesDir, "kvr", "Race",
         "An KVR configuration with the name 'Race' already exists.\r\n\r\nDo you want to overwrite it ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQrnSaveDialog form(nullptr, m_type, c.shared, c.personal, c.extension);
        ShowWith(form);
        form.EditName->setText(c.name);
        {
            ScriptedPrompts prompts;
            prompts.Then(IDNO);
            form.ButtonOk->click();
            EXPECT_EQ(prompts.Last().Text, c.text);
            EXPECT_EQ(prompts.Last().Caption, "Save " + m_type);
            EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING);
        }
        EXPECT_TRUE(form.isVisible()) << "No keeps the dialog open";
        EXPECT_EQ(form.FileName, "");
        {
            // The same window is used again, so a No must leave the typed name and the Save button
            // ready for another try.
            ScriptedPrompts prompts;
            prompts.Then(IDYES);
            form.ButtonOk->click();
        }
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.FileName, Ansi(Personal(QString(c.name) + "." + c.extension)));
    }
}

TEST_F(FileDialogs, ClosingStoresTheSortAndTheRunKeepsPlaceAndWidths)
{
    // The dates run with the names, A older than B, so newest first gives B, A and cannot be
    // mistaken for the order by name.
    MakeFile(Personal("A.mp1"), "", QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    MakeFile(Personal("B.mp1"), "", QDateTime(QDate(2021, 1, 1), QTime(0, 0)));
    {
        CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
        ShowWith(form);
        form.ListView->header()->sectionClicked(1); // newest first
        form.ListView->setColumnWidth(0, 300);
        form.move(40, 50);
        form.resize(620, 480);
        form.reject();
    }
    EXPECT_EQ(StoredValue(m_type, "Sort Column"), "1");
    EXPECT_EQ(StoredValue(m_type, "Sort Direction"), "1");
    // Nothing was imported, so the value must be absent, not stored as an empty string.
    EXPECT_EQ(StoredValue(m_type, "Import Path"), "(none)");

    // This window has only the type name and the folders in common with the first one. Its order,
    // column width, position and size must therefore come from remembered state.
    CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
    ShowWith(form);
    EXPECT_EQ(RowTitles(form), QStringList({"B", "A"}));
    EXPECT_EQ(form.ListView->columnWidth(0), 300);
    EXPECT_EQ(form.pos(), QPoint(40, 50));
    EXPECT_EQ(form.size(), QSize(620, 480));
}

TEST_F(FileDialogs, HelpShowsTheDialogsTopic)
{
    std::vector<std::intptr_t> topics;
    SetApplicationHelpHandler([&](unsigned command, std::intptr_t data) {
        EXPECT_EQ(command, HELP_CONTEXT);
        topics.push_back(data);
        return true;
    });
    CQrnOpenDialog open(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
    CQrnSaveDialog save(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
    open.ButtonHelp->click();
    save.ButtonHelp->click();
    // The handler refers to the local topics vector, so it is taken off before that vector goes
    // out of scope.
    SetApplicationHelpHandler(nullptr);
    EXPECT_EQ(topics, (std::vector<std::intptr_t>{1140, 1146}));
}
