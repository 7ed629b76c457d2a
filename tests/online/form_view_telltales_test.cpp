/*
 * Tests the tell-tale window against a simulated logger, from the plain helpers that format a
 * report line and build rows up to filling the grid, clearing and printing. The shared fixture
 * writes item records into the configuration image and raw values into two logging areas, then
 * opens a window attached to both. Item records, count and values have to be in place before the
 * window opens. The grid fills some time after the window is shown, so the tests wait for it
 * before they read cells or press buttons. Message boxes and dialogs are answered by scripts set
 * up before the action that raises them.
 */
#include "online/windows/form_view_telltales.h"

#include "app/printing/report_canvas.h"
#include "app/dialogs/select_printer.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "comms/command_words.h"
#include "comms/memory_areas.h"
#include "config/tree/calc_item_sections.h"
#include "foundation/grid_helpers.h"
#include "online/telltale_rows.h"
#include "tests/app/printing/report_test_support.h"
#include "tests/online/online_viewer_support.h"
#include "tests/online/zero_sensor_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QPainter>
#include <QRegularExpression>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

using viewertest::Put16;

TEST(TelltaleReportLine, FieldsAreCutAndPaddedToTheirColumns)
{
    struct Case {
        const char* name;
        const char* abbreviation;
        const char* kind;
        const char* value;
        std::string line;
    };
    // The columns are 30, 15, 10 and 20 characters wide with one blank between them, so a line has
    // 30 + 1 + 15 + 1 + 10 + 1 + 20 = 78 characters before the newline. In the second case each
    // field is exactly one character too long and loses its last one. Empty fields still give a
    // line of full width.
    const Case cases[] = {
        {"Oil", "OIL", "Maximum", "1.0 bar",
         "Oil                            OIL             Maximum    1.0 bar             \n"},
        {"A name of thirty-one characters", "ABBREVIATION-16c", "Minimum-ish", "a value of twenty-one",
         "A name of thirty-one character ABBREVIATION-16 Minimum-is a value of twenty-on\n"},
        {"", "", "", "", std::string(78, ' ') + "\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(telltale_view::TelltaleReportLine(c.name, c.abbreviation, c.kind, c.value), c.line) << c.name;
}

TEST(TelltaleRows, CountsAreHeldToTheRecords)
{
    std::vector<std::uint8_t> section(telltale_view::kSectionBytes, 0);
    // A non-zero channel in each of the records keeps the row builder from leaving any out, so the
    // number of rows can be compared directly with the count.
    for (int item = 0; item < telltale_view::kItems; ++item)
        section[telltale_view::kItemsOffset + item * telltale_view::kItemBytes] = 7;
    // Pairs of the stored count and the count to be used. Negative counts become 0, and 41 and
    // 32767 become 40, so a damaged count can't lead past the last record.
    const std::pair<std::int16_t, int> counts[] = {{-3, 0}, {0, 0}, {12, 12}, {40, 40}, {41, 40}, {32767, 40}};
    for (const auto& [stored, used] : counts) {
        std::memcpy(section.data() + telltale_view::kCountOffset, &stored, 2);
        EXPECT_EQ(telltale_view::ItemCount(section.data()), used) << stored;
        // The other two arguments are null, so the number of rows has to follow from the section
        // alone.
        EXPECT_EQ(telltale_view::BuildTelltaleRows(section.data(), nullptr, nullptr).size(),
                  static_cast<std::size_t>(used));
    }
}

// Holds a configuration with two channels and a logger whose values differ from item to item. The
// setters change both directly, and Open hands them to a new window. A test may set the document
// pointer to null before Open to get a window without a configuration.
class TelltalesWindow : public ::testing::Test {
protected:
    TelltalesWindow()
    {
        AddChannel(kOil, "Oil Pressure", "OILP");
        AddChannel(kWater, "Water Temperature", "WATT");
        // Values of their own in every slot of both areas.
        for (int i = 0; i < telltale_view::kItems; ++i)
            SetValue(i, static_cast<std::int16_t>(100 + i));
    }
    void AddChannel(std::int16_t id, const char* name, const char* abbreviation)
    {
        CHANNEL_LIST_ENTRY entry;
        entry.Id = id;
        SetFixedFieldText(entry.Name, sizeof entry.Name, name);
        SetFixedFieldText(entry.Abbreviation, sizeof entry.Abbreviation, abbreviation);
        entry.DataType = 22;
        config.Document.GetChannelList()->AddChannel(entry);
    }
    // Finds the min/max block inside the configuration image. The setters ask for it again at each
    // write instead of keeping the address, so they don't depend on an earlier call.
    std::uint8_t* Section()
    {
        std::uint8_t* block = nullptr;
        config.Document.WriteImage().Edit([&](std::span<std::uint8_t> image) { GetMinMaxSettings(image, block); });
        return block;
    }
    void SetItem(int item, std::int16_t channel, std::int16_t kind)
    {
        // The channel id stands at the start of the record and the kind at its own offset. Both
        // are copied with memcpy, which needs no alignment of the record within the byte image.
        std::uint8_t* record = Section() + telltale_view::kItemsOffset + item * telltale_view::kItemBytes;
        std::memcpy(record, &channel, 2);
        std::memcpy(record + telltale_view::kKindOffset, &kind, 2);
    }
    void SetCount(std::int16_t count) { std::memcpy(Section() + telltale_view::kCountOffset, &count, 2); }
    void SetValue(int item, std::int16_t value)
    {
        // The first 20 items lie in one area and the rest in the other, two bytes apiece. Item 25
        // gives 25 % 20 = 5 and so byte offset 10 of the second area.
        const int area = item < 20 ? LoggingArea::TellTales : LoggingArea::TellTalesMore;
        Put16(logger.Area(area), static_cast<std::size_t>(item % 20) * 2, static_cast<std::uint16_t>(value));
    }
    std::unique_ptr<TFormViewTelltales> Open()
    {
        auto window = std::make_unique<TFormViewTelltales>(nullptr);
        // The logger and document are attached before the window is shown, since showing it is
        // what leads to the filling or to the early close. The window returned may still be empty.
        viewertest::Attach(*window, logger, document);
        window->show();
        return window;
    }
    // Four columns are taken as the sign that the values have arrived and the grid is laid out.
    static bool Filled(TFormViewTelltales& window) { return window.StringGrid1->columnCount() == 4; }
    static QStringList Row(TFormViewTelltales& window, int row)
    {
        QStringList cells;
        // GetGridCell takes the column before the row. Row 0 is the heading, so the first item
        // shown is in row 1.
        for (int column = 0; column < 4; ++column)
            cells << GetGridCell(*window.StringGrid1, column, row);
        return cells;
    }
    // Items 0 oil maximum, 1 no channel, 2 kind 2 water, 3 missing channel,
    // 25 oil minimum; items 4 to 24 have no channel.
    void SetUsualItems()
    {
        SetItem(0, kOil, 1);
        SetItem(1, 0, 1);
        SetItem(2, kWater, 2);
        SetItem(3, 1234, 0);
        SetItem(25, kOil, 0);
        // The count has to be 26 for item 25 to be included. The gap from 4 to 24 makes sure that
        // items after a run of empty records are still found.
        SetCount(26);
        // Item 3 names a channel that isn't in the list, so its value can only appear as the raw
        // number in brackets, here [-17].
        SetValue(3, -17);
    }

    static constexpr std::int16_t kOil = 60;
    static constexpr std::int16_t kWater = 61;
    zerotest::ZeroConfig config;
    simlogger::SimLogger logger;
    // Points into config and therefore has to be declared after it.
    const CDeviceConfig* document = &config.Document;
};

TEST_F(TelltalesWindow, ListsTheItemsWithChannelsAndTheirOwnValues)
{
    SetUsualItems();
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Filled(*window); }));
    EXPECT_EQ(window->windowTitle(), "View Tell-tale Values");
    EXPECT_EQ(Row(*window, 0), (QStringList {"Name", "Abbreviation", "Min./Max.", "Value"}));
    // One heading row and one row for each of the 26 counted items, although only four of them
    // have a channel. The rows left over stay at the end as blanks.
    EXPECT_EQ(window->StringGrid1->rowCount(), 27);
    // Only the start of the text is compared, which leaves open what follows the number.
    const QString oilMax = Row(*window, 1)[3];
    EXPECT_TRUE(oilMax.startsWith("100")) << oilMax.toStdString();
    EXPECT_EQ(Row(*window, 1).mid(0, 3), (QStringList {"Oil Pressure", "OILP", "Maximum"}));
    // Item 1 has no channel: the water item moves up, with item 2's value.
    EXPECT_EQ(Row(*window, 2).mid(0, 3), (QStringList {"Water Temperature", "WATT", "Minimum"}));
    EXPECT_TRUE(Row(*window, 2)[3].startsWith("102")) << Row(*window, 2)[3].toStdString();
    EXPECT_EQ(Row(*window, 3), (QStringList {"Channel 1234 not found", "None", "Minimum", "[-17]"}));
    // Item 25 reads from area 44.
    EXPECT_EQ(Row(*window, 4).mid(0, 3), (QStringList {"Oil Pressure", "OILP", "Minimum"}));
    EXPECT_TRUE(Row(*window, 4)[3].startsWith("125")) << Row(*window, 4)[3].toStdString();
    // The grid keeps data behind the cells: the item index in the value column and the channel id
    // in the name column. Row 4 belongs to item 25, so the index can't be worked out from the row
    // number once items have been left out.
    EXPECT_EQ(GetGridObject(*window->StringGrid1, 3, 4).toInt(), 25);
    EXPECT_EQ(GetGridObject(*window->StringGrid1, 0, 4).toInt(), kOil);
    // The rows without an item.
    EXPECT_EQ(Row(*window, 5), (QStringList {" ", " ", " ", " "}));
    EXPECT_EQ(GetGridObject(*window->StringGrid1, 3, 5).toInt(), -1);
    EXPECT_TRUE(window->ButtonPrint->isEnabled());
    EXPECT_TRUE(window->StringGrid1->isEnabled());
    // Looking at the values must not send a command to the logger.
    EXPECT_EQ(viewertest::WritesToArea(logger, MemoryArea::Control), 0);
    window->grab().save(kvrtest::ArtefactPath("form_view_telltales.png"));
}

