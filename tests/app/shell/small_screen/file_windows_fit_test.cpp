// File › Convert Logging Image's file window on a 1366 x 768 screen (this
// executable's offscreen screen): it opens over the main window, not at the
// screen's corner, with the sizes and dates of its files whole.
#include "app/dialogs/window_fit.h"
#include "foundation/named_directories.h"
#include "tests/app/shell/form_main_test_support.h"
#include "tests/support/file_window_checks.h"
#include "tests/support/scoped_named_directories.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace formmaintest;

class FileWindowsFit : public MainFormFixture {
protected:
    static void SetUpTestSuite() { CWindowFitter::Install(); }
};

TEST_F(FileWindowsFit, TheLoggingImageFileWindowOpensOverTheMainWindowWithItsColumnsWhole)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
    QTemporaryDir images;
    ASSERT_TRUE(images.isValid());
    // Sizes and times of their widest: 810 KiB, a two-digit hour.
    ASSERT_TRUE(kvrtest::PutFile(images.path(), QStringLiteral("logimage.001"), 829'952,
                                 QDateTime(QDate(2027, 1, 2), QTime(12, 49, 33))));
    ASSERT_TRUE(kvrtest::PutFile(images.path(), QStringLiteral("logimage.002"), 1000,
                                 QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58))));
    kvrtest::ScopedNamedDirectories folders;
    folders.Set(LoggingImagesDir, images.path().toStdString());

    TFormMain& form = Create();
    form.show();
    // Away from the screen's middle, so that a window placed over it is told
    // from one placed in the middle or at the corner.
    form.setGeometry(560, 240, 760, 480);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form.geometry() == QRect(560, 240, 760, 480); }));
    std::string faults = "not shown";
    Dialogs.OnShown = [&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (files == nullptr) {
            ADD_FAILURE() << "unexpected window " << dialog.objectName().toStdString();
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(files->windowTitle(), QStringLiteral("Open Image File"));
        faults = kvrtest::FileWindowMisfits(*files, form, QStringLiteral("logimage.001"));
        EXPECT_TRUE(files->grab().save(kvrtest::ArtefactPath(QStringLiteral("convert-logging-image-1366x768.png"))));
        files->hide();
        return int(QDialog::Rejected);
    };
    form.MenuItemConvertLoggingImage->trigger();
    EXPECT_EQ(faults, "");
}

} // namespace
