/*
 * Checks how the gauge window writes its layout and what it does with files that are hand-made,
 * damaged, newer or upgraded. A layout is a header of 256 bytes, holding the version at byte 65
 * and the item count at byte 67, followed by the items, each a 32-bit tag and a stream that starts
 * with TPF0. The gauges come first, then the background and the font. Tests either fill the
 * fixture's window and save it, or write bytes to the temporary folder and load them through Open.
 * Questions and errors are answered by scripts that must be queued before the call that raises
 * them.
 */
#include "telemetry/gauges/form_gauges.h"

#include "app/dialogs/error_handler.h"
#include "app/files/file_dialogs.h"
#include "config/config_file_save.h"
#include "foundation/file_exceptions.h"
#include "telemetry/gauges/bar_gauge.h"
#include "telemetry/gauges/compass_gauge.h"
#include "telemetry/gauges/component_stream.h"
#include "telemetry/gauges/dial_gauge.h"
#include "telemetry/gauges/gauge_image.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "telemetry/gauges/numeric_display.h"
#include "tests/support/scripted_prompts.h"
#include "tests/telemetry/gauges/gauge_test_support.h"

#include <QCoreApplication>
#include <QFontDialog>
#include <QImage>
#include <QScrollBar>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace {

using namespace gaugetest;

// A gauge window with a folder for its layouts and a picture to put behind
// its gauges.
class LayoutFile : public ShownGaugeWindow {
protected:
    void SetUp() override
    {
        // The override replaces the base class's set-up, so that has to be called here, before the
        // test's own additions.
        ShownGaugeWindow::SetUp();
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(QString::fromStdString(Picture), "PNG"));
    }

    // Adds a display to the window as the file reader would, with the tag of its kind. The scroll
    // box's client is the owner, so tests do not delete the pointer.
    TNumericDisplay* AddDisplay(std::int16_t channel, const std::string& title, QPoint at)
    {
        auto* gauge = new TNumericDisplay(Window->OutputScrollBox->Client(), nullptr);
        gauge->Tag = kTagNumericDisplay;
        gauge->setGeometry(QRect(at, QSize(120, 30)));
        gauge->SetChannelId(channel);
        gauge->SetText(title);
        gauge->show();
        return gauge;
    }
    // Gives one entry for each gauge in the window. A gauge of another class leaves a null entry,
    // so the size still counts it.
    std::vector<TNumericDisplay*> Displays() const
    {
        std::vector<TNumericDisplay*> displays;
        for (TTelemetryGauge* gauge : Window->Gauges())
            displays.push_back(dynamic_cast<TNumericDisplay*>(gauge));
        return displays;
    }
    // Opens the file's bytes as a layout.
    bool Open(const std::string& bytes, const std::string& name = "layout.tvw2")
    {
        WriteFileBytes(Folder.File(name), bytes);
        return Window->OpenLayout(Folder.File(name));
    }

    TempFolder Folder;
    // Built from Folder, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    std::string Picture = Folder.File("picture.png");
};

TEST_F(LayoutFile, AnEmptyWindowWritesTheBareHeader)
{
    const std::string file = Folder.File("empty.tvw2");
    ASSERT_TRUE(Window->SaveLayoutAs(file));
    const std::string bytes = ReadFileBytes(file);
    // The checks cover the header without a gap: 16 bytes of text, 48 zeros up to byte 64, one
    // byte, the version in 65 and 66, the count in 67 to 70, and 185 zeros from 71 to 255.
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(bytes.substr(0, 16), "Telemetry layout");
    EXPECT_EQ(bytes.substr(16, 48), std::string(48, '\0'));
    EXPECT_EQ(bytes[64], '\x1A');
    // The low byte comes first, so 15 00 in hex is version 21. The length is given because the
    // text contains a zero, at which a plain literal would end.
    EXPECT_EQ(bytes.substr(65, 2), std::string("\x15\x00", 2));
    EXPECT_EQ(bytes.substr(67, 4), std::string(4, '\0'));
    EXPECT_EQ(bytes.substr(71), std::string(185, '\0'));
}

