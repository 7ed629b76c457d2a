#include "online/windows/form_set_reference_lap.h"

#include "app/dialogs/dialog_seam.h"
#include "app/dialogs/progress_simple.h"
#include "channels/dictionary/channel_list.h"
#include "comms/dash_comms.h"
#include "comms/gateway_comms_protocol.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/memory_areas.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "setup/reflap/reference_lap_filer.h"
#include "tests/online/zero_sensor_support.h"
#include "tests/setup/reference_lap_samples.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

constexpr std::uint32_t kNameAt = TFormSetReferenceLap::kNameOffset;

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Answers the open dialog: lets the test look at it, then chooses the file,
// or cancels when there is none.
class FileDialogAnswer : public IDialogSeam {
public:
    FileDialogAnswer() : m_previous(SetDialogSeam(this)) {}
    ~FileDialogAnswer() override { SetDialogSeam(m_previous); }
    int Exec(QDialog& dialog) override
    {
        ++Asked;
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (!files)
            return QDialog::Rejected;
        if (Look)
            Look(*files);
        if (Choose.isEmpty())
            return QDialog::Rejected;
        files->selectFile(Choose);
        return QDialog::Accepted;
    }
    QString Choose;
    std::function<void(QFileDialog&)> Look;
    int Asked = 0;

private:
    IDialogSeam* m_previous;
};

class SetReferenceLapWindow : public ::testing::Test {
protected:
    SetReferenceLapWindow()
    {
        reflaptest::Td1 lap = reflaptest::EvenLap(40);
        std::strcpy(lap.Header.venue, "Hill Circuit");
        std::strcpy(lap.Header.date, "12/05/2026");
        std::strcpy(lap.Header.time_of_day, "14:02");
        std::strcpy(lap.Header.vehicle, "Car 7");
        std::strcpy(lap.Header.session, "Qualifying");
        std::strcpy(lap.Header.comments, "Dry");
        lap.Header.outing = 3;
        lap.Header.lap_number = 11;
        lap.Header.correction = 12;
        lap.Header.beacon_offset = 4;
        lapFile = dir.filePath("Fast Lap.td1").toStdString();
        lap.WriteTo(lapFile);
    }

    // What the logger holds: the count high byte first, the name as the
    // byte-swapped write leaves text.
    void Hold(std::uint16_t count, const std::string& name)
    {
        simlogger::Bytes& area = logger.Area(MemoryArea::ReferenceLap);
        area[0] = static_cast<std::uint8_t>(count >> 8);
        area[1] = static_cast<std::uint8_t>(count);
        std::string text = name;
        text.resize(100, '\0');
        for (std::size_t i = 0; i < 100; i += 2) {
            area[kNameAt + i] = static_cast<std::uint8_t>(text[i + 1]);
            area[kNameAt + i + 1] = static_cast<std::uint8_t>(text[i]);
        }
    }
    int Requests(std::uint8_t command, int area) const
    {
        int count = 0;
        for (const simlogger::RequestRecord& r : logger.Requests())
            count += r.command == command && r.area == area;
        return count;
    }
    int MemoryRequests() const
    {
        int count = 0;
        for (const simlogger::RequestRecord& r : logger.Requests())
            count += r.command == gc_READ || r.command == gc_WRITE;
        return count;
    }

    std::unique_ptr<TFormSetReferenceLap> Open() { return Open(&config.Document); }
    std::unique_ptr<TFormSetReferenceLap> Open(CDeviceConfig* document)
    {
        auto window = std::make_unique<TFormSetReferenceLap>(nullptr, document);
        window->DeviceAccess().SetCommsMaker([this](const std::set<eHALT_REASON>& tolerated) {
            auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new simlogger::SimPipeDriver(logger), 3);
            transport->SetPause([this](int ms) { logger.AdvanceTime(ms); });
            return std::make_unique<CDashComms>(std::move(transport), kDashCommsRememberIdentity, nullptr, tolerated);
        });
        window->DeviceAccess().SetPause([this](int ms) { logger.AdvanceTime(ms); });
        const int before = Requests(gc_READ, MemoryArea::ReferenceLap);
        window->show();
        EXPECT_TRUE(kvrtest::WaitFor([&] {
            return Requests(gc_READ, MemoryArea::ReferenceLap) >= before + 2 && !window->DeviceAccess().HasComms();
        }));
        return window;
    }
    void ChooseFile(TFormSetReferenceLap& window, const std::string& path)
    {
        FileDialogAnswer answer;
        answer.Choose = QString::fromStdString(path);
        window.ButtonSelectFile->click();
        EXPECT_EQ(answer.Asked, 1);
    }
    static void Shot(QWidget& window, const char* name) { window.grab().save(kvrtest::ArtefactPath(name)); }

    zerotest::ZeroConfig config;
    QTemporaryDir dir;
    std::string lapFile;
    simlogger::SimLogger logger;
};

