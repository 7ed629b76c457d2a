/*
 * Runs the display module update against a simulated module and checks the estimates, the scripts,
 * the package test and the stages in between. An update first checks the package, then connects
 * and verifies the module's identity, runs the preparation script, uploads on a worker thread,
 * runs the installation script and polls for an answer, and restarts the module. The failure tests
 * break one of these steps and check which later steps still happen. Time is counted by a fake
 * clock that records its sleeps, so step counts can be compared exactly.
 */
#include "comms/command_words.h"
#include "display/display_module_loader.h"
#include "display/display_module_package.h"
#include "display/display_module_scripts.h"
#include "tests/display/display_module_test_support.h"
#include "tests/support/scripted_prompts.h"

#include "tests/support/fifo_guard.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <condition_variable>
#include <mutex>

namespace {

using dmtest::Bytes;
using dmtest::ConnectedModule;
using dmtest::StageRecorder;

TEST(DisplayModuleEstimates, FollowThePackageSize)
{
    // The numbers fit size / 60 for the upload, 2,000 + size / 100 for the installation and one
    // and a half times that for the time-out: 3,000,000 bytes give 50,000, 32,000 and 48,000 ms.
    // Dividing by the 500 ms of a round gives the progress steps, 100 and 96.
    const DisplayModuleEstimates big = EstimateDisplayModuleUpdate(3'000'000);
    EXPECT_EQ(big.upload, 50'000);
    EXPECT_EQ(big.upload / 500, 100);
    EXPECT_EQ(big.installation, 32'000);
    EXPECT_EQ(big.timeout, 48'000);
    EXPECT_EQ(big.timeout / 500, 96);
    // A size that cannot be read counts as nothing.
    const DisplayModuleEstimates none = EstimateDisplayModuleUpdate(0);
    // The fixed 2,000 ms of the installation remain even for size 0, which leaves a time-out of
    // 3,000 ms.
    EXPECT_EQ(none.upload / 500, 0);
    EXPECT_EQ(none.timeout, 3'000);
}

// Compared byte for byte, line ends and tabs included, because the module's shell runs exactly
// this text.
TEST(DisplayModuleScripts, AreTheModulesOwnBytes)
{
    // The preparation deletes /tmp/log.txt, the file in which the installation script leaves its 1
    // or 0, so that no answer from an earlier run remains.
    EXPECT_EQ(DisplayModulePreparationScript(),
              "#!/bin/bash\nkillall draw\nkillall drawusr\n/cdd/draw -b 80 -m \"Receiving update...\"\n"
              "rm -rf /tmp/pkg\nrm -rf /tmp/log.txt\n");
    const std::string head = "#!/bin/bash\n/cdd/draw -b 80 -m \"Installing update...\"\ncd /tmp\n"
                             "if tar -xzf pkg.tar.gz\nthen\n\tcd pkg\n\t./unkernel.sh\nRC=$?\n"
                             "if [ $RC -ne 0 ]\nthen\n\t/cdd/draw -b 80 -m \"Kernel update error\"\n\texit 2\nfi\n";
    const std::string tail = "\techo \"1\" > /tmp/log.txt\nelse\n\techo \"0\" > /tmp/log.txt\nfi\n";
    // The flag changes one character of the script, the argument of unpkg.sh.
    EXPECT_EQ(DisplayModuleInstallationScript(true), head + "\t./unpkg.sh 1\n" + tail);
    EXPECT_EQ(DisplayModuleInstallationScript(false), head + "\t./unpkg.sh 0\n" + tail);
    EXPECT_EQ(DisplayModuleAbortScript(), "#!/bin/bash\nkillall draw\n/cdd/draw -b 80 -m \"Update failed.\"\n");
}

// A gzip stream of a tar header with a valid checksum and payload bytes.
Bytes MakePackage(std::size_t payload)
{
    // A tar header takes one block of 512 bytes; the payload follows it directly.
    Bytes tar(512 + payload, 0);
    const std::string name = "pkg/unpkg.sh";
    std::copy(name.begin(), name.end(), tar.begin());
    // The tar checksum is taken with its own eight bytes counted as spaces, so they are filled
    // before the sum is formed.
    std::fill(tar.begin() + 148, tar.begin() + 156, ' ');
    unsigned sum = 0;
    for (std::size_t i = 0; i < 512; ++i)
        sum += tar[i];
    // Writes six octal digits and a zero byte. The eighth byte keeps its space, which is the usual
    // form of this field.
    std::snprintf(reinterpret_cast<char*>(tar.data()) + 148, 8, "%06o", sum);
    // Bytes that do not compress, so that the package keeps its size.
    std::uint32_t state = 2463534242u;
    // Shifting and xoring a nonzero state never reaches zero, and the fixed start gives the same
    // bytes on each run.
    for (std::size_t i = 512; i < tar.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        tar[i] = static_cast<std::uint8_t>(state);
    }
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own.
    deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() gives room for the worst case, so one deflate() call with Z_FINISH completes
    // the stream.
    Bytes out(deflateBound(&stream, static_cast<uLong>(tar.size())));
    stream.next_in = tar.data();
    stream.avail_in = static_cast<uInt>(tar.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Drops the unused rest of the bound; otherwise zeros would follow the gzip trailer.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Each rejected case spoils one thing in an otherwise good package, so a missing check shows up
// under its own name.
TEST(DisplayModulePackage, OnlyAWholeGzipTarPasses)
{
    const Bytes good = dmtest::FixturePackage();
    ASSERT_GT(good.size(), 20u);
    EXPECT_TRUE(IsDisplayModulePackage(good));
    EXPECT_TRUE(IsDisplayModulePackage(MakePackage(70'000)));

    Bytes badCrc = good;
    // A gzip stream ends with four bytes of CRC-32 and four bytes of length. The sixth byte from
    // the end is therefore in the CRC, and the last one is in the length.
    badCrc[badCrc.size() - 6] ^= 0x01; // in the trailer's CRC-32
    Bytes badLength = good;
    badLength[badLength.size() - 1] ^= 0x01;
    Bytes notGzip = good;
    // The second of the two bytes that mark a gzip stream, 1F 8B.
    notGzip[1] = 0x8C;
    Bytes badTar = MakePackage(0);
    {
        // A header whose checksum no longer matches: inflate, spoil, deflate again.
        Bytes tar(512, 0);
        tar[0] = 'x';
        // The true sum would be 120 for the x plus 256 for the eight spaces, 376 in all, so a
        // stored 1 cannot match. The gzip layer around it is intact, so the tar check has to do
        // the refusing.
        std::snprintf(reinterpret_cast<char*>(tar.data()) + 148, 8, "%06o", 1u);
        z_stream stream{};
        deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        badTar.assign(deflateBound(&stream, 512), 0);
        stream.next_in = tar.data();
        stream.avail_in = 512;
        stream.next_out = badTar.data();
        stream.avail_out = static_cast<uInt>(badTar.size());
        deflate(&stream, Z_FINISH);
        badTar.resize(stream.total_out);
        deflateEnd(&stream);
    }
    const struct {
        const char* name;
        Bytes bytes;
    } rejected[] = {
        {"empty", {}},
        {"gzip bytes only", {0x1F, 0x8B}},
        {"truncated", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
        {"trailer cut", Bytes(good.begin(), good.end() - 1)},
        {"bad CRC", badCrc},
        {"bad length", badLength},
        {"not gzip", notGzip},
        {"tar header checksum", badTar},
    };
    for (const auto& c : rejected)
        EXPECT_FALSE(IsDisplayModulePackage(c.bytes)) << c.name;
    // A whole stream that ends before a tar header does.
    Bytes shortTar;
    {
        // 100 bytes are less than the 512 of a tar header. The gzip stream is complete, so its CRC
        // and length are no reason to refuse it.
        Bytes tar(100, 'a');
        z_stream stream{};
        deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        shortTar.assign(deflateBound(&stream, 100), 0);
        stream.next_in = tar.data();
        stream.avail_in = 100;
        stream.next_out = shortTar.data();
        stream.avail_out = static_cast<uInt>(shortTar.size());
        deflate(&stream, Z_FINISH);
        shortTar.resize(stream.total_out);
        deflateEnd(&stream);
    }
    EXPECT_FALSE(IsDisplayModulePackage(shortTar));
    EXPECT_FALSE(IsDisplayModulePackageFile("/no/such/dm.bin"));
}

// The file is read in pieces with its size checked first: whatever the
// chosen name leads to, nothing is read beyond a package's size and a pipe
// is never waited on.
TEST(DisplayModulePackage, FileIsCheckedInPiecesWithinThePackageSize)
{
    QTemporaryDir dir;
    // The payload does not compress, so the file on disk stays at about 200,000 bytes.
    const Bytes big = MakePackage(200'000);
    const std::string whole = dmtest::WriteBytes(dir.filePath("big.bin"), big);
    EXPECT_TRUE(IsDisplayModulePackageFile(whole));
    const std::string cut =
        dmtest::WriteBytes(dir.filePath("cut.bin"), Bytes(big.begin(), big.end() - static_cast<std::ptrdiff_t>(big.size() / 3)));
    EXPECT_FALSE(IsDisplayModulePackageFile(cut));

    // Sparse: larger than any package, refused before a byte is read.
    const QString sparse = dir.filePath("sparse.bin");
    {
        // The file starts with a good package and is then stretched to one byte over the limit.
        // The added part is a hole and is never written.
        QFile file(sparse);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.write(reinterpret_cast<const char*>(big.data()), static_cast<qint64>(big.size())) > 0);
        ASSERT_TRUE(file.resize(static_cast<qint64>(kMaxDisplayModulePackageBytes) + 1));
    }
    EXPECT_FALSE(IsDisplayModulePackageFile(sparse.toStdString()));
    // A link to an endless device.
    const QString zero = dir.filePath("zero.bin");
    // Reading this link would never reach an end, so a check that reads until the end of the file
    // would hang here.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    EXPECT_FALSE(IsDisplayModulePackageFile(zero.toStdString()));

    kvrtest::FifoGuard pipe(QStringLiteral("dm.bin"));
    ASSERT_TRUE(pipe.Made());
    EXPECT_FALSE(IsDisplayModulePackageFile(pipe.Path()));
    // A pipe without a writer blocks an ordinary open or read. The refusal has to come without
    // such a wait.
    EXPECT_FALSE(pipe.Blocked());
}

// The loader is declared last, so the connection, the prompts and the progress recorder exist
// before it and outlive it.
struct ModuleUpdate : ::testing::Test {
    // Writes to the same name each time, so a later call in a test replaces the earlier package.
    std::string Package(const Bytes& bytes) { return dmtest::WriteBytes(dir.filePath("dm.bin"), bytes); }

    QTemporaryDir dir;
    ConnectedModule m;
    kvrtest::ScriptedPrompts prompts;
    StageRecorder progress;
    CDisplayModuleFirmwareLoader loader{ConnectedModule::kType, 0};
};

TEST_F(ModuleUpdate, RunsEveryStageAndInstalls)
{
    const Bytes package = dmtest::FixturePackage();
    // The answer comes after the installation estimate of 2,002 ms but before the 3,003 ms
    // time-out, so the update can succeed.
    m.module->answerAfterMs = 2500;
    ASSERT_TRUE(loader.Upgrade(Package(package), &progress, true)) << loader.GetErrorText();

    EXPECT_EQ(progress.Title, "Updating Device Firmware");
    EXPECT_FALSE(progress.OutsideUpdate);
    const std::vector<std::string> texts = {"Initializing",
                                            "Establishing communications with display module hardware",
                                            "Initializing display module hardware",
                                            "Updating device firmware",
                                            "Preparing for installation",
                                            "Installing display module firmware",
                                            "Restarting display",
                                            "Done"};
    EXPECT_EQ(progress.Texts(), texts);
    EXPECT_EQ(progress.Ends(), (std::vector<int>{5, 10, 15, 40, 45, 100, 100, 100}));
    // A 248-byte package: no upload steps; T = 3,003 ms, 6 steps.
    EXPECT_EQ(progress.Stages[3].steps, 0);
    // 248 bytes give 248 / 60 = 4 ms of upload, less than one round and so no steps. The time-out
    // of 3,003 ms holds six whole rounds of 500 ms.
    EXPECT_EQ(progress.Stages[5].steps, 6);
    // The stages other than upload and installation report a single step.
    for (int i : {0, 1, 2, 4, 6, 7})
        EXPECT_EQ(progress.Stages[static_cast<std::size_t>(i)].taken, std::vector<int>{1}) << texts[i];

    // Preparation, then installation with the configuration kept, each run.
    ASSERT_EQ(m.Scripts().size(), 2u);
    EXPECT_EQ(m.Scripts()[0], DisplayModulePreparationScript());
    EXPECT_EQ(m.Scripts()[1], DisplayModuleInstallationScript(true));
    // The two scripts come first and the restart last; the order matters as much as the set.
    EXPECT_EQ(m.module->commandWords,
              (std::vector<std::uint16_t>{DisplayModuleControl::RunScript, DisplayModuleControl::RunScript,
                                          DisplayModuleControl::Restart}));
    // The first 1,024 bytes of area 1 erased, then the whole package from 0.
    ASSERT_EQ(m.module->packageErases.size(), 1u);
    EXPECT_EQ(m.module->packageErases[0], (std::pair<std::uint32_t, std::uint32_t>{0, 1024}));
    EXPECT_EQ(m.module->package, package);
    // The upload must not run on the calling thread, which is busy moving the progress on.
    EXPECT_TRUE(m.module->packageWrittenOffThread);
    EXPECT_TRUE(prompts.Asked().empty());
}

TEST_F(ModuleUpdate, StaticDisplayAsksForUnpkgZero)
{
    ASSERT_TRUE(loader.Upgrade(Package(dmtest::FixturePackage()), &progress, false));
    ASSERT_EQ(m.Scripts().size(), 2u);
    EXPECT_EQ(m.Scripts()[1], DisplayModuleInstallationScript(false));
    // Looks for the literal text as well, because comparing with the script function alone would
    // also pass if that function ignored its flag.
    EXPECT_NE(m.Scripts()[1].find("\t./unpkg.sh 0\n"), std::string::npos);
}

TEST_F(ModuleUpdate, CallingThreadStepsWhileTheWorkerUploads)
{
    // 150 KB: U = 2,500 ms, five rounds of 500 ms; the worker waits for two
    // of them before it writes.
    const Bytes package = MakePackage(150'000);
    std::mutex lock;
    std::condition_variable rounds;
    std::int64_t firstWrite = -1;
    m.module->onPackageWrite = [&] {
        if (firstWrite < 0)
            firstWrite = m.waits.Now.load();
        std::unique_lock<std::mutex> hold(lock);
        rounds.wait_for(hold, std::chrono::seconds(20), [&] { return m.waits.Now.load() >= firstWrite + 1000; });
    };
    const std::string path = Package(package);
    const DisplayModuleEstimates estimates = EstimateDisplayModuleUpdate(static_cast<std::int64_t>(package.size()));
    // With fewer than two rounds there would be no step to see. The payload of 150,000 bytes does
    // not compress, so the estimate is at least 2,500 ms, which is five rounds.
    ASSERT_GE(estimates.upload / 500, 2);
    m.waits.Sleeps.clear();
    ASSERT_TRUE(loader.Upgrade(path, &progress, true));
    EXPECT_EQ(m.module->package, package);
    const auto& upload = progress.Stages[3];
    EXPECT_EQ(upload.steps, estimates.upload / 500);
    // Rounds from the second on, until the worker is done.
    ASSERT_GE(upload.taken.size(), 2u);
    // The first round reports nothing, so the first recorded step is 2. From there the steps rise
    // by one and may not pass the stage's total.
    EXPECT_EQ(upload.taken.front(), 2);
    for (std::size_t i = 1; i < upload.taken.size(); ++i)
        EXPECT_EQ(upload.taken[i], upload.taken[i - 1] + 1);
    EXPECT_LE(upload.taken.back(), upload.steps);
}

TEST_F(ModuleUpdate, BadPackageFailsBeforeAnyFrame)
{
    const Bytes good = dmtest::FixturePackage();
    Bytes badCrc = good;
    badCrc[badCrc.size() - 6] ^= 0x40;
    Bytes notGzip = good;
    notGzip[0] = 0x00;
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {{"empty", {}},
                 {"not gzip", notGzip},
                 {"truncated", Bytes(good.begin(), good.begin() + 100)},
                 {"bad CRC", badCrc}};
    for (const auto& c : cases) {
        // The request count is compared before and after, so even a single question to the module
        // would be noticed.
        const int before = m.Device().memoryRequests;
        // A new loader for each case, so the error text and the connection state cannot come from
        // the case before.
        CDisplayModuleFirmwareLoader fresh(ConnectedModule::kType, 0);
        EXPECT_FALSE(fresh.Upgrade(Package(c.bytes), &progress, true)) << c.name;
        EXPECT_EQ(fresh.GetErrorText(), "Upload failed.") << c.name;
        EXPECT_EQ(m.Device().memoryRequests, before) << c.name;
        EXPECT_FALSE(fresh.IsConnected()) << c.name;
    }
    // A missing package counts as 0 bytes and fails the same way.
    CDisplayModuleFirmwareLoader missing(ConnectedModule::kType, 0);
    // The progress pointer is null here; the update must also run without anyone watching it.
    EXPECT_FALSE(missing.Upgrade(dir.filePath("none.bin").toStdString(), nullptr, true));
    EXPECT_EQ(missing.GetErrorText(), "Upload failed.");
    EXPECT_TRUE(m.module->scripts.empty());
}

TEST_F(ModuleUpdate, AnswerZeroEndsAtOnce)
{
    // A 0 is an answer, a refusal by the module, and unlike silence it ends the polling without
    // waiting for the time-out.
    m.module->answer = '0';
    EXPECT_FALSE(loader.Upgrade(Package(dmtest::FixturePackage()), &progress, true));
    EXPECT_EQ(loader.GetErrorText(), "Installation failed.");
    // Answered in the first round after E = 2,002 ms: the fifth.
    EXPECT_EQ(progress.Stages[5].taken, (std::vector<int>{1, 2, 3, 4}));
    // The restart still comes.
    EXPECT_EQ(m.module->commandWords.back(), DisplayModuleControl::Restart);
}

TEST_F(ModuleUpdate, SilenceUntilTheTimeOutStillRestarts)
{
    // With no answer the loop uses up its six rounds, 3,003 / 500, and the error text says that
    // the module is not responding, which sets it apart from an answer of 0.
    m.module->answers = false;
    EXPECT_FALSE(loader.Upgrade(Package(dmtest::FixturePackage()), &progress, true));
    EXPECT_EQ(loader.GetErrorText(), "Installation failed. The display module is not responding.");
    EXPECT_EQ(progress.Stages[5].taken, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // The update still goes through its last stages after the failure, so the display is restarted
    // and not left on the update message.
    EXPECT_EQ(progress.Texts().back(), "Done");
    EXPECT_EQ(m.module->commandWords.back(), DisplayModuleControl::Restart);
}

TEST_F(ModuleUpdate, FailedReadsConnectAfresh)
{
    // The answer comes late: each read before it fails, drops the
    // connection, and the next round finds and checks the module again.
    m.module->answerAfterMs = 3300;
    ASSERT_TRUE(loader.Upgrade(Package(dmtest::FixturePackage()), &progress, true));
    // Two reads or more mean that at least one failed before the good one; with a single read the
    // reconnecting would not be tested.
    ASSERT_GE(m.module->resultReads, 2);
    // One identity check before the preparation, one per result read and one
    // for the restart.
    EXPECT_EQ(m.module->identityReads, 1 + m.module->resultReads + 1);
    EXPECT_EQ(m.module->commandWords.back(), DisplayModuleControl::Restart);
}

TEST_F(ModuleUpdate, FailedPreparationSendsTheAbortScript)
{
    m.module->refusedScript = 1;
    EXPECT_FALSE(loader.Upgrade(Package(dmtest::FixturePackage()), &progress, true));
    EXPECT_EQ(loader.GetErrorText(), "Display module initialization failed.");
    EXPECT_EQ(progress.Texts().back(), "Aborting update");
    // The refused preparation is not among the recorded scripts, so the abort script is the single
    // entry.
    ASSERT_EQ(m.Scripts().size(), 1u);
    EXPECT_EQ(m.Scripts()[0], DisplayModuleAbortScript());
    // Nothing is erased or uploaded once the preparation has failed.
    EXPECT_TRUE(m.module->packageErases.empty());
}

TEST_F(ModuleUpdate, FailedIdentityCheckSendsNothing)
{
    // Each case names the identity field it falsifies, so a failure tells which comparison was
    // missed.
    struct Case {
        const char* name;
        std::function<void(simlogger::SimCanDevice&)> spoil;
    };
    const Case cases[] = {
        {"device type", [](simlogger::SimCanDevice& d) { d.areas[4][0] = 36; }},
        {"serial number", [](simlogger::SimCanDevice& d) { d.areas[5][3] = static_cast<std::uint8_t>(d.areas[5][3] + 2); }},
    };
    for (const Case& c : cases) {
        // The areas are put back at the end of the pass, so the serial number case does not also
        // carry the wrong device type.
        const auto saved = m.Device().areas;
        c.spoil(m.Device());
        CDisplayModuleFirmwareLoader fresh(ConnectedModule::kType, 0);
        EXPECT_FALSE(fresh.Connect(true)) << c.name;
        StageRecorder stages;
        EXPECT_FALSE(fresh.Upgrade(Package(dmtest::FixturePackage()), &stages, true)) << c.name;
        EXPECT_EQ(fresh.GetErrorText(), "Communications failed.") << c.name;
        // The stages stop at the connection, before any script or command word is sent.
        EXPECT_EQ(stages.Texts().back(), "Establishing communications with display module hardware") << c.name;
        EXPECT_TRUE(m.module->scripts.empty()) << c.name;
        EXPECT_TRUE(m.module->commandWords.empty()) << c.name;
        m.Device().areas = saved;
    }
    CDisplayModuleFirmwareLoader right(ConnectedModule::kType, 0);
    // With the areas restored a connection succeeds, which shows that the failures came from the
    // spoiled bytes and not from the setup.
    EXPECT_TRUE(right.Connect(true));
}

TEST_F(ModuleUpdate, ReadsTheVersionHighByteFirst)
{
    // Starts with a value the module does not hold, so that a call that leaves it untouched is
    // noticed.
    std::uint16_t version = 99;
    ASSERT_TRUE(loader.ReadFirmwareVersion(version));
    EXPECT_EQ(version, 0x00D2);
    m.Device().areas[2] = {0x01, 0x02};
    ASSERT_TRUE(loader.ReadFirmwareVersion(version));
    // The bytes 01 02 read high byte first give 0x0102; the other order would give 0x0201.
    EXPECT_EQ(version, 0x0102);
    // No module of the type: 0 and false.
    CDisplayModuleFirmwareLoader other(36, 0);
    EXPECT_FALSE(other.ReadFirmwareVersion(version));
    EXPECT_EQ(version, 0);
    // A module whose identity does not match is not asked.
    m.Device().areas[4][0] = 36;
    CDisplayModuleFirmwareLoader wrong(ConnectedModule::kType, 0);
    // Set to 99 again, since the 0 left by the previous check would otherwise pass for a cleared
    // result.
    version = 99;
    EXPECT_FALSE(wrong.ReadFirmwareVersion(version));
    EXPECT_EQ(version, 0);
}

TEST_F(ModuleUpdate, NotPresentIsRetriedSixteenTimes)
{
    // The presence check goes unanswered: kind 0 code 5, retried after 2 s.
    m.module->silentRequests = 1000;
    // Drops the waits recorded so far, so that just those of this connection are counted.
    m.waits.Sleeps.clear();
    EXPECT_FALSE(loader.Connect(true));
    // Sixteen attempts have fifteen pauses between them; after the last one the loader gives up
    // without another wait.
    EXPECT_EQ(std::count(m.waits.Sleeps.begin(), m.waits.Sleeps.end(), 2000), 15);
    // A short burst is ridden out.
    m.module->silentRequests = 3;
    m.waits.Sleeps.clear();
    CDisplayModuleFirmwareLoader again(ConnectedModule::kType, 0);
    EXPECT_TRUE(again.Connect(true));
    // Three unanswered requests cost at least one pause of 2 s, but the connection is made in the
    // end.
    EXPECT_GE(std::count(m.waits.Sleeps.begin(), m.waits.Sleeps.end(), 2000), 1);
}

// A serial line, which no display module search can use.
class SerialConnection : public CDeviceConnectionInfo {
public:
    SerialConnection() : CDeviceConnectionInfo(CONNECTION_TYPE_SERIAL, "COM1") {}
    // Copies the object as its own class, so the clone keeps the serial connection type.
    std::unique_ptr<CDeviceConnectionInfo> Clone() const override { return std::make_unique<SerialConnection>(*this); }
    std::string GetDescription() const override { return "Serial"; }
};

TEST(DisplayModuleConnect, SerialConnectionIsReportedOnceAndTheSearchGoesOn)
{
    kvrtest::QuietReporter reporter;
    kvrtest::InstalledConnections connections;
    connections.Use(std::make_unique<SerialConnection>());
    kvrtest::CountedDiscoveryClock clock;
    dmtest::CountedWaits waits;
    // The USB-to-CAN interface is looked for and not found.
    simlogger::FakeD2xx usb;
    kvrtest::ScriptedPrompts prompts;
    // The first answer closes the message about the connection type, and the second cancels the
    // retry question, which ends the search.
    prompts.Then(IDOK).Then(IDCANCEL);
    CDisplayModuleFirmwareLoader loader(37, 0);
    // The argument is the quiet flag: false lets the loader show its messages, true keeps them
    // back.
    EXPECT_FALSE(loader.Connect(false));
    ASSERT_EQ(prompts.Asked().size(), 2u);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("No connection type or invalid connection type is active."));
    // The search still ran, as for CAN: the USB-to-CAN interface was looked
    // for, and its absence went to the retry handler.
    EXPECT_GT(usb.Loads, 0);
    EXPECT_EQ(prompts.Asked()[1].Caption, QStringLiteral("Update Firmware (2 of 2)"));
    EXPECT_TRUE(prompts.Asked()[1].Text.startsWith(QStringLiteral("No Quarn USB devices found")));
    // Quiet: nothing shown.
    EXPECT_FALSE(loader.Connect(true));
    // Still the two prompts of the first call, although this connection failed as well.
    EXPECT_EQ(prompts.Asked().size(), 2u);
}

} // namespace