TEST_F(LayoutFile, BackgroundAndFontComeAfterEveryGaugeAndAreCounted)
{
    AddDisplay(kSpeed, "Speed", QPoint(0, 0));
    AddDisplay(kRpm, "", QPoint(120, 0));
    Window->SetBackgroundImage(Picture);
    ScriptedDialogs dialogs;
    // Stands in for the user in the font dialog, which opens inside DefaultFont1Click.
    dialogs.Then([](QDialog& dialog) {
        dynamic_cast<QFontDialog&>(dialog).setCurrentFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        return int(QDialog::Accepted);
    });
    Window->DefaultFont1Click();

    const std::string bytes = Window->LayoutBytes();
    // Two displays, the background and the font make four: the count covers items of the window as
    // well as gauges.
    EXPECT_EQ(bytes.substr(67, 4), std::string("\x04\x00\x00\x00", 4));
    // Items in order: the two displays, then 100, then 101.
    std::istringstream in(bytes.substr(256));
    std::vector<std::int32_t> tags;
    std::size_t at = 256;
    for (const std::int32_t tag : {5, 5, 100, 101}) {
        // Finds the items by their signature instead of by their length, which the test does not
        // know.
        at = bytes.find(std::string("TPF0"), at);
        ASSERT_NE(at, std::string::npos);
        std::int32_t found = 0;
        // The tag is the four bytes ahead of the signature. It is copied out because it may lie at
        // any offset, not only at one aligned for an integer.
        std::memcpy(&found, bytes.data() + at - 4, 4);
        EXPECT_EQ(found, tag);
        // Steps past this signature, or the next search would find the same one again.
        at += 4;
    }
    // No fifth item may follow, which together with the count rules out an item that was written
    // but not counted.
    EXPECT_EQ(bytes.find("TPF0", at), std::string::npos);
    EXPECT_NE(bytes.find("PersistBackgroundImage"), std::string::npos);
    EXPECT_NE(bytes.find("PersistFont"), std::string::npos);
}

TEST_F(LayoutFile, PropertiesAtTheirDefaultsAreLeftOut)
{
    // Channel 0 and an empty title are what a new display has, so neither may appear in the
    // stream.
    TNumericDisplay* gauge = AddDisplay(0, "", QPoint(0, 0));
    std::string bytes;
    ASSERT_TRUE(Window->WriteGauge(bytes, *gauge));
    // Property names stand in the stream as plain text, so a search of the raw bytes is enough to
    // show that one was left out.
    for (const char* absent : {"ChannelId", "EndOfLap", "SecondChannelId", "ShowTitle", "Hint", "Font.", "ParentFont",
                               "Modified", "GreyedOut", "TimeFormat"})
        EXPECT_EQ(bytes.find(absent), std::string::npos) << absent;
    // The position is written even when it is 0, as Left and Top are for this gauge.
    for (const char* present : {"Tag", "Left", "Top", "Width", "Height"})
        EXPECT_NE(bytes.find(present), std::string::npos) << present;

    // A gauge of a class without a kind is neither written nor counted.
    auto* probe = new TProbeGauge(Window->OutputScrollBox->Client());
    std::string none;
    EXPECT_FALSE(Window->WriteGauge(none, *probe));
    EXPECT_TRUE(none.empty());
    // The window holds two gauges but counts one. A count that included the probe would make a
    // reader expect an item that is not there.
    EXPECT_EQ(Window->LayoutBytes().substr(67, 4), std::string("\x01\x00\x00\x00", 4));
}