TEST_F(SetReferenceLapWindow, ShowsTheNameOnlyOfALapTheLoggerHolds)
{
    struct Case {
        std::uint16_t count;
        std::string name;
        const char* shown;
    };
    const std::string full(100, 'N');
    const Case cases[] = {
        {0, "Old Lap", ""},
        {5000, "Old Lap", ""},
        {65535, "Old Lap", ""},
        {200, "\xFF" "Erased", ""},
        {1, "Old Lap", "Old Lap"},
        {4999, "Last", "Last"},
        // No NUL: the name ends with its 100 bytes.
        {10, full, full.c_str()},
    };
    for (const Case& c : cases) {
        Hold(c.count, c.name);
        auto window = Open();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->EditFileName->text().toStdString(), c.shown) << c.count << " " << c.name;
        EXPECT_FALSE(window->ButtonSend->isEnabled());
        EXPECT_FALSE(window->EditCorrection->isEnabled());
        if (c.count == 1)
            Shot(*window, "form_set_reference_lap.png");
    }
}

TEST_F(SetReferenceLapWindow, NoLoggerAndTheRetryCancelledClosesTheWindow)
{
    logger.SetSilent(true);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    auto window = std::make_unique<TFormSetReferenceLap>(nullptr, &config.Document);
    window->DeviceAccess().SetCommsMaker([this](const std::set<eHALT_REASON>& tolerated) {
        auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new simlogger::SimPipeDriver(logger), 3);
        transport->SetPause([this](int ms) { logger.AdvanceTime(ms); });
        return std::make_unique<CDashComms>(std::move(transport), kDashCommsRememberIdentity, nullptr, tolerated);
    });
    window->DeviceAccess().SetPause([this](int ms) { logger.AdvanceTime(ms); });
    window->show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !window->isVisible(); }));
    EXPECT_EQ(prompts.Asked().size(), 1u);
}

TEST_F(SetReferenceLapWindow, TheOpenDialogPreviewsTheSelectedFile)
{
    Hold(0, "");
    auto window = Open();
    const std::string notALap = dir.filePath("notes.td1").toStdString();
    std::ofstream(notALap, std::ios::binary) << "not a reference lap at all";

    FileDialogAnswer answer;
    std::vector<QString> valid;
    std::vector<QString> invalid;
    std::vector<QString> atStart;
    answer.Look = [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open Reference Lap"));
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog.nameFilters(), QStringList {QStringLiteral("Reference Lap Files (*.td1)")});
        auto* preview = dialog.findChild<TReferenceLapPreview*>();
        ASSERT_NE(preview, nullptr);
        for (QLineEdit* edit : preview->Edits)
            atStart.push_back(edit->text());
        emit dialog.currentChanged(QString::fromStdString(lapFile));
        for (QLineEdit* edit : preview->Edits)
            valid.push_back(edit->text());
        dialog.resize(700, 520);
        Shot(dialog, "form_set_reference_lap_preview.png");
        emit dialog.currentChanged(QString::fromStdString(notALap));
        for (QLineEdit* edit : preview->Edits)
            invalid.push_back(edit->text());
    };
    window->ButtonSelectFile->click();
    ASSERT_EQ(answer.Asked, 1);
    EXPECT_EQ(atStart, std::vector<QString>(10));
    const std::vector<QString> expected = {"Hill Circuit", "12/05/2026  14:02", "A. Driver", "Car 7", "Qualifying",
                                           "3",            "11",                "3.90 s",    "0.0390 km", "Dry"};
    EXPECT_EQ(valid, expected);
    EXPECT_EQ(invalid, std::vector<QString>(10));
    // Cancelled: nothing changes.
    EXPECT_FALSE(window->HasFile());
    EXPECT_FALSE(window->ButtonSend->isEnabled());
}

