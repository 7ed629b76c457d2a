/*
 * Checks the DBC database made from the message table, from single signals up to the finished
 * file. BuildCanDatabase turns the document's messages into a DbcDatabase and WriteDbcFile renders
 * it as text; ExportDbcFile covers the whole way to disk, and saving a configuration reaches it
 * through an installed exporter. Whole outputs are compared byte for byte with golden files, while
 * names, units and damaged tables are checked on the database or on single lines. Channels have to
 * be written into the table before a database is built.
 */
#include "display/dbc_database.h"
#include "display/panel_studio_channels.h"
#include "display/panel_studio_dbc_export.h"

#include "config/dbc_side_file.h"
#include "config/file/device_config_filer.h"
#include "foundation/file_exceptions.h"
#include "platform/paths.h"
#include "tests/display/panel_studio_test_support.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace panel_studio_test;

namespace {

std::string Golden(const char* name)
{
    return ReadFileBytes(kvrtest::SourcePath(QStringLiteral("tests/display/golden/") + QString::fromLatin1(name)));
}

// The golden case: three 16-bit channels at 20 times a second, then a
// 32-bit and a 16-bit one at 10.
void AddGoldenChannels(CPanelStudioChannels& model)
{
    model.AddChannel(kBatteryVolts, 4);
    model.AddChannel(kThrottle, 4);
    model.AddChannel(kEngineSpeed, 4);
    model.AddChannel(kRunTime, 3);
    model.AddChannel(kOilTemp, 3);
    // The table is written here because the exports work from it; one test below even exports
    // after the model is gone.
    model.WriteRssConfig();
}

std::string Export(const CPanelStudioChannels& model, const QTemporaryDir& folder)
{
    // The name is fixed, so a second export into the same folder replaces the first.
    const QString path = folder.filePath(QStringLiteral("out.dbc"));
    EXPECT_TRUE(model.ExportDbcFile(PathFromNativeText(path)));
    return ReadFileBytes(path);
}

std::string Written(const CPanelStudioChannels& model, const std::function<void(DbcDatabase&)>& change = {})
{
    DbcDatabase database;
    BuildCanDatabase(model, database);
    // Calling an empty std::function throws, so the default is skipped. A change is made between
    // building and writing and reaches only the text, not the document.
    if (change)
        change(database);
    std::string out;
    WriteDbcFile(out, &database);
    return out;
}

// The signal names of one message of the database.
std::vector<std::string> SignalNames(const CPanelStudioChannels& model, std::size_t message)
{
    DbcDatabase database;
    BuildCanDatabase(model, database);
    std::vector<std::string> names;
    for (const DbcSignal& signal : database.Messages.at(message).Signals)
        names.push_back(signal.Name);
    return names;
}

// Sets the C library's numbers to a decimal comma while it lives.
class CommaLocale {
public:
    // The name is copied into a string because a later setlocale call may overwrite the buffer
    // that this one returns.
    CommaLocale() : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        // Null means that the system lacks the locale and nothing was changed; IsSet lets the test
        // stop instead of passing without a decimal comma.
        m_set = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~CommaLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool IsSet() const { return m_set; }

private:
    std::string m_previous;
    bool m_set = false;
};

} // namespace

TEST(PanelStudioDbc, GoldenFileByteForByteInAnyLocale)
{
    Document doc;
    doc.Make32Bit();
    CPanelStudioChannels model(doc);
    AddGoldenChannels(model);
    QTemporaryDir folder;
    const std::string golden = Golden("panel_studio.dbc");
    // An empty golden file would match an empty export.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(Export(model, folder), golden);
    // The stored CRC has bit 31 set: the network default prints it signed.
    ASSERT_EQ(model.GetCrc(), 0x8D322400u);
    // 0x8D322400 is 2368873472 unsigned; less 4294967296 it gives the signed -1926093824.
    EXPECT_NE(golden.find("BA_DEF_DEF_  \"Quarn_CRC\" -1926093824;\r\n"), std::string::npos);

    CommaLocale comma;
    ASSERT_TRUE(comma.IsSet()) << "scripts/install-deps.sh makes the de_DE.UTF-8 locale";
    // Proves that the comma is in force for C formatting. Otherwise the second export would only
    // repeat the first.
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    ASSERT_STREQ(text, "0,5");
    EXPECT_EQ(Export(model, folder), golden);
}