TEST_F(LayoutFile, WriteReadWriteGivesTheSameBytes)
{
    TNumericDisplay* speed = AddDisplay(kSpeed, "Road speed", QPoint(0, 0));
    // The properties are fetched, changed and set as a whole, so that those not named here keep
    // their values.
    TControlProperties hint = speed->GetControlProperties();
    hint.Hint = "Shown on the dash";
    hint.HelpContext = 1200;
    speed->SetControlProperties(hint);
    speed->SetTimeFormat(tf_DECIMAL);
    TNumericDisplay* lap = AddDisplay(kLapTime, "", QPoint(120, 0));
    // A font of its own takes the gauge out of the window's font; the reading side has to find
    // ParentFont off.
    lap->SetGaugeFont(QFont(QStringLiteral("DejaVu Serif"), 14, QFont::Bold));
    // Three hundred characters do not fit a length of one byte, whose highest value is 255, so the
    // title needs a longer form of string.
    TNumericDisplay* unlisted = AddDisplay(kUnlisted, std::string(300, 'L'), QPoint(0, 30));
    unlisted->SetEndOfLap(true);
    Window->SetBackgroundImage(Picture);
    Window->ImageBackground->Stretch = false;
    ScriptedDialogs dialogs;
    dialogs.Then([](QDialog& dialog) {
        dynamic_cast<QFontDialog&>(dialog).setCurrentFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
        return int(QDialog::Accepted);
    });
    Window->DefaultFont1Click();

    const std::string first = Folder.File("first.tvw2");
    ASSERT_TRUE(Window->SaveLayoutAs(first));
    TFormGauges other(nullptr, nullptr, nullptr);
    other.Timer1->stop();
    ASSERT_TRUE(other.OpenLayout(first));
    const std::string second = Folder.File("second.tvw2");
    ASSERT_TRUE(other.SaveLayoutAs(second));
    // Equality of the two files shows that reading lost nothing that writing puts down; the checks
    // after it show that the values are also the right ones.
    EXPECT_EQ(ReadFileBytes(second), ReadFileBytes(first));

    // What was read is what was written.
    ASSERT_EQ(other.Gauges().size(), 3u);
    auto* readSpeed = dynamic_cast<TNumericDisplay*>(other.Gauges()[0]);
    ASSERT_NE(readSpeed, nullptr);
    EXPECT_EQ(readSpeed->GetText(), "Road speed");
    EXPECT_EQ(readSpeed->GetControlProperties().Hint, "Shown on the dash");
    // The hint has to reach the widget's tool tip too, not only the stored property.
    EXPECT_EQ(readSpeed->toolTip(), "Shown on the dash");
    EXPECT_EQ(readSpeed->GetTimeFormat(), tf_DECIMAL);
    auto* readLap = dynamic_cast<TNumericDisplay*>(other.Gauges()[1]);
    EXPECT_FALSE(readLap->GetParentFont());
    EXPECT_EQ(readLap->font().family(), lap->font().family());
    EXPECT_TRUE(readLap->font().bold());
    EXPECT_EQ(readLap->GetText(), "");
    auto* readUnlisted = dynamic_cast<TNumericDisplay*>(other.Gauges()[2]);
    // The caption is made from the channel id, while the long title is kept apart from it.
    EXPECT_EQ(readUnlisted->GetCaption(), "Channel 1234 not found");
    EXPECT_EQ(readUnlisted->GetText(), std::string(300, 'L'));
    EXPECT_TRUE(readUnlisted->GetEndOfLap());
    EXPECT_EQ(other.GetBackgroundImage(), Picture);
    EXPECT_FALSE(other.ImageBackground->Stretch);
    EXPECT_FALSE(other.ImageBackground->Picture().isNull());
    EXPECT_EQ(other.font().family(), Window->font().family());
    // Neither loading nor the save that followed may leave the window marked as changed.
    EXPECT_FALSE(other.IsLayoutChanged());
}