TEST_F(SetReferenceLapWindow, ChoosingAFileShowsItsNameCorrectionAndBeaconOffset)
{
    Hold(3, "Held");
    auto window = Open();
    EXPECT_EQ(window->EditFileName->text(), QStringLiteral("Held"));
    ChooseFile(*window, lapFile);
    EXPECT_TRUE(window->HasFile());
    EXPECT_EQ(window->EditFileName->text(), QStringLiteral("Fast Lap"));
    for (QWidget* control : std::initializer_list<QWidget*> {window->ButtonSend, window->EditCorrection,
                                                              window->EditBeaconOffset, window->LabelCorrection,
                                                              window->LabelBeaconOffset})
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_EQ(window->EditCorrection->text(), QString::fromStdString(window->GetCorrectionUnits().Raw16ToText(12, true)));
    // Channel 125 is not in the dictionary: a plain number.
    EXPECT_EQ(window->EditBeaconOffset->text(), QStringLiteral("4"));
    EXPECT_EQ(window->LabelBeaconOffsetUnits->text(), QString());
    Shot(*window, "form_set_reference_lap_file.png");

    // A file that cannot be read keeps the one before.
    const std::string broken = dir.filePath("broken.td1").toStdString();
    std::ofstream(broken, std::ios::binary) << "xx";
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    ChooseFile(*window, broken);
    EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(window->EditFileName->text(), QStringLiteral("Fast Lap"));
    EXPECT_TRUE(window->HasFile());
}

TEST_F(SetReferenceLapWindow, TheBeaconOffsetTakesTheUnitsOfChannel125WhenListed)
{
    CHANNEL_LIST_ENTRY entry;
    entry.Id = TFormSetReferenceLap::kBeaconOffsetChannel;
    std::strcpy(entry.Name, "Beacon Offset");
    entry.DataType = 3;
    entry.Units = 1;
    config.Document.GetChannelList()->AddChannel(entry);
    const DisplayUnits listed = config.Document.GetChannelList()->GetDisplayUnits(entry.Id);
    Hold(0, "");
    auto window = Open();
    EXPECT_EQ(window->GetBeaconOffsetUnits(), listed);
    EXPECT_EQ(window->LabelBeaconOffsetUnits->text(), QString::fromStdString(listed.GetBracketedAbbreviation(false)));
    EXPECT_FALSE(window->LabelBeaconOffsetUnits->text().isEmpty());
}

TEST_F(SetReferenceLapWindow, CorrectionLimitsAreAcceptedAndOneStepBeyondIsRefused)
{
    const std::int32_t cases[] = {-32768, 32767, -32769, 32768};
    for (const std::int32_t raw : cases) {
        const bool accepted = raw >= -32768 && raw <= 32767;
        Hold(0, "");
        auto window = Open();
        ChooseFile(*window, lapFile);
        const DisplayUnits& units = window->GetCorrectionUnits();
        const QString text = QString::fromStdString(units.Raw32ToText(raw, true));
        window->EditCorrection->setText(text);
        logger.ClearRequests();
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        window->ButtonSend->click();
        ASSERT_EQ(prompts.Asked().size(), 1u) << raw;
        ReferenceLapFiler saved;
        saved.Read(lapFile);
        if (accepted) {
            EXPECT_EQ(prompts.Last().Text, QStringLiteral("The new reference lap has been sent to the KVR.")) << raw;
            EXPECT_FALSE(window->isVisible());
            EXPECT_EQ(+saved.GetLapInfo().correction, raw);
        } else {
            const QString range = QStringLiteral("\nPlease enter a value between ")
                + QString::fromStdString(units.ValueToText(-32768, true)) + QStringLiteral(" and ")
                + QString::fromStdString(units.ValueToText(32767, true)) + QStringLiteral(".");
            EXPECT_EQ(prompts.Last().Text,
                      QStringLiteral("'") + text + QStringLiteral("' is not a valid entry for correction.") + range);
            EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Set Reference Lap"));
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(Requests(gc_WRITE, MemoryArea::ReferenceLap), 0);
            EXPECT_EQ(+saved.GetLapInfo().correction, 12);
            window->hide();
        }
        // The next case starts from the file as it was, once the logger runs again.
        reflaptest::Td1 lap = reflaptest::EvenLap(40);
        lap.Header.correction = 12;
        lap.WriteTo(lapFile);
        logger.AdvanceTime(logger.Options().restartSilenceMs);
    }
}