TEST(PanelStudioDbc, TextsAreTheDictionarysBytes)
{
    Document doc;
    // The text holds the single byte B0 for the degree sign, which is not valid UTF-8 on its own,
    // so any conversion on the way would alter the file.
    doc.List(2010, "Oil \xB0Temp", 0, -1, -400, 1500);
    CPanelStudioChannels model(doc);
    model.AddChannel(2010, 2);
    model.WriteRssConfig();
    // The unit tables hold no such byte; the writer passes any byte through.
    const std::string written = Written(model, [](DbcDatabase& database) {
        // The literal is split because C is a hexadecimal digit and would otherwise be taken into
        // the escape.
        database.Messages.at(0).Signals.at(0).Unit = "\xB0" "C";
    });
    EXPECT_EQ(written, Golden("latin1.dbc"));
}

// Each run of other characters becomes one underscore and none is left at the start or end, so
// "Oil Temp (Pre)" gives Oil_Temp_Pre. A leading digit gets an underscore in front, and a text
// with nothing usable becomes Unknown.
TEST(PanelStudioDbc, NamesBecomeDbcIdentifiers)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"2nd Gear", "_2nd_Gear"}, {"Oil Temp (Pre)", "Oil_Temp_Pre"}, {"", "Unknown"},
        {"%%%", "Unknown"},       {"a_b 9", "a_b_9"},               {"\xB0" "C", "C"},
        {"9", "_9"},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(MakeDbcIdentifier(text), name) << text;

    Document doc;
    doc.List(2011, "%%%", 22, 0, 0, 0);
    CPanelStudioChannels model(doc);
    // Two channels missing from the dictionary and two without a usable name: signal names must be
    // unique within a message, so the second of each pair gets the suffix _2.
    model.AddChannel(2098, 4);
    model.AddChannel(2099, 4);
    model.AddChannel(2011, 4);
    model.AddChannel(0, 4);
    model.WriteRssConfig();
    EXPECT_EQ(SignalNames(model, 0),
              (std::vector<std::string> {"Channel_Not_Found", "Channel_Not_Found_2", "Unknown", "Unknown_2"}));

    DbcDatabase database;
    BuildCanDatabase(model, database);
    const DbcSignal& missing = database.Messages.at(0).Signals.at(1);
    // A channel the dictionary lacks keeps its name and attribute only, but takes its bits.
    EXPECT_EQ(missing.Length, 0);
    EXPECT_EQ(missing.Details().Attributes.at(0).Value.Text, "Channel Not Found");
    const DbcSignal& listed = database.Messages.at(0).Signals.at(2);
    // The two missing channels take 16 bits each, so this one begins in byte 4. The start bit is
    // that byte's highest: 4 * 8 + 7 = 39.
    EXPECT_EQ(listed.StartBit, 39);
    EXPECT_EQ(listed.Details().Attributes.at(0).Value.Text, "%%%");
}

TEST(PanelStudioDbc, UnitsOfRotationalSpeedAndAnglePercentage)
{
    Document doc;
    doc.List(2012, "Wheel Speed", 9, 0, 0, 100);
    CPanelStudioChannels model(doc);
    model.AddChannel(2012, 4);
    model.AddChannel(kThrottle, 4);
    model.AddChannel(kOilTemp, 4);
    model.WriteRssConfig();
    DbcDatabase database;
    BuildCanDatabase(model, database);
    // All three share one rate, so they lie in the first message in the order of adding.
    const std::vector<DbcSignal>& sent = database.Messages.at(0).Signals;
    EXPECT_EQ(sent.at(0).Unit, "rps");
    EXPECT_EQ(sent.at(1).Unit, "%");
    EXPECT_EQ(sent.at(2).Unit, "C");
}