TEST_F(LayoutFile, BarDialAndCompassComeBackAsTheyWereSaved)
{
    auto* bar = new TBarGauge2(Window->OutputScrollBox->Client(), nullptr);
    bar->setGeometry(0, 0, 140, 60);
    bar->SetChannelId(kThrottle);
    // A range that ends at 0, the stream default of the maximum.
    bar->SetMinValue(-100);
    bar->SetMaxValue(0);
    bar->SetBarColor(clNavy);
    bar->SetGraphBackColor(0x123456);
    bar->SetStyle(TBarGauge1::BGS_VERTICAL);
    // Marker 1 is shown with a point, while marker 0 stays hidden and gets only a colour. This
    // tells the two indexes apart and shows that a hidden marker keeps its settings.
    bar->SetMarkerShown(1, true);
    bar->SetMarkerPoint(1, -40);
    bar->SetMarkerColor(0, clLime);
    // Without an empty caption in the file, the bar could not be told from one that takes its
    // caption from the channel.
    bar->SetCaption("");
    auto* dial = new TDialGauge2(Window->OutputScrollBox->Client(), nullptr);
    dial->setGeometry(140, 0, 280, 280);
    dial->SetChannelId(kRpm);
    dial->SetMinValue(-500);
    dial->SetMaxValue(0);
    // The options dialog refuses fewer than 2 major ticks, but a layout has to keep whatever the
    // gauge holds, even 0.
    dial->SetMajorTicks(0);
    dial->SetMinorTicks(0);
    dial->SetDialColor(clBlack);
    dial->SetLineColor(clFuchsia);
    dial->SetTickColor(clTeal);
    dial->SetIndicatorStyle(TDialGauge1::IS_BARFIXEDCOLOR);
    dial->SetMarkerStyle(TDialGauge2::MARKER_PIE);
    dial->SetMarkerShown(0, true);
    dial->SetMarkerPoint(0, -250);
    dial->SetCaption("Engine");
    auto* compass = new TCompass(Window->OutputScrollBox->Client(), nullptr);
    compass->setGeometry(0, 280, 280, 280);
    compass->SetChannelId(kHeading);
    compass->SetIndicatorColor(clGreen);
    compass->SetGraphBackColor(clSilver);
    compass->SetPointColor(clMaroon);
    compass->SetPointOptions(TCompass::CM_NO_POINTS);
    compass->SetLabelOptions(TCompass::CL_16THS);
    compass->SetShowCurrentValue(false);
    compass->SetCaption("North up");
    // As the Add commands and the reader give them.
    bar->Tag = kTagBarGauge2;
    dial->Tag = kTagDialGauge2;
    compass->Tag = kTagCompass;

    const std::string first = Folder.File("kinds.tvw2");
    ASSERT_TRUE(Window->SaveLayoutAs(first));
    TFormGauges other(nullptr, nullptr, nullptr);
    other.Timer1->stop();
    ASSERT_TRUE(other.OpenLayout(first));
    const std::string second = Folder.File("kinds again.tvw2");
    ASSERT_TRUE(other.SaveLayoutAs(second));
    EXPECT_EQ(ReadFileBytes(second), ReadFileBytes(first));

    ASSERT_EQ(other.Gauges().size(), 3u);
    auto* readBar = dynamic_cast<TBarGauge2*>(other.Gauges()[0]);
    auto* readDial = dynamic_cast<TDialGauge2*>(other.Gauges()[1]);
    auto* readCompass = dynamic_cast<TCompass*>(other.Gauges()[2]);
    // One check for all three casts, before any of the pointers is used.
    ASSERT_TRUE(readBar && readDial && readCompass);
    EXPECT_EQ(readBar->GetMinValue(), -100);
    EXPECT_EQ(readBar->GetMaxValue(), 0);
    EXPECT_EQ(readBar->GetStyle(), TBarGauge1::BGS_VERTICAL);
    EXPECT_FALSE(readBar->GetMarkerShown(0));
    EXPECT_EQ(readBar->GetMarkerPoint(1), -40);
    EXPECT_EQ(readBar->GetMarkerColor(0), clLime);
    EXPECT_EQ(readBar->GetCaption(), "");
    EXPECT_EQ(readDial->GetMaxValue(), 0);
    EXPECT_EQ(readDial->GetMajorTicks(), 0);
    EXPECT_EQ(readDial->GetMinorTicks(), 0);
    EXPECT_EQ(readDial->GetDialColor(), clBlack);
    EXPECT_EQ(readDial->GetMarkerStyle(), TDialGauge2::MARKER_PIE);
    EXPECT_EQ(readDial->GetCaption(), "Engine");
    EXPECT_EQ(readCompass->GetPointOptions(), TCompass::CM_NO_POINTS);
    EXPECT_FALSE(readCompass->GetShowCurrentValue());
    EXPECT_EQ(readCompass->GetPointColor(), clMaroon);
    EXPECT_EQ(readCompass->GetCaption(), "North up");
}

TEST_F(LayoutFile, HandWrittenItemsLoadInAnyOrder)
{
    for (const char* fixture : {"numeric_display.hex", "numeric_display_reordered.hex"}) {
        ASSERT_TRUE(Open(LayoutFileBytes(HexFixture(fixture), 1))) << fixture;
        // Still one display after the second file: opening a layout replaces the gauges of the one
        // before.
        ASSERT_EQ(Displays().size(), 1u) << fixture;
        const TNumericDisplay* gauge = Displays()[0];
        ASSERT_NE(gauge, nullptr);
        // Both fixtures must give the same gauge, whichever order their properties are stored in.
        EXPECT_EQ(gauge->geometry(), QRect(130, 40, 120, 30)) << fixture;
        EXPECT_EQ(gauge->GetChannelId(), kSpeed);
        EXPECT_EQ(gauge->GetText(), "Speed");
        EXPECT_EQ(gauge->GetTimeFormat(), tf_MMSS);
        EXPECT_EQ(gauge->GetControlProperties().Hint, "Road speed");
        EXPECT_EQ(gauge->GetControlProperties().HelpContext, 1200);
        EXPECT_EQ(gauge->Tag, kTagNumericDisplay);
        // Besides setting the properties, loading has to show the gauge and connect it to the
        // window's popup menu.
        EXPECT_TRUE(gauge->isVisible());
        EXPECT_EQ(gauge->PopupMenu, Window->GaugePopupMenu);
        // Setting properties while reading must not count as a change by the user.
        EXPECT_FALSE(gauge->Modified);
    }
}