TEST_F(SetReferenceLapWindow, CloseAfterChoosingAFileAsksFirst)
{
    Hold(0, "");
    auto window = Open();
    // Without a file it closes at once.
    {
        auto plain = Open();
        plain->ButtonCancel->click();
        EXPECT_FALSE(plain->isVisible());
    }
    ChooseFile(*window, lapFile);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO).Then(IDYES);
    window->ButtonCancel->click();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The new reference lap has not been sent to the KVR.\n\nAre you sure "
                                                  "you want to cancel setting the reference lap ?"));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Set Reference Lap"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_TRUE(window->isVisible());
    window->ButtonCancel->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_EQ(Requests(gc_WRITE, MemoryArea::ReferenceLap), 0);
    EXPECT_EQ(Requests(gc_ERASE, MemoryArea::ReferenceLap), 0);
}

TEST_F(SetReferenceLapWindow, SendingSavesTheHeaderAndWritesTheBlockWhileTheLoggerIsHalted)
{
    Hold(0, "");
    auto window = Open();
    ChooseFile(*window, lapFile);
    const std::string before = FileBytes(lapFile);
    window->EditCorrection->setText(QString::fromStdString(window->GetCorrectionUnits().Raw16ToText(5, true)));
    window->EditBeaconOffset->setText(QStringLiteral("7"));
    logger.ClearRequests();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    window->ButtonSend->click();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The new reference lap has been sent to the KVR."));
    EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);

    // Only the correction and the beacon offset of the file changed.
    const std::string after = FileBytes(lapFile);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i == 38 || i == 39 || i == 1516 || i == 1517)
            continue;
        ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
    ReferenceLapFiler saved;
    saved.Read(lapFile);
    EXPECT_EQ(+saved.GetLapInfo().correction, 5);
    EXPECT_EQ(+saved.GetLapInfo().beacon_offset, 7);

    // Halt, erase, one write of the whole block, resume.
    std::vector<std::string> steps;
    std::uint32_t written = 0;
    for (const simlogger::RequestRecord& r : logger.Requests()) {
        if (r.command == gc_WRITE && r.area == MemoryArea::Control && r.offset == ControlWord::HaltRequest)
            steps.push_back("halt word");
        if (r.command == gc_ERASE && r.area == MemoryArea::ReferenceLap) {
            steps.push_back("erase");
            EXPECT_EQ(r.offset, 0u);
            EXPECT_EQ(r.length, 60224u);
        }
        if (r.command == gc_WRITE && r.area == MemoryArea::ReferenceLap) {
            if (steps.back() != "block")
                steps.push_back("block");
            EXPECT_EQ(r.offset, written);
            written += r.length;
        }
    }
    EXPECT_EQ(steps, (std::vector<std::string> {"halt word", "erase", "block", "halt word"}));
    EXPECT_EQ(written, 30112u);
    EXPECT_EQ(logger.HaltReason(), 0);
    EXPECT_EQ(logger.Restarts(), 1);

    // Each 32-bit value most significant half first; count and name as built.
    DISTANCE_TIME_DATA table;
    saved.BuildDeviceTable(table);
    const simlogger::Bytes& area = logger.Area(MemoryArea::ReferenceLap);
    const auto big32 = [&](std::size_t at) {
        return (std::uint32_t(area[at]) << 24) | (std::uint32_t(area[at + 1]) << 16) | (std::uint32_t(area[at + 2]) << 8)
            | area[at + 3];
    };
    EXPECT_EQ(big32(4), static_cast<std::uint32_t>(table.lap_time));
    ASSERT_GT(table.num_distance_time, 1);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(big32(10008 + 4 * static_cast<std::size_t>(i)), static_cast<std::uint32_t>(table.time[i])) << i;
    EXPECT_EQ((area[0] << 8) | area[1], table.num_distance_time);
    for (std::size_t i = 0; i < 100; i += 2) {
        EXPECT_EQ(area[kNameAt + i], static_cast<std::uint8_t>(table.PC_lap_name[i + 1]));
        EXPECT_EQ(area[kNameAt + i + 1], static_cast<std::uint8_t>(table.PC_lap_name[i]));
    }
    EXPECT_EQ(std::string(table.PC_lap_name), "Fast Lap");
    // Past the block the erased area stays erased.
    EXPECT_EQ(area[30112], 0xFF);
    EXPECT_EQ(area[60223], 0xFF);
}