TEST_F(TelltalesWindow, NoItemsSaysSoAndCloses)
{
    SetItem(0, kOil, 1);
    // A negative count is used as 0, so the valid item in record 0 must not be shown either.
    SetCount(-4);
    // The message comes while the window opens, so its answer has to be ready before Open.
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !window->isVisible(); }));
    EXPECT_EQ(prompts.Last().Text, "The configuration read from the KVR contains no tell-tale items");
    EXPECT_EQ(prompts.Last().Caption, "View Tell-tale Values");
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    // Without items the window closes before it asks the logger for any values.
    EXPECT_EQ(viewertest::Reads(logger, LoggingArea::TellTales, 0), 0);
}

TEST_F(TelltalesWindow, NoConfigurationCloses)
{
    // Open passes this pointer on, so it has to be cleared first.
    document = nullptr;
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !window->isVisible(); }));
    EXPECT_EQ(window->result(), QDialog::Rejected);
}

TEST_F(TelltalesWindow, ClearAsksWritesTheWordPollsAndShowsTheNewValues)
{
    // clearPolls sets how the simulated logger answers the clear command, with -1 for one that
    // never finishes. A null text in told stands for the user answering No, after which no second
    // message may follow.
    struct Case {
        int clearPolls;
        int answer;
        int writes;
        const char* told;
    };
    const Case cases[] = {
        {3, IDYES, 1, "The telltale values have been cleared."},
        {-1, IDYES, 1, "The telltale values could not be cleared."},
        {3, IDNO, 0, nullptr},
    };
    for (const Case& c : cases) {
        simlogger::SimLoggerOptions options;
        options.clearPolls = c.clearPolls;
        // Each case has a logger of its own with its own options, so the window is attached by
        // hand and Open, which uses the fixture's logger, is not called.
        simlogger::SimLogger device(options);
        // The same non-zero value in each slot makes cleared values easy to tell from old ones.
        for (int i = 0; i < telltale_view::kItems; ++i)
            Put16(device.Area(i < 20 ? LoggingArea::TellTales : LoggingArea::TellTalesMore), (i % 20) * 2, 500);
        SetUsualItems();
        auto window = std::make_unique<TFormViewTelltales>(nullptr);
        viewertest::Attach(*window, device, document);
        window->show();
        ASSERT_TRUE(kvrtest::WaitFor([&] { return Filled(*window); }));
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(c.answer);
        if (c.told)
            prompts.Then(IDOK);
        // Forgets the requests made while the window filled, so the counts below cover only what
        // the click causes.
        device.ClearRequests();
        window->ButtonClear->click();
        EXPECT_EQ(prompts.Asked()[0].Text, "Are you sure you wish to clear the telltale data ?");
        EXPECT_EQ(prompts.Asked()[0].Flags, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
        EXPECT_EQ(viewertest::Writes(device, MemoryArea::Control, LoggingControl::ClearTellTalesOffset), c.writes);
        if (!c.told) {
            EXPECT_EQ(prompts.Asked().size(), 1u);
            continue;
        }
        // With clearPolls at 3 the window reads the word four times: three times while it is still
        // set and once to find it cleared. With -1 it gives up after kClearPolls reads.
        const int polls = viewertest::Reads(device, MemoryArea::Control, LoggingControl::ClearTellTalesOffset);
        EXPECT_EQ(polls, c.clearPolls < 0 ? TFormViewTelltales::kClearPolls : c.clearPolls + 1) << c.told;
        EXPECT_EQ(prompts.Last().Text, c.told);
        EXPECT_EQ(prompts.Last().Flags, c.clearPolls < 0 ? MB_OK | MB_ICONWARNING : MB_OK | MB_ICONINFORMATION);
        // The values are read again either way.
        EXPECT_EQ(viewertest::Reads(device, LoggingArea::TellTalesMore, 0), 1);
        // Row 3 is the item whose channel is missing. Its raw number in brackets makes an exact
        // comparison possible: [0] after a clear and [500] when the clear failed.
        const QString shown = GetGridCell(*window->StringGrid1, 3, 3);
        EXPECT_EQ(shown, c.clearPolls < 0 ? "[500]" : "[0]") << c.told;
    }
}

class PrintedTelltales : public TelltalesWindow {
protected:
    // The directory comes before the path because the path is built from it. It is removed
    // together with the PDF when the fixture goes.
    QTemporaryDir dir;
    QString pdf = dir.filePath("telltales.pdf");
};

TEST_F(PrintedTelltales, ThePrinterGetsTheDateTheHeaderAndEveryRow)
{
    SetUsualItems();
    // The name is longer than its column. The pattern further down expects it to end after 29
    // characters, one fewer than the report line allows, because AddChannel has already put it
    // into a fixed-size field.
    AddChannel(42, "An extraordinarily long channel name", "LONGABB");
    SetItem(26, 42, 1);
    SetCount(27);
    reporttest::PdfTestPrinter printer(pdf, {"Office"});
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Filled(*window); }));
    reporttest::ScriptedDialogs dialogs;
    // The script checks that the dialog is the printer selection and accepts it as it stands.
    dialogs.Then([](QDialog& dialog) {
        EXPECT_NE(qobject_cast<TFormSelectPrinter*>(&dialog), nullptr);
        return int(QDialog::Accepted);
    });
    window->ButtonPrint->click();
    const QString text = viewertest::PdfText(pdf);
    // The report font is proportional: the text keeps the order, not the columns.
    const auto has = [&](const char* pattern) {
        return QRegularExpression(QString::fromLatin1(pattern)).match(text).hasMatch();
    };
    EXPECT_TRUE(has("Date Printed : \\S")) << text.toStdString();
    EXPECT_TRUE(has("Name\\s+Abbrev\\.\\s+Min\\./Max\\.\\s+Value\\n")) << text.toStdString();
    EXPECT_TRUE(has("Oil Pressure\\s+OILP\\s+Maximum\\s+100")) << text.toStdString();
    EXPECT_TRUE(has("Channel 1234 not found\\s+None\\s+Minimum\\s+\\[-17\\]")) << text.toStdString();
    EXPECT_TRUE(has("An extraordinarily long chann\\s+LONGABB\\s+Maximum")) << text.toStdString();
    EXPECT_EQ(reporttest::PdfPageCount(pdf), 1);
}