TEST_F(LayoutFile, MissingPropertiesKeepTheConstructorsValues)
{
    ASSERT_TRUE(Open(LayoutFileBytes(HexFixture("numeric_display_few.hex"), 1)));
    ASSERT_EQ(Displays().size(), 1u);
    const TNumericDisplay* gauge = Displays()[0];
    // What the file does not mention stays as the constructor left it, and loading still succeeds.
    EXPECT_EQ(gauge->GetChannelId(), 0);
    EXPECT_EQ(gauge->GetText(), "");
    EXPECT_EQ(gauge->GetTimeFormat(), tf_DEFAULT);
    EXPECT_TRUE(gauge->GetParentFont());
    EXPECT_EQ(gauge->GetControlProperties().MarginLeft, 3);

    // Without the title behind the component the published Text is the title.
    ASSERT_TRUE(Open(LayoutFileBytes(HexFixture("numeric_display_no_title_behind.hex"), 1)));
    ASSERT_EQ(Displays().size(), 1u);
    EXPECT_EQ(Displays()[0]->GetText(), "Speed");
}

TEST_F(LayoutFile, HandWrittenWindowItemsSetTheBackgroundAndTheFont)
{
    // The count of 3 is one display and the two items of the window.
    ASSERT_TRUE(Open(LayoutFileBytes(HexFixture("numeric_display.hex") + HexFixture("window_items.hex"), 3)));
    // A picture that cannot be shown leaves the background empty, its name kept.
    EXPECT_EQ(Window->GetBackgroundImage(), "missing.bmp");
    EXPECT_TRUE(Window->ImageBackground->Stretch);
    EXPECT_TRUE(Window->ImageBackground->Picture().isNull());
    EXPECT_EQ(Window->font().family(), "DejaVu Sans");
    EXPECT_EQ(Window->font().pixelSize(), 16);
    EXPECT_TRUE(Window->font().bold());
    ASSERT_EQ(Displays().size(), 1u);
    // The font item comes after the display in the file, yet the display has the new size: a gauge
    // without a font of its own follows the window's when that changes.
    EXPECT_EQ(Displays()[0]->font().pixelSize(), 16);
    EXPECT_FALSE(Window->IsLayoutChanged());
    // Both come back as they were read.
    const std::string bytes = Window->LayoutBytes();
    // Stronger than finding the names: both items must come out side by side with exactly the
    // bytes that were read, including the name of the picture that could not be loaded.
    EXPECT_NE(bytes.find(HexFixture("window_items.hex")), std::string::npos);
}

TEST_F(LayoutFile, AChildListIsSkipped)
{
    // The item with the child list goes first. The one after it loads correctly only if the reader
    // skips the whole list and stops at the right byte.
    const std::string items = HexFixture("numeric_display_child.hex") + HexFixture("numeric_display.hex");
    ASSERT_TRUE(Open(LayoutFileBytes(items, 2)));
    ASSERT_EQ(Displays().size(), 2u);
    EXPECT_EQ(Displays()[0]->GetChannelId(), kSpeed);
    // The first display has no title and the second has one, so the two cannot be confused.
    EXPECT_EQ(Displays()[0]->GetText(), "");
    EXPECT_EQ(Displays()[1]->GetText(), "Speed");
}

TEST_F(LayoutFile, AnUnknownPropertyIsAReadErrorAndTheGaugesBeforeItStay)
{
    const std::string items = HexFixture("numeric_display.hex") + HexFixture("numeric_display_unknown.hex")
        + HexFixture("numeric_display.hex");
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // Given a title of its own, so that the caption of the message can be traced to the window.
    Window->setWindowTitle(QStringLiteral("Pane 1"));
    EXPECT_FALSE(Open(LayoutFileBytes(items, 3)));
    EXPECT_EQ(prompts.Last().Text, "Error reading TNumericDisplay.Colour: Property Colour does not exist");
    EXPECT_EQ(prompts.Last().Caption, "Pane 1");
    // The display ahead of the error stays and the third item is not read: loading stops at the
    // error.
    EXPECT_EQ(Displays().size(), 1u);
    // A layout read only in part does not lend the window its file name, so the partial result is
    // not tied to that file.
    EXPECT_FALSE(Window->HasLayoutFileName());
}

