/*
 * Prints the channel report into a text file and compares the bytes read back with a golden file
 * or with text built in the test. Every report test builds a tree over the fixture's configuration
 * image and passes it to ReportText, which fixes the day and date format so that the output does
 * not change from run to run. The section flags are an array of six bools whose index picks a
 * section. The last test drives the options dialog that edits the same kind of array and a font.
 */
#include "app/channels/channel_report.h"
#include "app/channels/channel_summary_print_options.h"
#include "app/controls/std_controls.h"
#include "app/printing/report_text_file.h"
#include "config/tree/device_config_tree.h"
#include "tests/app/channels/kvr_channel_config.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using kvrchan::KvrChannelConfig;

// The text file ends the document with a line break of its own.
const std::string kEndOfReport = "\r\n";

QByteArray ReadFile(const QString& path)
{
    // A file that cannot be opened reads as an empty array, not as an error, so a caller has to
    // rule out emptiness itself before it trusts a comparison.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString GoldenPath(const char* name)
{
    return kvrtest::SourcePath(QStringLiteral("tests/app/channels/golden/") + QString::fromLatin1(name));
}

// The text-file form of the report, printed on a fixed day.
QByteArray ReportText(CKvrConfigTree& tree, const QString& fileName,
                      const std::function<void(CChannelReportPrintGenerator&)>& setUp = {})
{
    const QString path = kvrtest::ArtefactPath(fileName);
    // Removes the output of an earlier run, so that a report that writes nothing cannot pass on
    // old bytes.
    QFile::remove(path);
    CChannelReportPrintGenerator generator(tree);
    generator.Today = [] { return QDate(2026, 12, 19); };
    generator.DateFormat = QStringLiteral("dd/MM/yyyy");
    // Runs after the fixed day and format are set, so a test may override them. An empty
    // std::function converts to false and is skipped.
    if (setUp)
        setUp(generator);
    {
        // The block ends the report's lifetime before the file is read back, so nothing the object
        // still holds can be missing from the bytes.
        ReportTextFile report(path);
        generator.Generate(report);
    }
    return ReadFile(path);
}

class ChannelReport : public ::testing::Test {
protected:
    ChannelReport()
    {
        config.SetText(config_image::kNameOffset, "Test Car.kvr");
        config.Document.WriteImage().SetWord(config_image::kVersionOffset, 123);
        config.Document.WriteImage().SetWord(config_image::kSerialHighOffset, 1);
        config.Document.WriteImage().SetWord(config_image::kSerialLowOffset, 2);
        // Offset 276 is the field that the comments test fills and the report prints under
        // "Configuration Comments".
        config.SetText(276, "");
    }
    KvrChannelConfig config;
    KvrChannelWindowsScope scope;
};

TEST_F(ChannelReport, TextFileOfATestConfigurationMatchesTheGoldenFile)
{
    ConfigTreePtr tree = MakeConfigTree(config.Document, 1);
    ASSERT_NE(tree, nullptr);
    const QByteArray text = ReportText(*tree, QStringLiteral("channel_summary_report.txt"));
    const QByteArray golden = ReadFile(GoldenPath("channel_summary_report.txt"));
    // Without this check a missing golden file and a missing report would both be empty and
    // compare equal.
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(text.toStdString(), golden.toStdString());
}

TEST_F(ChannelReport, CommentsLoseTheirCarriageReturnsAndStopAtTheirField)
{
    ConfigTreePtr tree = MakeConfigTree(config.Document, 1);
    // The text is written after the tree was built, so the test also needs the report to read the
    // comments from the document when it prints.
    config.SetText(276, "First line\r\nSecond line");
    const auto only = [](CChannelReportPrintGenerator& generator) {
        // Sections() gives access to the generator's own flags: clearing them and setting entry 1
        // leaves the comments as the one printed section.
        generator.Sections().fill(false);
        generator.Sections()[1] = true;
    };
    EXPECT_EQ(ReportText(*tree, QStringLiteral("channel_report_comments.txt"), only).toStdString(),
              "Configuration Comments\r\n\r\nFirst line\r\nSecond line\r\n\r\n" + kEndOfReport);

    // A field without its end stops at its 2000th byte.
    config.Document.WriteImage().Fill(276, 2000, 'x');
    const QByteArray full = ReportText(*tree, QStringLiteral("channel_report_comments.txt"), only);
    // The heading "Configuration Comments" has no x, so each one counted comes from the field,
    // bytes 276 to 2275 of the image.
    EXPECT_EQ(full.count('x'), 2000);
}

TEST_F(ChannelReport, ConfigurationWithoutChannelsPrintsNoneUnderEveryChannelList)
{
    // The channel ids have to be zeroed before the tree is built. The assertion on GetChannels()
    // then proves that no other channel is left in the image.
    config.SetChanx(calc_sections::kGearDetectionOffset + 0, 0);
    config.SetChanx(calc_sections::kGearDetectionOffset + 4, 0);
    config.SetChanx(calc_sections::kGearDetectionOffset + 8, 0);
    for (int offset : {0, 4, 8, 12})
        config.SetChanx(calc_sections::kLapGainLossOffset + offset, 0);
    ConfigTreePtr tree = MakeConfigTree(config.Document, 1);
    ASSERT_TRUE(tree->GetChannels().empty());
    const auto lists = [](CChannelReportPrintGenerator& generator) {
        // Entries 2 to 5 are the four channel lists, printed in index order: used, by function,
        // incomplete, unused.
        generator.Sections() = {false, false, true, true, true, true};
    };
    const std::string text = ReportText(*tree, QStringLiteral("channel_report_empty.txt"), lists).toStdString();
    // Pads a heading to 80 columns: "Used Channels" has 13 characters and gets 67 spaces. A
    // heading longer than 80 would make the unsigned subtraction wrap.
    const auto wide = [](const std::string& heading) { return heading + std::string(80 - heading.size(), ' '); };
    EXPECT_EQ(text, wide("Used Channels") + "\r\n*** None ***\r\n\r\n" + wide("Channels By Function") + "\r\n"
                        + wide("Incomplete Channels") + "\r\n*** None ***\r\n\r\n" + wide("Unused Channels")
                        + "\r\n*** None ***\r\n\r\n" + kEndOfReport);
}

TEST_F(ChannelReport, AllSectionsOffLeavesOnlyWhatTheCanvasAdds)
{
    ConfigTreePtr tree = MakeConfigTree(config.Document, 1);
    const auto none = [](CChannelReportPrintGenerator& generator) { generator.Sections().fill(false); };
    EXPECT_EQ(ReportText(*tree, QStringLiteral("channel_report_nothing.txt"), none).toStdString(), kEndOfReport);
}

TEST(ChannelSummaryPrintOptions, OkTakesTheSectionsAndTheFontCancelLeavesThem)
{
    std::array<bool, 6> sections{true, true, true, true, true, true};
    QFont font(QStringLiteral("Courier New"), 10);
    {
        TFormChannelSummaryPrintOptions options(nullptr, &font, sections);
        // The number in the box's object name is the index into the sections array, so
        // CheckBoxOption3 stands for sections[3].
        auto* box = options.GroupBoxOptions->findChild<TStdCheckBox*>(QStringLiteral("CheckBoxOption3"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("Channels By Function"));
        EXPECT_TRUE(box->isChecked());
        EXPECT_FALSE(options.EditFontName->text().isEmpty());
        EXPECT_TRUE(options.grab().save(kvrtest::ArtefactPath("channel_summary_print_options.png")));
        // The box is changed before Cancel, so a dialog that wrote each click straight into the
        // array would fail the check after the block.
        box->setChecked(false);
        options.ButtonCancel->click();
    }
    EXPECT_TRUE(sections[3]);
    {
        TFormChannelSummaryPrintOptions options(nullptr, &font, sections);
        options.GroupBoxOptions->findChild<TStdCheckBox*>(QStringLiteral("CheckBoxOption3"))->setChecked(false);
        options.ButtonOK->click();
        EXPECT_EQ(options.result(), QDialog::Accepted);
    }
    // Entry 3 alone has changed, which shows that OK writes the boxes back in the right order.
    EXPECT_EQ(sections, (std::array<bool, 6>{true, true, true, false, true, true}));
}

} // namespace