TEST_F(PrintedTelltales, NoPrinterShowsThePrinterMessageAndPrintsNothing)
{
    SetUsualItems();
    // An empty printer list makes the print button end in a message, before a file is created.
    reporttest::PdfTestPrinter printer(pdf, {});
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Filled(*window); }));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    window->ButtonPrint->click();
    EXPECT_TRUE(prompts.Last().Text.startsWith("There are no printers installed."));
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST(TelltaleReport, HeaderAndLastRowAreUnderlined)
{
    reporttest::RecordingDevice device;
    QPainter painter(&device);
    ReportCanvas report(&painter, "Tell-tales");
    TFormViewTelltales::WriteReport(report, {{"A", "a", "Maximum", "1"}, {"B", "b", "Minimum", "2"}}, "today");
    // Painting is finished before the recorded texts are looked at.
    painter.end();
    std::vector<std::pair<std::string, bool>> lines;
    for (const reporttest::DrawnText& drawn : device.Texts())
        lines.emplace_back(drawn.text.trimmed().toStdString(), drawn.font.underline());
    // Looks for the first drawn line with this beginning and gives 1 if it is underlined, 0 if not
    // and -1 if there is no such line. A missing line therefore fails both kinds of check below.
    auto underlined = [&](const std::string& start) {
        for (const auto& [text, under] : lines) {
            if (text.rfind(start, 0) == 0)
                return int(under);
        }
        return -1;
    };
    EXPECT_EQ(underlined("Date Printed : today"), 0);
    EXPECT_EQ(underlined("Name"), 1);
    // The blank after the letter comes from the padding of the name column and keeps the match
    // from hitting a longer word.
    EXPECT_EQ(underlined("A "), 0);
    EXPECT_EQ(underlined("B "), 1);
}

} // namespace