TEST_F(LayoutFile, ANewerVersionAsksAndNoLeavesTheWindowEmpty)
{
    AddDisplay(kSpeed, "", QPoint(0, 0));
    const std::string items = HexFixture("numeric_display.hex");
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    // Version 22 is one above the 21 that this window writes itself.
    EXPECT_FALSE(Open(LayoutFileBytes(items, 1, 22), "Newer.tvw2"));
    EXPECT_EQ(prompts.Last().Caption, "Loading Newer");
    EXPECT_EQ(prompts.Last().Text, "The layout file \"Newer\" has been saved by a newer version\nof this program.  This "
                                   "layout file may not load correctly.\n\nAttempt to load the file anyway ?");
    // With the second button as the default, pressing Enter answers No.
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    // The display added at the start has gone as well: the old layout is cleared even when the
    // answer is No.
    EXPECT_TRUE(Displays().empty());
    EXPECT_FALSE(Window->HasLayoutFileName());

    prompts.Then(IDYES);
    EXPECT_TRUE(Open(LayoutFileBytes(items, 1, 22), "Newer.tvw2"));
    EXPECT_EQ(Displays().size(), 1u);

    // Versions up to 21 load without a question.
    for (const std::int16_t version : {21, 20, 1}) {
        EXPECT_TRUE(Open(LayoutFileBytes(items, 1, version))) << version;
        EXPECT_EQ(Displays().size(), 1u);
    }
    // Only the two openings of version 22 asked anything.
    EXPECT_EQ(prompts.Asked().size(), 2u);
}

TEST_F(LayoutFile, DamagedFilesAreReportedAsNotValid)
{
    const std::string item = HexFixture("numeric_display.hex");
    // One damaged file, with the number of gauges that should be left after the error.
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t gauges;
    };
    // The 44 bytes give eleven tags of 0x07070707, which is no kind of gauge. The count is first
    // written as 0 and then changed below.
    std::string huge = LayoutFileBytes(std::string(44, '\x07'), 0);
    // Byte 70 is the highest of the four count bytes, so 80 hex there makes the count 0x80000000,
    // which is 2^31.
    huge[70] = '\x80';
    // The rows end inside the header at 200 of its 256 bytes, inside a tag that has fewer than
    // four bytes, and inside an item. Gauges complete before the break stay, which is why only the
    // second row leaves one.
    const Case cases[] = {
        {"short header", LayoutFileBytes("", 0).substr(0, 200), 0},
        {"short tag", LayoutFileBytes(item + "\x05\x00", 2), 1},
        {"item cut", LayoutFileBytes(item.substr(0, 40), 1), 0},
        // A count of 2^31 over 44 bytes of unknown tags: the bytes run out.
        {"count of 2^31", huge, 0},
    };
    for (const Case& c : cases) {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        EXPECT_FALSE(Open(c.bytes)) << c.what;
        EXPECT_EQ(prompts.Last().Text, "File format not valid") << c.what;
        // The cases share one window, so the change from one gauge back to none also shows that
        // each opening starts afresh.
        EXPECT_EQ(Displays().size(), c.gauges) << c.what;
    }
}

TEST_F(LayoutFile, AMissingFileChangesNothingAndAPipeFailsAtOnce)
{
    AddDisplay(kSpeed, "", QPoint(0, 0));
    // No prompt is scripted, and the display stays: a file that is not there is turned down before
    // the window is cleared.
    EXPECT_FALSE(Window->OpenLayout(Folder.File("missing.tvw2")));
    EXPECT_EQ(Displays().size(), 1u);

    const std::string fifo = Folder.File("pipe.tvw2");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here. A loader
    // that simply opened it would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_FALSE(Window->OpenLayout(fifo));
    // Only the presence of a message is checked, not its wording.
    EXPECT_FALSE(prompts.Last().Text.isEmpty());
    EXPECT_FALSE(Window->HasLayoutFileName());
}

