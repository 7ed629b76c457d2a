// The Import CAN Database file window on a 1366 x 768 screen (this
// executable's offscreen screen): it opens over the comms setup window, not
// at the screen's corner, with the sizes, types and dates of its files whole.
#include "app/dialogs/dialog_seam.h"
#include "app/dialogs/window_fit.h"
#include "commssetup/windows/form_comms_setup.h"
#include "foundation/named_directories.h"
#include "tests/commssetup/test_form_support.h"
#include "tests/support/file_window_checks.h"
#include "tests/support/scoped_named_directories.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QTemporaryDir>

#include <functional>
#include <string>

namespace {

// Looks at the file window in place of the user, then cancels it.
class LookAtFileWindow : public IDialogSeam {
public:
    explicit LookAtFileWindow(std::function<void(QFileDialog&)> look)
        : m_look(std::move(look)), m_previous(SetDialogSeam(this))
    {
    }
    ~LookAtFileWindow() override { SetDialogSeam(m_previous); }
    int Exec(QDialog& dialog) override
    {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (files == nullptr) {
            ADD_FAILURE() << "unexpected window " << dialog.objectName().toStdString();
            return QDialog::Rejected;
        }
        ++Shown;
        m_look(*files);
        files->hide();
        return QDialog::Rejected;
    }
    int Shown = 0;

private:
    std::function<void(QFileDialog&)> m_look;
    IDialogSeam* m_previous;
};

TEST(CanDatabaseFileWindowFit, TheImportFileWindowOpensOverItsOwnerWithItsColumnsWhole)
{
    CWindowFitter::Install();
    commstest::DeviceTypesScope types;
    commstest::CommsDocument doc;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A large database, and a text file whose type is a long one.
    ASSERT_TRUE(kvrtest::PutFile(folder.path(), QStringLiteral("powertrain.dbc"), 829'952,
                                 QDateTime(QDate(2027, 1, 2), QTime(12, 49, 33))));
    ASSERT_TRUE(kvrtest::PutFile(folder.path(), QStringLiteral("notes.txt"), 1000,
                                 QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58))));
    kvrtest::ScopedNamedDirectories folders;
    folders.Set(CommsSetupFilesDir, folder.path().toStdString());

    CAN_COMMS_SETUP record;
    record.SetDeviceType(commstest::kCanReceive);
    record.SetName("Engine");
    record.SetReceiveTimeout(100);
    TFormCommsSetup form(nullptr, nullptr, &doc.Document, 0, &record);
    form.show();
    form.move(560, 120);
    std::string faults = "not shown";
    LookAtFileWindow look([&](QFileDialog& files) {
        EXPECT_EQ(files.windowTitle(), QStringLiteral("Import CAN Database"));
        files.selectNameFilter(QStringLiteral("All Files (*.*)"));
        faults = kvrtest::FileWindowMisfits(files, form, QStringLiteral("notes.txt"));
        EXPECT_TRUE(files.grab().save(kvrtest::ArtefactPath(QStringLiteral("can-database-file-window-1366x768.png"))));
    });
    form.ButtonImportDatabaseClick();
    EXPECT_EQ(look.Shown, 1);
    EXPECT_EQ(faults, "");
}

} // namespace
