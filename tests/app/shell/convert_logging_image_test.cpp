// File > Convert Logging Image over the program's own logging services: an
// image left by a retrieval becomes a logged-data file again.
#include "workflow/config_sender.h"
#include "app/dialogs/dialog_seam.h"
#include "app/shell/logging_services.h"
#include "comms/command_words.h"
#include "config/document/config_image.h"
#include "details/event_details.h"
#include "details/windows/event_details_windows.h"
#include "details/windows/form_details.h"
#include "foundation/named_directories.h"
#include "logging/kvr_logging_retrieve.h"
#include "logging/logging_rates.h"
#include "tests/app/shell/form_main_test_support.h"
#include "tests/logging/logged_data_logger.h"
#include "tests/support/forked_child.h"
#include "tests/support/scoped_named_directories.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"
#include "tests/workflow/transfer_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

namespace {

using namespace formmaintest;

// Picks the file in the image file window; every other window is a fault.
class ImageFileWindow : public IDialogSeam {
public:
    explicit ImageFileWindow(QString path) : m_path(std::move(path)), m_previous(SetDialogSeam(this)) {}
    ~ImageFileWindow() override { SetDialogSeam(m_previous); }
    int Exec(QDialog& dialog) override
    {
        // The details window, when it is the one shown: OK, as it stands.
        if (auto* details = dynamic_cast<TFormDetails*>(&dialog); details != nullptr && AnswerDetails) {
            ShownLogFileName = details->LabelVenueOutput->toolTip();
            details->ButtonOkClick();
            return details->result();
        }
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
    bool AnswerDetails = false;
    // The log file name the details window showed.
    QString ShownLogFileName;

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
    bool ConfirmLogDetails(QWidget*, const QString&, std::uint32_t, LogDetails& details) override
    {
        ++Asked;
        if (ChosenEvent)
            details.Event = ChosenEvent;
        return true;
    }
    int Asked = 0;
    // The event the user picks for the file, when one.
    std::optional<std::vector<std::uint8_t>> ChosenEvent;

private:
    IEventDetails* m_previous;
};

// A retrieval that keeps the logger's data leaves its image behind.
// Told to, it stops for good as it comes to select the sector after that
// many: the image then holds their records and nothing after them.
std::string RetrieveImage(std::uint32_t sectors = 1, int stopAfter = -1)
{
    simlogger::SimLogger logger;
    transfertest::KvrDocument document;
    loggedtest::StoreLoggingConfiguration(logger, document, logger.Options().serial);
    loggedtest::SetLogStatus(logger, sectors + 3, sectors, sectors);
    for (std::uint32_t n = 0; n < sectors; ++n)
        loggedtest::GiveLogSector(logger, n, static_cast<std::uint8_t>(9 + n));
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
    int selected = 0;
    logger.WatchRequests([&](const simlogger::RequestRecord& request) {
        // A sector is selected once the one before is in the image.
        if (stopAfter < 0 || request.area != LoggingArea::SectorSelect || ++selected <= stopAfter)
            return;
        std::printf("writing %s\n", retrieve.GetImageFileName().c_str());
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
    });
    retrieve.Run(nullptr, 0);
    EXPECT_EQ(retrieve.GetResult(), retrieve_result::Completed) << retrieve.GetMessage();
    QFile::remove(QString::fromStdString(retrieve.GetLoggedDataFileName()));
    return retrieve.GetImageFileName();
}

// The frames of a full sector of the log the retrieval above gets.
std::uint32_t FramesPerSector()
{
    simlogger::SimLogger logger;
    transfertest::KvrDocument document;
    return loggedtest::StoreLoggingConfiguration(logger, document, logger.Options().serial).framesPerSector;
}

class ConvertLoggingImage : public MainFormFixture {
protected:
    ConvertLoggingImage()
    {
        Folders.Set(LoggingImagesDir, QDir(Dir.path()).filePath("images").toStdString());
        Folders.Set(LoggedDataFilesDir, QDir(Dir.path()).filePath("data").toStdString());
        QDir(Dir.path()).mkpath("images");
        QDir(Dir.path()).mkpath("data");
    }