// The disk, but a file being written takes only its first bytes.
class CShortWriteLayer : public CConfigFileLayer {
public:
    bool Exists(const std::string& path) override { return Real().Exists(path); }
    int Permissions(const std::string& path) override { return Real().Permissions(path); }
    std::unique_ptr<IConfigWriteFile> Create(const std::string& path, int permissions) override
    {
        // Wraps the real file, so that what is written does land on disk and the save fails with a
        // partial file behind it.
        class CShortFile : public IConfigWriteFile {
        public:
            explicit CShortFile(std::unique_ptr<IConfigWriteFile> real) : m_real(std::move(real)) {}
            bool Write(const void* data, std::size_t count) override
            {
                // The real write comes first, so the bytes are on disk before the failure is
                // reported. A call with 256 bytes stores 100 and returns false; one with 50 stores
                // all 50 and returns true. The limit holds for each call, not for the file as a
                // whole.
                return m_real->Write(data, std::min<std::size_t>(count, 100)) && count <= 100;
            }
            bool Sync() override { return m_real->Sync(); }
            bool Close() override { return m_real->Close(); }

        private:
            std::unique_ptr<IConfigWriteFile> m_real;
        };
        std::unique_ptr<IConfigWriteFile> real = Real().Create(path, permissions);
        // A file that could not be created stays null, so the caller sees the same failure as
        // without the wrapper.
        return real ? std::make_unique<CShortFile>(std::move(real)) : nullptr;
    }
    bool Rename(const std::string& from, const std::string& to) override { return Real().Rename(from, to); }
    bool RenameNew(const std::string& from, const std::string& to) override { return Real().RenameNew(from, to); }
    bool Remove(const std::string& path) override { return Real().Remove(path); }
    bool SetReadOnly(const std::string& path, bool readOnly) override { return Real().SetReadOnly(path, readOnly); }
    bool SyncFolder(const std::string& folder) override { return Real().SyncFolder(folder); }

private:
    // The shared layer of the system, to which everything except the writing of data is passed on
    // unchanged.
    static CConfigFileLayer& Real() { return SystemConfigFileLayer(); }
};

TEST_F(LayoutFile, AFailedSaveLeavesTheOldFileWhole)
{
    AddDisplay(kSpeed, "", QPoint(0, 0));
    const std::string file = Folder.File("kept.tvw2");
    // The first save uses the normal layer and gives the file that has to survive.
    ASSERT_TRUE(Window->SaveLayoutAs(file));
    const std::string before = ReadFileBytes(file);
    AddDisplay(kRpm, "", QPoint(120, 0));
    CShortWriteLayer shortWrites;
    // The window keeps a plain pointer to this local object, so it is set back to null before the
    // test ends.
    Window->LayoutFileLayer = &shortWrites;
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_FALSE(Window->SaveLayoutAs(file));
    EXPECT_EQ(prompts.Last().Text, "File write error");
    EXPECT_EQ(ReadFileBytes(file), before);
    // The two entries are the picture from SetUp and the layout itself, so the failed save left no
    // partial file in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}), 2);
    // The second display is still unsaved, and the window must go on saying so.
    EXPECT_TRUE(Window->IsLayoutChanged());
    Window->LayoutFileLayer = nullptr;
}

TEST_F(LayoutFile, AScrolledGaugeIsWrittenUnscrolled)
{
    Window->resize(200, 100);
    TNumericDisplay* far = AddDisplay(kSpeed, "", QPoint(600, 400));
    // Lets the pending events of the resize and the new gauge run, so that the scroll range is
    // worked out from the final sizes.
    QCoreApplication::sendPostedEvents();
    Window->OutputScrollBox->UpdateScrollRange();
    Window->OutputScrollBox->verticalScrollBar()->setValue(300);
    Window->OutputScrollBox->horizontalScrollBar()->setValue(500);
    // Makes sure that the window really scrolled; without that the rest would pass for no reason.
    ASSERT_NE(Window->OutputScrollBox->verticalScrollBar()->value(), 0);
    std::string bytes = Window->LayoutBytes();
    // Making the bytes scrolls the window back to its start, so the positions are taken without an
    // offset.
    EXPECT_EQ(Window->OutputScrollBox->verticalScrollBar()->value(), 0);
    TFormGauges other(nullptr, nullptr, nullptr);
    WriteFileBytes(Folder.File("scrolled.tvw2"), bytes);
    ASSERT_TRUE(other.OpenLayout(Folder.File("scrolled.tvw2")));
    ASSERT_EQ(other.Gauges().size(), 1u);
    EXPECT_EQ(other.Gauges()[0]->pos(), far->pos());
    // With a full scroll of 500 across and 300 down left in, the gauge would have been written at
    // 100, 100.
    EXPECT_EQ(other.Gauges()[0]->pos(), QPoint(600, 400));
}

