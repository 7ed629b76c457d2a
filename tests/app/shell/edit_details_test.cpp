// The main window's ways into the details window, with the details windows
// installed over the fake ones.
#include "app/dialogs/dialog_seam.h"
#include "app/shell/form_main.h"
#include "details/detail_confirm_options.h"
#include "details/details_collection.h"
#include "details/windows/form_details.h"
#include "foundation/named_directories.h"
#include "tests/app/shell/form_main_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/scoped_named_directories.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Keeps the caption and height of each details window and closes it.
class DetailsWindowsShown : public IDialogSeam {
public:
    // m_previous is declared last, so both vectors already exist when its initialiser puts this
    // object in place as the seam.
    DetailsWindowsShown() : m_previous(SetDialogSeam(this)) {}
    ~DetailsWindowsShown() override { SetDialogSeam(m_previous); }
    int Exec(QDialog& dialog) override
    {
        // The cast gives null for a window of another kind, which then goes to the seam that was
        // there before. A details window is not run at all: it is measured and answered at once.
        if (auto* details = qobject_cast<TFormDetails*>(&dialog)) {
            Captions.push_back(details->windowTitle());
            Heights.push_back(details->height());
            return 2;
        }
        return m_previous->Exec(dialog);
    }
    std::vector<QString> Captions;
    std::vector<int> Heights;

private:
    IDialogSeam* m_previous;
};

class EditDetails : public formmaintest::MainFormFixture {
protected:
    EditDetails()
    {
        // Each directory row gets a folder of its own, named after the row's number, below a
        // temporary directory, so the tests do not read the user's own details files.
        for (int row : {EventFilesDir, VenueFilesDir, VehicleFilesDir, LoggedDataFilesDir}) {
            const QString folder = m_folders.filePath(QString::number(row));
            QDir().mkpath(folder);
            m_rows.Set(row, folder.toStdString());
        }
        // The collections are shared instances. Dropping them after the rows are set keeps entries
        // from an earlier test out of this one.
        DropCollections();
    }
    ~EditDetails() override
    {
        // The main window goes first, while the collections it may use are still there. Of the
        // members, m_rows is declared after m_folders and so is destroyed before the folders are
        // removed.
        Form.reset();
        DropCollections();
    }
    static void DropCollections()
    {
        CEventVect::DropInstance();
        CVenueVect::DropInstance();
        CVehicleVect::DropInstance();
    }

private:
    QTemporaryDir m_folders;
    kvrtest::ScopedNamedDirectories m_rows;
};

TEST_F(EditDetails, TheMenuItemOpensTheDetailsEditor)
{
    TFormMain& form = Create();
    DetailsWindowsShown shown;
    form.MenuItemEditDetailsClick();
    // Checked with ASSERT because the next lines index the vectors.
    ASSERT_EQ(shown.Captions.size(), 1u);
    EXPECT_EQ(shown.Captions[0], "Details Editor");
    EXPECT_EQ(shown.Heights[0], 413);
}

TEST_F(EditDetails, YesToTheStartUpQuestionOpensTheDetailsEditor)
{
    // The options are one shared instance, so a copy is kept and written back at the end.
    const DetailConfirmOptions saved = DetailConfirmOptions::Instance();
    DetailConfirmOptions::Instance().OnStartApp = true;
    for (const bool outOfDate : {false, true}) {
        SCOPED_TRACE(outOfDate);
        // Set before the window is created and started, since the start-up question depends on it.
        Services.EventOutOfDate = outOfDate;
        Log.clear();
        DetailsWindowsShown shown;
        kvrtest::ScriptedPrompts prompts;
        if (outOfDate)
            prompts.Then(IDYES);
        Create();
        ASSERT_TRUE(RunStartup());
        if (outOfDate) {
            // The window may open from the event loop after the start-up call has returned, hence
            // the wait.
            ASSERT_TRUE(kvrtest::WaitFor([&] { return !shown.Captions.empty(); }));
            EXPECT_EQ(prompts.Last().Text,
                      "The current Event settings are out of date.\nDo you want to change the settings now ?");
            EXPECT_EQ(shown.Captions[0], "Details Editor");
        } else {
            EXPECT_TRUE(prompts.Asked().empty());
            EXPECT_TRUE(shown.Captions.empty());
        }
        // Destroyed inside the pass, while this pass's dialog seam and prompts are still in place,
        // so that the next pass starts with a new window.
        Form.reset();
    }
    DetailConfirmOptions::Instance() = saved;
}

} // namespace