    QStringList DataFiles() const { return QDir(QDir(Dir.path()).filePath("data")).entryList({"*.ld"}, QDir::Files); }
    QByteArray DataFile(const QString& name) const
    {
        QFile file(QDir(QDir(Dir.path()).filePath("data")).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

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

// The details window of the conversion names the file that is written: a
// partial image's file is named so there, before it is written so.
TEST_F(ConvertLoggingImage, TheDetailsWindowNamesThePartialFileThatIsWritten)
{
    const std::string retrieved = RetrieveImage(4);
    ASSERT_FALSE(retrieved.empty());
    // Two records whole and half of the third: less than its status gives.
    const qint64 record = static_cast<qint64>(loggedtest::kSector) + 12;
    const QString image = QDir(Dir.path()).filePath("images/car.img");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(retrieved), image));
    ASSERT_TRUE(QFile::resize(image, QFileInfo(image).size() - record - record / 2));

    IEventDetails* const scripted = SetEventDetails(nullptr);
    InstallEventDetailsWindows();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Wiring.Logging = &ProgramLoggingServices();
    TFormMain& form = Create({QStringLiteral("/x")});
    ImageFileWindow window(image);
    window.AnswerDetails = true;
    form.MenuItemConvertLoggingImage->trigger();
    SetEventDetails(scripted);

    ASSERT_EQ(DataFiles().size(), 1);
    const QString written = QDir(QDir(Dir.path()).filePath("data")).filePath(DataFiles().first());
    EXPECT_TRUE(written.endsWith(QStringLiteral("-partial.ld"))) << written.toStdString();
    EXPECT_EQ(window.ShownLogFileName.toStdString(), written.toStdString());
}

namespace {

// The folder the killed copy retrieves into.
constexpr const char* kKilledFolderVariable = "KVR_TEST_KILLED_RETRIEVAL_FOLDER";
constexpr int kChildBoundMs = 120000;

} // namespace

// Of six sectors, the ones read before the copy is killed.
constexpr int kSectorsRead = 3;

// The copy of the program the test below kills half-way through its
// read-out; on its own (without the folder to retrieve into) it is skipped.
// It is no window test: those take turns, and the test that kills it holds
// the turn.
TEST(KilledRetrievalCopy, RetrievesUntilKilled)
{
    if (!qEnvironmentVariableIsSet(kKilledFolderVariable))
        GTEST_SKIP() << "the copy of ConvertLoggingImage.AKilledRetrievalsImageConvertsAsPartial";
    const QDir shared(qEnvironmentVariable(kKilledFolderVariable));
    kvrtest::ScopedNamedDirectories folders;
    folders.Set(LoggingImagesDir, shared.filePath("images").toStdString());
    folders.Set(LoggedDataFilesDir, shared.filePath("data").toStdString());
    transfertest::QuietChannelFiles quietFiles;
    ConfirmAsShown details;
    RetrieveImage(6, kSectorsRead);
    ADD_FAILURE() << "the retrieval went on past its kill";
}

// A retrieval killed half-way through its read-out leaves an image that says
// it is not whole. Converted, it gives a file that says it is partial, by its
// name and its event's comment, with the samples of the sectors read, and
// the user is told; never a logged-data file that passes for a whole one.
// The copy that is killed is this program, run as the test above.
TEST_F(ConvertLoggingImage, AKilledRetrievalsImageConvertsAsPartial)
{
    const QDir images(QDir(Dir.path()).filePath("images"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kKilledFolderVariable, Dir.path());
    kvrtest::CForkedChild copy(QCoreApplication::applicationFilePath(),
                               {QStringLiteral("--gtest_filter=KilledRetrievalCopy.RetrievesUntilKilled")},
                               environment);
    ASSERT_TRUE(copy.Started());
    const QString image = copy.WaitForLine("writing ", std::chrono::milliseconds(kChildBoundMs));
    ASSERT_FALSE(image.isEmpty()) << copy.Output().toStdString();
    copy.Kill();

    // What the killed copy left: its image under a name that says so, with
    // the records of the sectors it read, and no logged-data file.
    EXPECT_EQ(images.entryList(QDir::Files).join(' ').toStdString(), "logimage.001-partial");
    EXPECT_EQ(QFileInfo(image).fileName().toStdString(), "logimage.001-partial");
    const qint64 recordBytes = static_cast<qint64>(loggedtest::kSector) + 12;
    ASSERT_GT(QFileInfo(image).size(), kSectorsRead * recordBytes);
    ASSERT_TRUE(DataFiles().isEmpty());

    std::vector<std::uint8_t> event(4096, 0);
    std::memcpy(event.data(), "Club Race", 9);
    Details.ChosenEvent = event;
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Wiring.Logging = &ProgramLoggingServices();
    TFormMain& form = Create({QStringLiteral("/x")});
    ImageFileWindow window(image);
    form.MenuItemConvertLoggingImage->trigger();

    ASSERT_EQ(DataFiles().size(), 1);
    const QString name = DataFiles().first();
    EXPECT_TRUE(name.endsWith(QStringLiteral("-partial.ld"))) << name.toStdString();
    const QByteArray file = DataFile(name);
    EXPECT_TRUE(file.contains("Partial retrieval: not all logged data was read"));
    // Each channel holds the samples of the sectors read, 100 a frame.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.constData());
    const std::uint32_t descriptors = ReadImageUInt32(bytes, 8);
    ASSERT_NE(descriptors, 0u);
    ASSERT_GE(file.size(), descriptors + 124 * loggedtest::kChannels);
    for (int i = 0; i < loggedtest::kChannels; ++i)
        EXPECT_EQ(ReadImageUInt32(bytes, static_cast<std::int32_t>(descriptors) + 124 * i + 12),
                  std::uint32_t {kSectorsRead} * FramesPerSector() * static_cast<std::uint32_t>(LogRates[6]))
            << i;
    // One message, and it says the file is partial.
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text.toStdString(),
              "The image file is incomplete: not all logged data was read into it.\nThe logged data it holds is in "
              "the partial file\n" +
                  QDir(QDir(Dir.path()).filePath("data")).filePath(name).toStdString());
}