TEST_F(LayoutFile, AnUpgradedLayoutAsksBeforeItIsSaved)
{
    // An older kind of the test's own that becomes a numeric display.
    static const bool registered = [] {
        // Kinds are registered outside any window, so the static runs this once, even if the test
        // is repeated in the same process.
        RegisterGaugeKind(250, [](QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) {
            return std::make_unique<TNumericDisplay>(owner, slotIds);
        });
        return RegisterGaugeUpgrade(250, UpgradeByAssign(kTagNumericDisplay));
    }();
    ASSERT_TRUE(registered);
    std::string item = HexFixture("numeric_display.hex");
    // The item begins with its tag, low byte first. The other three bytes are already 0 for a
    // small tag, so changing this one makes the tag 250.
    item[0] = static_cast<char>(250);
    ASSERT_TRUE(Open(LayoutFileBytes(item, 1), "Old.tvw2"));
    ASSERT_EQ(Displays().size(), 1u);
    // The gauge takes the tag of the new kind, while channel and position carry over from the old
    // one.
    EXPECT_EQ(Displays()[0]->Tag, kTagNumericDisplay);
    EXPECT_EQ(Displays()[0]->GetChannelId(), kSpeed);
    EXPECT_EQ(Displays()[0]->geometry(), QRect(130, 40, 120, 30));
    EXPECT_TRUE(Window->HasUpgradedGauges());

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    const std::string before = ReadFileBytes(Folder.File("Old.tvw2"));
    // Declining writes nothing; the save still counts as done.
    EXPECT_TRUE(Window->SaveLayout());
    EXPECT_EQ(prompts.Last().Caption, "Save layout file");
    EXPECT_EQ(prompts.Last().Text,
              "The layout file \"Old\" contains gauges that have been automatically upgraded.\nThis file will be saved "
              "in a new format. Older versions of this program will not be able to read the file.\n\nAre you sure you "
              "want to save the layout file ?");
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(ReadFileBytes(Folder.File("Old.tvw2")), before);

    prompts.Then(IDYES);
    // After a Yes the file holds the new kind, so the mark is cleared and a later save has no
    // reason to ask again.
    EXPECT_TRUE(Window->SaveLayout());
    EXPECT_FALSE(Window->HasUpgradedGauges());
    // Byte 256 is the first after the header, the low byte of the first item's tag, which was 250
    // before.
    EXPECT_EQ(ReadFileBytes(Folder.File("Old.tvw2"))[256], kTagNumericDisplay);
}

TEST_F(LayoutFile, SaveAsAsksForANameInTheLayoutFolders)
{
    const std::string chosen = Folder.File("Chosen.tvw2");
    ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog& dialog) {
            auto& save = dynamic_cast<CQrnSaveDialog&>(dialog);
            EXPECT_TRUE(save.windowTitle().contains(QStringLiteral("Telemetry Screen Layout")));
            // The first dialog is cancelled, so the first save must report failure and leave the
            // window without a name.
            return int(QDialog::Rejected);
        })
        .Then([&](QDialog& dialog) {
            // The name goes into the dialog's FileName, where the window picks it up after the
            // accepted result.
            dynamic_cast<CQrnSaveDialog&>(dialog).FileName = chosen;
            return int(QDialog::Accepted);
        });
    EXPECT_FALSE(Window->SaveLayout());
    EXPECT_FALSE(Window->HasLayoutFileName());
    // Still without a file name, the window asks once more and this time gets one.
    EXPECT_TRUE(Window->SaveLayout());
    EXPECT_EQ(Window->GetLayoutFileName(), chosen);
    // The title is the file name without its folder and extension.
    EXPECT_EQ(Window->windowTitle(), "Chosen");
    // The window has no gauges yet, so the file is the bare header.
    EXPECT_EQ(ReadFileBytes(chosen).size(), 256u);
    // Saving again goes to the same file without asking.
    AddDisplay(kSpeed, "", QPoint(0, 0));
    // Both scripted steps are used up by now, so this save has to do without a dialog.
    EXPECT_TRUE(Window->SaveLayout());
    EXPECT_GT(ReadFileBytes(chosen).size(), 256u);
}

} // namespace