TEST(PanelStudioDbc, DoubleQuotesInsideTextsBecomeSingleOnes)
{
    Document doc;
    doc.List(2013, "Say \"Hi\"", 22, 0, 0, 1);
    CPanelStudioChannels model(doc);
    model.AddChannel(2013, 4);
    model.WriteRssConfig();
    const std::string written = Written(model);
    // A double quote would end the text early in a DBC file. The number is 0x9D220001 in decimal,
    // with bit 31 included.
    EXPECT_NE(written.find("BA_ \"Quarn_Channel\" SG_ 2636251137 Say_Hi \"Say 'Hi'\";\r\n"), std::string::npos);
}

TEST(PanelStudioDbc, TableWithoutAnEndGetsNoTrailer)
{
    Document doc;
    // 200 messages of 24 bytes fill the 4800-byte table exactly, so no zero rate follows to end
    // it.
    for (int m = 0; m < 200; ++m) {
        doc.SetWord(24 * m, 20);
        doc.SetWord(24 * m + 8, 1);
        doc.SetWord(24 * m + 10, 4);
        doc.SetWord(24 * m + 16, 3);
        doc.SetWord(24 * m + 20, kThrottle);
    }
    CPanelStudioChannels model(doc);
    DbcDatabase database;
    BuildCanDatabase(model, database);
    ASSERT_EQ(database.Messages.size(), 200u);
    // Names count from 1, and the last one is still a message from the table, with nothing added
    // after it.
    EXPECT_EQ(database.Messages.back().Name, "Display_200");

    // A count that runs past the table stops the walk there.
    doc.SetWord(24 + 8, 1000);
    // A new model, because the table was changed after the first one had read it. 1000 entries
    // need 8000 bytes, so only the first message is left.
    CPanelStudioChannels damaged(doc);
    DbcDatabase cut;
    BuildCanDatabase(damaged, cut);
    EXPECT_EQ(cut.Messages.size(), 1u);
}

TEST(PanelStudioDbc, ExportWritesOnlyWithChannelsAndReportsFailures)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kept.dbc"));
    {
        // The block closes the file, so its text is on disk before the export runs.
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    Document doc;
    CPanelStudioChannels empty(doc);
    // With no channels the export succeeds without touching the file, so earlier contents survive.
    EXPECT_TRUE(empty.ExportDbcFile(PathFromNativeText(path)));
    EXPECT_EQ(ReadFileBytes(path), "earlier");

    CPanelStudioChannels model(doc);
    AddGoldenChannels(model);
    // The device opens but refuses each write as if the disk were full, while the folder "none"
    // does not exist, so opening fails there. Both must be reported.
    EXPECT_FALSE(model.ExportDbcFile("/dev/full"));
    EXPECT_FALSE(model.ExportDbcFile(PathFromNativeText(folder.filePath(QStringLiteral("none/out.dbc")))));
}

TEST(PanelStudioDbc, SavingAConfigurationWritesItsDatabaseBeside)
{
    // The exporter is global: the filer reaches the DBC code through it, and the last line of the
    // test takes it out again.
    InstallPanelStudioDbcExporter();
    QTemporaryDir folder;
    const std::string configName = PathFromNativeText(folder.filePath(QStringLiteral("car.kvr")));
    Document doc;
    doc.Make32Bit();
    {
        // The model ends with this block, so the filer has only the document's table to work from.
        CPanelStudioChannels model(doc);
        AddGoldenChannels(model);
    }
    // Stands in for the wait between attempts, so the failing case below does not slow the test
    // down.
    const auto noPause = [](int) {};
    EXPECT_NO_THROW(doc.GetFiler()->WriteDbcFile(configName, noPause));
    // The database takes the configuration's name and folder with the extension dbc.
    EXPECT_EQ(ReadFileBytes(folder.filePath(QStringLiteral("car.dbc"))), Golden("panel_studio.dbc"));

    // Where it cannot be written, the save hears so after its attempts.
    const std::string unwritable = PathFromNativeText(folder.filePath(QStringLiteral("none/car.kvr")));
    EXPECT_THROW(doc.GetFiler()->WriteDbcFile(unwritable, noPause), EFileCantWrite);
    SetPanelStudioDbcExporter(nullptr);
}
