// File > Convert Logging Image over the program's own logging services: an
// image left by a retrieval becomes a logged-data file again.
#include "workflow/config_sender.h"
#include "app/dialogs/dialog_seam.h"
#include "app/shell/logging_services.h"
#include "details/event_details.h"
#include "foundation/named_directories.h"
#include "logging/kvr_logging_retrieve.h"
#include "tests/app/shell/form_main_test_support.h"
#include "tests/logging/logged_data_logger.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/scoped_named_directories.h"
#include "tests/support/test_support.h"
#include "tests/workflow/transfer_test_support.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace formmaintest;

// Picks the file in the image file window; every other window is a fault.
class ImageFileWindow : public IDialogSeam {
public:
    explicit ImageFileWindow(QString path) : m_path(std::move(path)), m_previous(SetDialogSeam(this)) {}
    ~ImageFileWindow() override { SetDialogSeam(m_previous); }
    int Exec(QDialog& dialog) override
    {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (files == nullptr || dialog.objectName() != QStringLiteral("OpenDialogImage")) {
            ADD_FAILURE() << "Unexpected window " << dialog.objectName().toStdString();
            return QDialog::Rejected;
        }
        Directory = files->directory().absolutePath();
        files->selectFile(m_path);
        return QDialog::Accepted;
    }
    QString Directory;

private:
    QString m_path;
    IDialogSeam* m_previous;
};

// The details confirmation of the conversion, answered OK as shown.
class ConfirmAsShown : public IEventDetails {
public:
    ConfirmAsShown() : m_previous(SetEventDetails(this)) {}
    ~ConfirmAsShown() override { SetEventDetails(m_previous); }
    bool EditVehicle(QWidget*, CVehicle&) override { return false; }
    bool EditVenue(QWidget*, CVenue&) override { return false; }
    void ShowDetails(QWidget*, int) override {}
    bool EditGpsCoordinates(QWidget*, std::int16_t, CVenue&) override { return false; }
    bool ConfirmLogDetails(QWidget*, const QString&, std::uint32_t, LogDetails&) override
    {
        ++Asked;
        return true;
    }
    int Asked = 0;

private:
    IEventDetails* m_previous;
};

class ConvertLoggingImage : public MainFormFixture {
protected:
    ConvertLoggingImage()
    {
        Folders.Set(LoggingImagesDir, QDir(Dir.path()).filePath("images").toStdString());
        Folders.Set(LoggedDataFilesDir, QDir(Dir.path()).filePath("data").toStdString());
        QDir(Dir.path()).mkpath("images");
        QDir(Dir.path()).mkpath("data");
    }

    // A retrieval that keeps the logger's data leaves its image behind.
    std::string RetrieveImage()
    {
        simlogger::SimLogger logger;
        transfertest::KvrDocument document;
        loggedtest::StoreLoggingConfiguration(logger, document, logger.Options().serial);
        loggedtest::SetLogStatus(logger, 4, 1, 1);
        loggedtest::GiveLogSector(logger, 0, 9);
        SetTelemetryMetadataPathSource([] { return std::string(); });
        LoggingShell shell;
        shell.connect = [&logger] {
            return std::make_unique<CDashComms>(transfertest::PipeTransport(logger), kDashCommsRememberIdentity,
                                                nullptr, std::set<eHALT_REASON> {});
        };
        shell.retrieveOptions = [] { return retrieve_options::NeverClear << retrieve_options::ChoiceShift; };
        shell.clock = {[&logger] { return static_cast<std::uint32_t>(logger.Now()); },
                       [&logger](int ms) { logger.AdvanceTime(ms); }};
        CKvrLoggingRetrieve retrieve(1, shell);
        retrieve.Run(nullptr, 0);
        EXPECT_EQ(retrieve.GetResult(), retrieve_result::Completed) << retrieve.GetMessage();
        QFile::remove(QString::fromStdString(retrieve.GetLoggedDataFileName()));
        return retrieve.GetImageFileName();
    }
    QStringList DataFiles() const { return QDir(QDir(Dir.path()).filePath("data")).entryList({"*.ld"}, QDir::Files); }

    QTemporaryDir Dir;
    kvrtest::ScopedNamedDirectories Folders;
    transfertest::QuietChannelFiles QuietFiles;
    ConfirmAsShown Details;
};

} // namespace

TEST_F(ConvertLoggingImage, MenuItemTurnsAKeptImageIntoALoggedDataFile)
{
    const std::string image = RetrieveImage();
    ASSERT_FALSE(image.empty());
    ASSERT_TRUE(DataFiles().isEmpty());

    // The program's own logging services, in place of the fixture's fake.
    Wiring.Logging = &ProgramLoggingServices();
    TFormMain& form = Create({QStringLiteral("/x")});
    ImageFileWindow window(QString::fromStdString(image));
    form.MenuItemConvertLoggingImage->trigger();

    EXPECT_EQ(window.Directory, QDir(Dir.path()).filePath("images"));
    // The image has no details stored with it: they are confirmed first.
    EXPECT_EQ(Details.Asked, 2) << "the retrieval and the conversion";
    ASSERT_EQ(DataFiles().size(), 1);
    const QFileInfo converted(QDir(QDir(Dir.path()).filePath("data")).filePath(DataFiles().first()));
    // The header and the three channels of one sector, well beyond the headers.
    EXPECT_GT(converted.size(), static_cast<qint64>(loggedtest::kSector) / 4);
}