TEST_F(SetReferenceLapWindow, AFailedWriteIsRetriedAndTheLoggerResumedEachTime)
{
    Hold(0, "");
    // Where the block's second write request falls, from a send that works.
    int toTheBlock = 0;
    std::uint32_t firstWrite = 0;
    {
        auto window = Open();
        ChooseFile(*window, lapFile);
        const int start = MemoryRequests();
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        int seen = 0;
        window->ButtonSend->click();
        int index = 0;
        for (const simlogger::RequestRecord& r : logger.Requests()) {
            if (r.command != gc_READ && r.command != gc_WRITE)
                continue;
            if (index++ < start)
                continue;
            if (r.command == gc_WRITE && r.area == MemoryArea::ReferenceLap && ++seen == 2)
                break;
            if (r.command == gc_WRITE && r.area == MemoryArea::ReferenceLap)
                firstWrite = r.length;
            ++toTheBlock;
        }
        ASSERT_EQ(seen, 2);
    }
    logger.AdvanceTime(logger.Options().restartSilenceMs);

    for (const int answer : {IDRETRY, IDCANCEL}) {
        auto window = Open();
        ChooseFile(*window, lapFile);
        const int restarts = logger.Restarts();
        logger.ScheduleFault(toTheBlock, {simlogger::Fault::Status, 0x40});
        kvrtest::ScriptedPrompts prompts;
        QString title;
        int position = -1;
        prompts.Then([&](const PromptRequest&) {
            // The progress window is still up behind the question.
            if (auto* progress = window->findChild<TFormProgressSimple*>()) {
                title = progress->windowTitle();
                position = progress->ProgressBar1->value();
            }
            // The failed try has let the logger run again.
            EXPECT_EQ(logger.HaltReason(), 0);
            EXPECT_EQ(logger.Restarts(), restarts + 1);
            logger.AdvanceTime(logger.Options().restartSilenceMs);
            return answer;
        });
        if (answer == IDRETRY)
            prompts.Then(IDOK);
        window->ButtonSend->click();
        EXPECT_EQ(title, QStringLiteral("Sending Reference Lap"));
        // The stage counts the block's bytes: the first write request had got through.
        ASSERT_GT(firstWrite, 0u);
        EXPECT_EQ(position, MulDiv(static_cast<int>(firstWrite), 100, 30112));
        if (answer == IDRETRY) {
            EXPECT_EQ(prompts.Last().Text, QStringLiteral("The new reference lap has been sent to the KVR."));
            EXPECT_FALSE(window->isVisible());
            EXPECT_EQ(logger.Restarts(), restarts + 2);
        } else {
            // Given up: the window stays with its file.
            EXPECT_EQ(prompts.Asked().size(), 1u);
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(window->HasFile());
            EXPECT_EQ(window->EditFileName->text(), QStringLiteral("Fast Lap"));
            EXPECT_TRUE(window->isEnabled());
            EXPECT_EQ(window->findChild<TFormProgressSimple*>(), nullptr);
            window->hide();
        }
        EXPECT_EQ(logger.HaltReason(), 0);
        logger.AdvanceTime(logger.Options().restartSilenceMs);
    }
}

} // namespace
