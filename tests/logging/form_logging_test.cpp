/*
 * Drives the logging setup window, and the windows it opens, against test documents whose
 * configuration image holds a logging block. A test puts channels and settings into the document
 * first, then opens the window, which fills its lists from the block. Prompts and modal dialogs
 * are answered from scripts, so an answer or step has to be queued before the click that needs it.
 * Edits stay in the window's own channels and working block until OK writes them to the image;
 * rejecting the window drops them. Later tests use a blank configuration with a small dictionary,
 * go through each rate and base rate, and check the note about inactive inputs.
 */
#include "logging/windows/form_logging.h"

#include "app/channels/channel_multi_select.h"
#include "app/channels/channel_select.h"
#include "app/channels/kvr_channel_services.h"
#include "app/controls/std_controls.h"
#include "app/files/file_manager.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/dictionary/listed_category.h"
#include "calibration/calibration_model.h"
#include "config/document/device_config_t.h"
#include "device/validator.h"
#include "foundation/prompt.h"
#include "foundation/registry_keys.h"
#include "logging/logging_setup_file.h"
#include "logging/windows/form_logging_rate.h"
#include "setup/conditions/condition_panels.h"
#include "tests/logging/logging_windows_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <iostream>

using namespace logwin;

namespace {

// Start of the logging block in the image. The offsets in logging_block count from here, so each
// access through the document adds this.
constexpr std::int32_t kLogging = logging_block::kImageOffset;

class LoggingFormTest : public ::testing::Test {
protected:
    LoggingFormTest()
    {
        // As the program has it from its start: pins tell whether they are calibrated.
        InstallCalibrationModel();
        // The last argument is the default rate code: 3 is 10 per second, 4 is 20, 6 is 100 and 0
        // is the slowest.
        document.Channel(40, "Oil Pressure", 3);
        document.Channel(41, "Engine Speed", 6);
        document.Channel(42, "Wheel Speed", 4);
        document.Channel(110, "Beacon", 0);
        document.Channel(7431, "CPU Usage", 0);
        // Engine Speed may not be filtered, which the filter column and the filter box have to
        // respect.
        document.BarFilter(41);
        // Wheel Speed and CPU Usage are left without a source. The first is therefore shown in
        // red, and the second is free to serve as a status output.
        for (std::int16_t id : {40, 41, 110})
            document.Generate(id);
    }

    std::unique_ptr<TFormLogging> Open()
    {
        // The window reads the document while it is built, so each call shows what the test has
        // set up to that moment.
        auto form = std::make_unique<TFormLogging>(&document, nullptr);
        return form;
    }
    // Reads a signed 16-bit value of the block in the document's image, so it sees changes only
    // after OK; unsaved ones are in WorkingBlock().
    std::int16_t Block(std::int32_t offset) { return document.Get(kLogging + offset); }
    static QStringList Column(const TFormLogging& form, int column)
    {
        QStringList texts;
        for (int row = 0; row < ListViewItemCount(form.ListViewNormalChannels); ++row)
            texts << ListViewCellText(form.ListViewNormalChannels, row, column);
        return texts;
    }
    // Replaces the selection instead of adding to it. Row numbers follow the sorting shown at the
    // time, not the order of the entries in the block.
    static void SelectRows(TFormLogging& form, std::initializer_list<int> rows)
    {
        form.ListViewNormalChannels->clearSelection();
        for (int row : rows)
            ListViewItemAt(form.ListViewNormalChannels, row)->setSelected(true);
    }
    // The file dialog answered with the path.
    static DialogSteps::Step File(const std::string& path)
    {
        // The path is copied into the step because the step runs later. The cast to a reference
        // throws if some other dialog comes up, so a wrong window cannot pass unnoticed.
        return [path](QDialog& dialog) {
            auto& files = dynamic_cast<TFormFileManager&>(dialog);
            files.FileName = path;
            return int(QDialog::Accepted);
        };
    }

    // Declared first, so the channel windows' services are there before the document and go away
    // after it.
    KvrChannelWindowsScope services;
    LoggingDocument document;
    kvrtest::ScriptedPrompts prompts;
};

} // namespace

TEST_F(LoggingFormTest, AnEmptySetupShowsItsPagesAndThePlaceholderRow)
{
    auto form = Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Logging Setup"));
    EXPECT_EQ(form->HelpContext, 1069);
    ASSERT_EQ(form->PageControl1->count(), 4);
    const char* pages[] = {"Normal", "Start/Stop Condition", "Status Channels", "Options"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form->PageControl1->tabText(i), QString::fromLatin1(pages[i]));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetNormal);

    ASSERT_EQ(ListViewItemCount(form->ListViewNormalChannels), 1);
    EXPECT_EQ(ListViewCellText(form->ListViewNormalChannels, 0, 0), QStringLiteral("No Channels currently logged"));
    // The placeholder is a real row of the list view, but it cannot be selected, so Change and
    // Remove never get it as a channel.
    ListViewSelectIndex(form->ListViewNormalChannels, 0);
    EXPECT_EQ(ListViewSelectedCount(form->ListViewNormalChannels), 0);
    EXPECT_TRUE(form->ButtonAddNormalChannel->isEnabled());
    EXPECT_TRUE(form->ButtonLoadNormalChannels->isEnabled());
    // With no channel listed there is nothing to change, remove or save, which leaves only Add and
    // Load.
    for (TStdButton* off : {form->ButtonChangeNormalChannel, form->ButtonRemoveNormalChannel,
                            form->ButtonRemoveAllNormalChannels, form->ButtonSaveNormalChannels})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();

    EXPECT_EQ(form->LogMemEdit->text(), QStringLiteral("1024"));
    EXPECT_EQ(form->LabelChannelsUsed->text(), QStringLiteral("0 of 1000 channels in use."));
    EXPECT_EQ(form->LabelAvailableTime->text(), QStringLiteral("00d00h00m00s"));
    EXPECT_EQ(form->StdCbBxLogRatesScale->count(), 3);
    EXPECT_EQ(form->StdCbBxLogRatesScale->itemText(2), QStringLiteral("once/100 seconds"));
    EXPECT_EQ(form->CheckBoxOut[4]->text(), QStringLiteral("CPU Usage :"));
    EXPECT_EQ(form->CheckBoxOut[4]->objectName(), QStringLiteral("CheckBoxOutCPU"));
    // The entry of a status output stays off until its box is ticked.
    EXPECT_FALSE(form->EditOut[4]->isEnabled());

    form->show();
    const char* files[] = {"logging-setup-normal.png", "logging-setup-conditions.png", "logging-setup-status.png",
                           "logging-setup-options.png"};
    for (int i = 0; i < 4; ++i) {
        // A grab shows only the current page, so each page is brought to the front before its
        // picture is taken.
        form->PageControl1->setCurrentIndex(i);
        EXPECT_TRUE(form->grab().save(kvrtest::ArtefactPath(QString::fromLatin1(files[i]))));
    }
    form->reject();
}

TEST_F(LoggingFormTest, ChannelsOfTheBlockFillTheSortedList)
{
    for (int i = 0; i < 12; ++i) {
        // Gives ids 40, 41 and 42, then 503 to 511, which the dictionary does not know. Those nine
        // sort first under "Channel Not Found", which puts the known names at rows 9 to 11. Only
        // channel 41 is at code 10, 25 per second; the others have code 3.
        const auto id = static_cast<std::int16_t>(i < 3 ? 40 + i : 500 + i);
        document.LogChannel(i, id, static_cast<std::int16_t>(i == 1 ? 10 : 3));
    }
    document.Set(kLogging + logging_block::kNormalEntries + logging_block::kEntryFiltered, 1);
    // Sets the filter flag of the second entry, Engine Speed, although that channel is barred from
    // filtering. The list must then show no filter image for it.
    document.Set(kLogging + logging_block::kNormalEntries + logging_block::kEntryBytes + logging_block::kEntryFiltered, 1);
    auto form = Open();
    EXPECT_EQ(form->LabelChannelsUsed->text(), QStringLiteral("12 of 1000 channels in use."));
    const QStringList names = Column(*form, 0);
    ASSERT_EQ(names.size(), 12);
    EXPECT_EQ(names.mid(0, 3), (QStringList {"Channel Not Found", "Channel Not Found", "Channel Not Found"}));
    EXPECT_EQ(names.mid(9), (QStringList {"Engine Speed", "Oil Pressure", "Wheel Speed"}));
    EXPECT_EQ(Column(*form, 1)[9], QStringLiteral("25 times/second"));
    // The filter shows only where the dictionary allows it.
    QTreeWidgetItem* oil = ListViewItemAt(form->ListViewNormalChannels, 10);
    QTreeWidgetItem* engine = ListViewItemAt(form->ListViewNormalChannels, 9);
    // Image 0 is the filter mark and -1 stands for no image.
    EXPECT_EQ(oil->data(2, TListView::ImageIndexRole).toInt(), 0);
    EXPECT_EQ(engine->data(2, TListView::ImageIndexRole).toInt(), -1);
    // Channels nothing generates are red.
    EXPECT_EQ(oil->foreground(0).color(), QColor(Qt::black));
    EXPECT_EQ(ListViewItemAt(form->ListViewNormalChannels, 11)->foreground(0).color(), QColor(Qt::red));

    // Sorted by rate, then by rate descending.
    form->ListViewNormalChannelsColumnClick(1);
    // Engine Speed is the only row at another rate than 10 per second, so its place at the top or
    // the bottom tells which way the rows are sorted.
    EXPECT_EQ(Column(*form, 0).front(), QStringLiteral("Engine Speed"));
    form->ListViewNormalChannelsColumnClick(1);
    EXPECT_EQ(Column(*form, 0).back(), QStringLiteral("Engine Speed"));

    // Back to the order by name, in which rows 9 and 10 are Engine Speed and Oil Pressure.
    form->ListViewNormalChannelsColumnClick(0);
    SelectRows(*form, {9, 10});
    // While rows are selected, the buttons that act on the whole list are off and those that act
    // on the selection are on.
    for (TStdButton* off : {form->ButtonAddNormalChannel, form->ButtonRemoveAllNormalChannels,
                            form->ButtonSaveNormalChannels, form->ButtonLoadNormalChannels})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    EXPECT_TRUE(form->ButtonChangeNormalChannel->isEnabled());
    form->show();
    EXPECT_TRUE(form->grab().save(kvrtest::ArtefactPath(QStringLiteral("logging-setup-channels.png"))));
    form->reject();
}

TEST_F(LoggingFormTest, TheFilterBoxShowsAndSetsTheSelection)
{
    document.LogChannel(0, 40, 3);
    document.LogChannel(1, 42, 3);
    document.LogChannel(2, 41, 3);
    document.Set(kLogging + logging_block::kNormalEntries + logging_block::kEntryFiltered, 1);
    auto form = Open();
    // Rows: Engine Speed (barred), Oil Pressure (filtered), Wheel Speed (not).
    SelectRows(*form, {0});
    // A selection of barred channels only leaves nothing to set, so the box is off.
    EXPECT_FALSE(form->CheckBoxNormalFilterAllowed->isEnabled());
    SelectRows(*form, {1});
    EXPECT_EQ(form->CheckBoxNormalFilterAllowed->checkState(), Qt::Checked);
    SelectRows(*form, {2});
    EXPECT_EQ(form->CheckBoxNormalFilterAllowed->checkState(), Qt::Unchecked);
    EXPECT_TRUE(form->CheckBoxNormalFilterAllowed->isEnabled());
    SelectRows(*form, {0, 1, 2});
    // One filtered and one unfiltered channel make the box partial; the barred one in the
    // selection does not turn it off.
    EXPECT_EQ(form->CheckBoxNormalFilterAllowed->checkState(), Qt::PartiallyChecked);
    // A click on the partial box goes to checked, not to unchecked, and sets the flag on each
    // selected channel that allows it.
    form->CheckBoxNormalFilterAllowed->click();
    EXPECT_EQ(form->CheckBoxNormalFilterAllowed->checkState(), Qt::Checked);
    // Channel 41 was selected too and has to stay unfiltered.
    for (const LoggedChannel& channel : form->Channels())
        EXPECT_EQ(channel.filtered, channel.channelId != 41) << channel.channelId;
    EXPECT_EQ(ListViewItemAt(form->ListViewNormalChannels, 2)->data(2, TListView::ImageIndexRole).toInt(), 0);
    form->CheckBoxNormalFilterAllowed->click();
    for (const LoggedChannel& channel : form->Channels())
        if (channel.channelId != 41) {
            EXPECT_FALSE(channel.filtered) << channel.channelId;
        }
    form->reject();
}

TEST_F(LoggingFormTest, TheMemoryEntryTakesFiveCharactersWithOnePoint)
{
    auto form = Open();
    const auto type = [&](const QString& keys) {
        for (const QChar key : keys) {
            // The event carries only its text, no key code, so the entry has to judge keys by
            // their character.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
            QApplication::sendEvent(form->LogMemEdit, &press);
        }
    };
    form->LogMemEdit->clear();
    // 5 is taken, a refused, 1, 2 and the point taken, x and the second point refused, 5 taken.
    // That makes five characters, so the 9 is refused as well.
    type(QStringLiteral("5a12.x.59"));
    EXPECT_EQ(form->LogMemEdit->text(), QStringLiteral("512.5"));
    // The entry is full at this point. A key that replaces the selection must still get through,
    // or a full entry could not be typed over.
    form->LogMemEdit->selectAll();
    type(QStringLiteral("2"));
    EXPECT_EQ(form->LogMemEdit->text(), QStringLiteral("2"));
    form->LogMemEdit->setText(QStringLiteral("10.5"));
    // Selects ".5", so the typed point would replace the only one there is and is allowed.
    form->LogMemEdit->setSelection(2, 2);
    EXPECT_TRUE(form->LogMemEditKeyPress(QChar(u'.')));
    EXPECT_TRUE(form->LogMemEditKeyPress(QChar(u'\b')));
    // Text set by program does not pass the key check, so the estimate has to cope with text that
    // is no number: it shows zero time.
    form->LogMemEdit->setText(QStringLiteral("abc"));
    EXPECT_EQ(form->LabelAvailableTime->text(), QStringLiteral("00d00h00m00s"));

    // OK keeps the text for the next opening.
    form->LogMemEdit->setText(QStringLiteral("512.5"));
    prompts.Then(IDNO); // the beacon channel is logged: no start condition
    form->ButtonOk->click();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    TRegistry reg;
    OpenAppUserKey(reg);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Logging Form Layout"), false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("WFTAvailableLogMem")), QStringLiteral("512.5"));
    EXPECT_EQ(Open()->LogMemEdit->text(), QStringLiteral("512.5"));
    // A stored text that is no number is ignored when the window opens, and the entry falls back
    // to 1024.
    reg.WriteString(QStringLiteral("WFTAvailableLogMem"), QStringLiteral("lots"));
    EXPECT_EQ(Open()->LogMemEdit->text(), QStringLiteral("1024"));
}

TEST_F(LoggingFormTest, TheEstimateCountsEveryChannelAtItsRate)
{
    for (int i = 0; i < 100; ++i)
        document.LogChannel(i, static_cast<std::int16_t>(1000 + i), 6);
    auto form = Open();
    // 100 channels x 100 samples make 10,000 words, or 20,000 bytes a frame. A sector has 524,032
    // bytes for frames and so holds 26 of them; 2048 sectors x 26 = 53,248 seconds.
    EXPECT_EQ(form->LabelAvailableTime->text(), QStringLiteral("00d14h47m28s"));
    std::int32_t words = 0;
    // The block is a plain byte array, so the 32-bit count is copied out rather than read through
    // a cast pointer, which could be misaligned.
    std::memcpy(&words, form->WorkingBlock().data() + logging_block::kNormalWordsPerFrame, 4);
    EXPECT_EQ(words, 10000);
    form->reject();
}

TEST_F(LoggingFormTest, RaisingTheBaseRateRaisesTheBeaconSilently)
{
    // The beacon starts at the slowest code, which base rate 2 would turn into once in 100
    // seconds. Oil Pressure has code 9, 1000 per second.
    document.LogChannel(0, 110, 0);
    document.LogChannel(1, 40, 9);
    auto form = Open();
    form->StdCbBxLogRatesScale->setCurrentIndex(2);
    // Setting the index by program does not emit activated, which Qt keeps for a user's choice, so
    // the test sends it.
    emit form->StdCbBxLogRatesScale->activated(2);
    EXPECT_TRUE(prompts.Asked().empty());
    EXPECT_EQ(form->WorkingBlock()[logging_block::kBaseRate], 2);
    EXPECT_EQ(Column(*form, 0), (QStringList {"Beacon", "Oil Pressure"}));
    // At base rate 2 a rate is a hundredth of its code's value. Oil Pressure keeps code 9, 1000 /
    // 100 = 10 per second, while the beacon moves up to code 6, 100 / 100 = once a second.
    EXPECT_EQ(Column(*form, 1), (QStringList {"once/second", "10 times/second"}));
    EXPECT_EQ(form->Channels()[0].rateCode, 6);
    form->reject();
}

TEST_F(LoggingFormTest, ABeaconBelowTheBaseRateMinimumIsAskedAboutAtOk)
{
    // Code 10 is 25 per second. Base rate 2 makes it 25 / 100, the "once/4 seconds" of the
    // message. Written straight into the block, it escapes the raise that a change of the base
    // rate in the window brings.
    document.LogChannel(0, 110, 10);
    document.Set(kLogging + logging_block::kBaseRate, 2);
    // A start condition is counted here so that OK does not also ask for one, and the beacon
    // question is the only prompt.
    document.Set(kLogging + logging_block::kStartCount, 1);
    auto form = Open();
    // No refuses the change of rate and also ends the OK, so the window stays open with the beacon
    // as it was.
    prompts.Then(IDNO);
    form->ButtonOk->click();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Invalid Logging Rate for Beacon Channel"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("Beacon channel configured under Normal channels, is currently being logged at rate of "
                             "once/4 seconds must be logged atleast at rate of once/second.\n\nPlease either change "
                             "the base rate to an appropriate value or update the beacon channel's logging rate to "
                             "the minimum required value.\nWould you like to change beacon channel to be logged at "
                             "rate of once/second now ?"));
    EXPECT_EQ(form->result(), QDialog::Rejected);
    form->reject();
}

TEST_F(LoggingFormTest, MoreThan1000ChannelsAreRefusedAtOk)
{
    auto form = Open();
    // The channels go straight into the window's list, past the limit that the Add window keeps.
    // Nothing on screen follows by itself, which is why the list is refreshed and the selection
    // handler called next.
    for (int i = 0; i < 1001; ++i)
        form->LoggedChannels().push_back(std::make_unique<LoggedChannel>(static_cast<std::int16_t>(2000 + i), 0,
                                                                         false, nullptr));
    form->RefreshList();
    form->ListViewNormalChannelsSelectItem();
    EXPECT_FALSE(form->ButtonAddNormalChannel->isEnabled());
    prompts.Then(IDOK);
    // A copy of the whole image, to show that a refused OK writes nothing anywhere in it, not only
    // in the logging block.
    const std::vector<std::uint8_t> before(document.GetImage(), document.GetImage() + document.GetImageSize());
    form->ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("There are currently 1001 channels configured for normal logging.\nThe device supports "
                             "logging a maximum of 1000 channels.\n\nPlease remove at least 1 channels from the "
                             "normal list to continue."));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), document.GetImage()));
    form->reject();
}

TEST_F(LoggingFormTest, OkWritesTheBlockAndANewIdentityOnlyWhenItChanged)
{
    document.LogChannel(0, 42, 14);
    // Byte 14 of the first entry gets a mark that has to come through OK unchanged, so OK may not
    // rebuild an entry from zero.
    document.Set(kLogging + logging_block::kNormalEntries + 14, 0x55); // bytes OK leaves
    // Unlike the marked byte, this range and the fastest entries are filled with junk that OK has
    // to clear to zero.
    document.WriteImage().Fill(kLogging + 19268, 544, 0xAA);
    document.WriteImage().Fill(kLogging + logging_block::kFastestEntries, 900, 0x11);
    auto form = Open();
    // A real change of the setup, without which OK would have no reason to give it a new identity.
    form->CheckBoxNormalCycle->setChecked(true);
    prompts.Then(IDNO); // no start condition: go on without one
    form->ButtonOk->click();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("You must configure at least one logging start condition for "
                                                  "logging to operate.\n\nDo you want to configure a start condition "
                                                  "now ?"));
    // Points into the document's live image, so checks made through it after a later OK see what
    // that OK wrote.
    const std::uint8_t* block = document.GetImage() + kLogging;
    EXPECT_EQ(Block(19850), 1);
    EXPECT_EQ(Block(logging_block::kCycleMemory), 1);
    EXPECT_TRUE(std::all_of(block + 19268, block + 19268 + 544, [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(block + logging_block::kFastestEntries, block + logging_block::kFastestEntries + 900,
                            [](std::uint8_t b) { return b == 0; }));
    // The configuration generates the beacon channel: it is logged as well.
    EXPECT_EQ(Block(logging_block::kNormalCount), 2);
    // The logged channel keeps the first entry, and the beacon follows one entry length,
    // kEntryBytes, further on.
    const std::int32_t entry = logging_block::kNormalEntries;
    EXPECT_EQ(Block(entry + logging_block::kEntryChannel), 42);
    EXPECT_EQ(Block(entry + logging_block::kEntryBytes + logging_block::kEntryChannel), 110);
    EXPECT_EQ(Block(entry + logging_block::kEntryRateCode), 14);
    // Get returns a signed value; the cast compares the mask as the 16 plain bits it is.
    EXPECT_EQ(static_cast<std::uint16_t>(Block(entry + logging_block::kEntryMask)), 0x4200);
    EXPECT_EQ(Block(entry + 14), 0x55);
    // The identity takes the 16 bytes from 19812 up to 19828. It is copied here, so that it can be
    // compared with the live image after the second OK.
    const std::vector<std::uint8_t> identity(block + 19812, block + 19828);
    EXPECT_FALSE(std::all_of(identity.begin(), identity.end(), [](std::uint8_t b) { return b == 0; }));

    // Unchanged, OK keeps the identity; Cancel changes nothing at all.
    auto again = Open();
    prompts.Then(IDNO);
    again->ButtonOk->click();
    ASSERT_EQ(again->result(), QDialog::Accepted);
    EXPECT_TRUE(std::equal(identity.begin(), identity.end(), block + 19812));
    const std::vector<std::uint8_t> image(document.GetImage(), document.GetImage() + document.GetImageSize());
    // Ticking a status output opens a level of added idents in the document itself, before OK.
    // Cancel must therefore take the level back as well as leave the image alone.
    const std::int32_t level = document.GetIdentLevel();
    auto cancelled = Open();
    cancelled->CheckBoxNormalCycle->setChecked(false);
    cancelled->CheckBoxOut[4]->click();
    cancelled->ButtonCancel->click();
    EXPECT_EQ(cancelled->result(), QDialog::Rejected);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), document.GetImage()));
    EXPECT_EQ(document.GetIdentLevel(), level);
}

TEST_F(LoggingFormTest, StatusOutputsTakeTheirDefaultUnlessItIsGenerated)
{
    auto form = Open();
    form->CheckBoxOut[4]->click();
    EXPECT_EQ(form->EditOut[4]->text(), QStringLiteral("CPU Usage"));
    EXPECT_TRUE(form->EditOut[4]->isEnabled());
    // Levels are counted from one and looked up from zero, so the newest is at GetIdentLevel() -
    // 1. The default channel taken for the output is recorded there.
    EXPECT_TRUE(document.GetAddedIdents(document.GetIdentLevel() - 1).count(7431));
    form->reject();

    // The same channel now has a source, and an output may not take a channel that something else
    // generates.
    document.Generate(7431);
    auto generated = Open();
    prompts.Then(IDOK);
    generated->CheckBoxOut[4]->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The default channel for the CPU Usage Output is \"CPU Usage\".\n"
                                                  "This channel is already being generated by\n\n\"Advanced Maths  Maths Expression No 4\".\n\n"
                                                  "You will need to manually select a different channel for this "
                                                  "Output."));
    // The box stays ticked with an empty entry, a state that OK has to catch.
    EXPECT_TRUE(generated->CheckBoxOut[4]->isChecked());
    EXPECT_EQ(generated->EditOut[4]->text(), QString());
    // Yes means that the user wants to choose a channel first, so OK stops and the window stays
    // open.
    prompts.Then(IDYES);
    generated->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("There is no Output channel set for the CPU Usage output.\n\nDo you want to select one now ?"));
    EXPECT_EQ(generated->result(), QDialog::Rejected);
    generated->reject();
}

TEST_F(LoggingFormTest, AddingChannelsThroughThePicker)
{
    document.Channel(60, "Pin Channel", 4);
    ASSERT_NE(document.AddSlave(2), nullptr);
    ASSERT_FALSE(document.InputPins().empty());
    document.InputPins().front()->SetChannelId(60);
    // One channel is logged already, so 1000 - 1 = 999 are left for the picker.
    document.LogChannel(0, 40, 3);
    auto form = Open();
    DialogSteps steps;
    // The click on Add does not return until the dialog is closed, so what the user would do in it
    // is laid down beforehand as a step.
    steps.Then([&](QDialog& dialog) {
        auto& picker = dynamic_cast<TFormChannelMultiSelect&>(dialog);
        EXPECT_EQ(picker.MaxChannels(), 999u);
        EXPECT_EQ(picker.LogMemLabel->text(), QStringLiteral("1024 MB"));
        prompts.Then(IDOK);
        EXPECT_FALSE(picker.CanAddChannel(40, 0));
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("The selected channel is already being logged in this section."
                                                      "\n\nSelect a different channel or click Cancel."));
        // Id 0 is no channel and is turned down without a message, hence no answer is queued for
        // it.
        EXPECT_FALSE(picker.CanAddChannel(0, 0));
        // Writes into the picker's own set to stand for picks, past its checks. The window has to
        // take the channels from that set once the dialog is accepted.
        IdentSet& picked = const_cast<IdentSet&>(picker.Selection());
        picked.insert(60);
        picked.insert(42);
        return int(QDialog::Accepted);
    });
    form->ButtonAddNormalChannel->click();
    const std::vector<LoggedChannel> channels = form->Channels();
    ASSERT_EQ(channels.size(), 3u);
    // The picked channels are appended in order of id, not of picking: 60 went in first but comes
    // after 42.
    EXPECT_EQ(channels[1].channelId, 42);
    EXPECT_EQ(channels[1].rateCode, 4); // no source: 20 per second stays
    EXPECT_EQ(channels[2].channelId, 60);
    // The default code 4 is not kept for a channel on an input: it goes up to code 10, 25 per
    // second, the next rate that divides 50.
    EXPECT_EQ(channels[2].rateCode, 10); // 20 does not divide the pins' 50
    EXPECT_TRUE(channels[2].filtered);
    // The new rows are left selected, so that their rate or filter can be set at once.
    EXPECT_EQ(ListViewSelectedCount(form->ListViewNormalChannels), 2);
    EXPECT_EQ(form->LabelChannelsUsed->text(), QStringLiteral("3 of 1000 channels in use."));
    form->reject();
}

// The Add window's foot counts the picked channels at the rates they are
// added at, so that it and the logging setup show one Time available for the
// same channels, also after a pick is taken back.
TEST_F(LoggingFormTest, TheAddWindowAndTheSetupShowOneTimeAvailableForTheSameChannels)
{
    document.Channel(43, "Battery Voltage", 0);
    // The codes end at 15, so 16 names no rate and has to be taken as code 0.
    document.Channel(44, "Odd Default", 16);
    document.Channel(60, "Pin Channel", 4);
    for (std::int16_t id : {43, 44})
        document.Generate(id);
    ASSERT_NE(document.AddSlave(2), nullptr);
    ASSERT_FALSE(document.InputPins().empty());
    // Puts Pin Channel on an input, which is what turns its default of 20 per second into 25 and
    // its samples into 2-byte ones.
    document.InputPins().front()->SetChannelId(60);
    struct Case {
        const char* what;
        std::vector<std::int16_t> picked;
        const char* time;
    };
    // 1024 MB holds 2048 sectors of 524,288 bytes, each with 524,032 bytes
    // for frames after its 256-byte header; the maths outputs are logged as
    // 4-byte samples, the input as 2-byte ones; a frame is a second.
    const Case cases[] = {
        // 100 x 4 + 25 x 2 + 1 x 4 = 454 bytes a frame; 524,032 div 454 =
        // 1154 frames a sector; 2048 x 1154 = 2,363,392 s.
        {"20 per second taken as 25 on an input", {41, 43, 60}, "27d08h29m52s"},
        // 100 x 4 + 1 x 4 + 1 x 4 = 408 bytes a frame; 524,032 div 408 =
        // 1284 frames a sector; 2048 x 1284 = 2,629,632 s.
        {"a default without a rate taken as the slowest", {41, 43, 44}, "30d10h27m12s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = Open();
        // These live outside the step because the picker's labels are read while it is open and
        // compared only after it has closed.
        QString chooser;
        QString chooserAfterTakingBack;
        DialogSteps steps;
        steps.Then([&](QDialog& dialog) {
            auto& picker = dynamic_cast<TFormChannelMultiSelect&>(dialog);
            picker.show();
            for (const std::int16_t id : c.picked)
                EXPECT_TRUE(picker.AddChannel(id)) << id;
            chooser = picker.LabelAvailableTime->text();
            // One more picked and taken back again.
            EXPECT_TRUE(picker.AddChannel(42));
            // A new pick goes to the end of the list, so the last row is the Wheel Speed just
            // added.
            QTreeWidgetItem* last =
                picker.SelectedChannels->topLevelItem(picker.SelectedChannels->topLevelItemCount() - 1);
            picker.SelectedChannels->clearSelection();
            last->setSelected(true);
            // A double click on a picked row takes it back. Only that row is selected, so the
            // other picks remain.
            emit picker.SelectedChannels->itemDoubleClicked(last, 0);
            chooserAfterTakingBack = picker.LabelAvailableTime->text();
            picker.hide();
            return int(QDialog::Accepted);
        });
        form->ButtonAddNormalChannel->click();
        // Equal counts show that the channel taken back did not reach the setup, which would also
        // shorten the time.
        ASSERT_EQ(form->Channels().size(), c.picked.size());
        EXPECT_EQ(form->LabelAvailableTime->text().toStdString(), c.time);
        EXPECT_EQ(chooser.toStdString(), c.time);
        EXPECT_EQ(chooserAfterTakingBack.toStdString(), c.time);
        form->reject();
    }
}

TEST_F(LoggingFormTest, ChangingAndRemovingChannels)
{
    document.LogChannel(0, 40, 3);
    document.LogChannel(1, 41, 3);
    document.LogChannel(2, 42, 3);
    auto form = Open();
    DialogSteps steps;
    // Sorted by name, rows 0 and 1 are Engine Speed and Oil Pressure, the entries 1 and 0 of the
    // block.
    SelectRows(*form, {0, 1});
    steps.Then([](QDialog& dialog) {
        auto& rates = dynamic_cast<TFormLoggingChannel&>(dialog);
        EXPECT_EQ(rates.LabelChannel->text(), QStringLiteral("(Multiple Channels Selected)"));
        rates.ListBoxRate->setCurrentRow(0);
        rates.ButtonOkClick();
        // The opener sees the value that the step returns, so the result set by the window's OK is
        // handed on.
        return rates.result();
    });
    form->ButtonChangeNormalChannel->click();
    EXPECT_EQ(Column(*form, 1), (QStringList {"once/second", "once/second", "10 times/second"}));

    SelectRows(*form, {1});
    prompts.Then(IDYES);
    form->ButtonRemoveNormalChannel->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to remove logging for\nthe Oil Pressure channel ?"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_EQ(Column(*form, 0), (QStringList {"Engine Speed", "Wheel Speed"}));
    // The selection passes to the row that moves up into the removed one's place: Wheel Speed, now
    // row 1.
    EXPECT_EQ(ListViewSelectedIndex(form->ListViewNormalChannels), 1);

    SelectRows(*form, {0, 1});
    steps.Then([](QDialog& dialog) {
        auto& confirm = dynamic_cast<TFormMultiRemoveConfirm&>(dialog);
        EXPECT_EQ(confirm.windowTitle(), QStringLiteral("Logging Setup"));
        EXPECT_EQ(ListViewItemCount(confirm.ListViewChannels), 2);
        // More than one row brings up the list window instead of a plain question, and No must
        // leave both channels in place.
        return IDNO;
    });
    form->ButtonRemoveNormalChannel->click();
    EXPECT_EQ(form->Channels().size(), 2u);
    // Remove All is off while rows are selected, so the click below would do nothing without this.
    form->ListViewNormalChannels->clearSelection();
    steps.Then([](QDialog&) { return IDYES; });
    form->ButtonRemoveAllNormalChannels->click();
    EXPECT_TRUE(form->Channels().empty());
    EXPECT_EQ(Column(*form, 0), (QStringList {"No Channels currently logged"}));
    form->reject();
}

TEST_F(LoggingFormTest, SavingAndLoadingLoggingSetupFiles)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("setup.LN1")).toStdString();
    document.LogChannel(0, 40, 3);
    document.LogChannel(1, 42, 5);
    {
        // A scope of its own, so the window that saved is gone before the file is read back.
        auto form = Open();
        DialogSteps steps;
        steps.Then(File(path));
        form->ButtonSaveNormalChannels->click();
        form->reject();
    }
    std::vector<LoggedChannel> saved;
    {
        // The file is read without the window first, so that a bad save is not mistaken for a bad
        // load further down.
        std::ifstream in(path, std::ios::binary);
        ReadLoggingSetupFile(saved, in, nullptr);
    }
    ASSERT_EQ(saved.size(), 2u);

    // Into a list that has channel 40 at another rate: 40 takes the file's
    // rate, 42 is not generated and is skipped with a message.
    LoggingDocument other;
    other.Channel(40, "Oil Pressure");
    other.Channel(42, "Wheel Speed");
    // Only channel 40 gets a source here. Channel 42 is known by name, which the message needs,
    // but nothing generates it.
    other.Generate(40);
    other.LogChannel(0, 40, 9);
    TFormLogging form(&other, nullptr);
    DialogSteps steps;
    steps.Then(File(path));
    prompts.Then(IDOK);
    form.ButtonLoadNormalChannels->click();
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The channel 'Wheel Speed' is not connected to any source and will not be logged."));
    ASSERT_EQ(form.Channels().size(), 1u);
    // Code 9 gave way to the file's code 3, and the channel was not listed twice.
    EXPECT_EQ(form.Channels()[0].rateCode, 3);

    // A file that would overfill the list changes nothing.
    for (int i = 0; i < 999; ++i)
        form.LoggedChannels().push_back(
            std::make_unique<LoggedChannel>(static_cast<std::int16_t>(3000 + i), 0, false, nullptr));
    form.RefreshList();
    steps.Then(File(path));
    prompts.Then(IDOK);
    // The one channel left from the first load and the 999 added make 1000, so the list is full
    // before the file is read.
    form.LoadChannels(1000);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The selected file contains too many channels to include in the "
                                                  "current list.\nRemove some of the existing channels and try again."));
    EXPECT_EQ(form.Channels().size(), 1000u);

    // A damaged file is reported and loads nothing.
    {
        // Truncating leaves a file of seven characters, a beginning without any channels after it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "LOGSETF";
    }
    steps.Then(File(path));
    prompts.Then(IDOK);
    form.LoadChannels(2000);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("File format not valid"));
    // The count is the same as before the damaged file, so nothing was taken from it before the
    // error was found.
    EXPECT_EQ(form.Channels().size(), 1000u);
    form.reject();
}

namespace {

// A blank configuration as File › New makes it, over a dictionary of two
// channels in one category.
class BlankLoggerLoggingTest : public ::testing::Test {
protected:
    BlankLoggerLoggingTest()
    {
        // The dictionary is filled in m_defaults, the parent of the document's own filer. The
        // category comes before the channels, which refer to it by its id 1.
        ChannelList& list = *m_defaults.GetChannelList();
        ListedCategory category;
        category.Id = 1;
        category.ParentId = -1;
        category.Order = 1;
        category.Name = "Engine";
        list.InsertCategory(category);
        for (const auto& [id, name] : {std::pair<std::int16_t, const char*>{40, "Oil Pressure"}, {41, "Engine Speed"}}) {
            CHANNEL_LIST_ENTRY entry;
            entry.Id = id;
            SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
            entry.DataType = 22;
            entry.CategoryIds[0] = 1;
            list.AddChannel(entry);
        }
        document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        // Brings the document's new filer to its parent's list, so the two channels are known to
        // the configuration though nothing generates them.
        document.GetChannelListFiler()->ResetToParent();
    }
    static std::vector<QTreeWidgetItem*> ChannelNodes(const TChannelSelect& picker)
    {
        // The iterator walks the whole tree, closed folders included. Folders lack the flag bit
        // and are left out, so an empty result can still mean a tree with folders.
        std::vector<QTreeWidgetItem*> nodes;
        for (QTreeWidgetItemIterator it(picker.TreeViewChannels); *it != nullptr; ++it) {
            if ((*it)->data(0, TChannelSelect::NodeDataRole).toUInt() & TChannelSelect::CHANNEL_NODE_FLAG)
                nodes.push_back(*it);
        }
        return nodes;
    }

    // Turns the filers' messages off for as long as it lives. As the first member it is in place
    // before the filers are built and is taken down after they are gone.
    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
        ~QuietFilers() { SetFilerQuietMode(nullptr, nullptr); }
    } m_quiet;
    KvrChannelWindowsScope services;
    // Stands before the document because the document's filer refers to it as its parent and so
    // must not outlive it.
    CChannelListFiler m_defaults {nullptr};
    CDeviceConfigT<Dev_WFT> document;
    kvrtest::ScriptedPrompts prompts;
};

} // namespace

// The logger has no inputs of its own, so a blank configuration generates no
// channel and the Add window's folders are empty; its help (the page that
// says why) is the available channels' one. Unassigned channels shown, the
// arrow and a double click each add one, and they come to the list.
TEST_F(BlankLoggerLoggingTest, TheAddWindowOffersUnassignedChannelsOnlyAndAddsThemByArrowAndDoubleClick)
{
    TFormLogging form(&document, nullptr);
    DialogSteps steps;
    steps.Then([&](QDialog& dialog) {
        auto& picker = dynamic_cast<TFormChannelMultiSelect&>(dialog);
        TChannelSelect& channels = *picker.ChannelSelect;
        EXPECT_EQ(picker.HelpContext, 1087);
        EXPECT_TRUE(ChannelNodes(channels).empty()) << "a blank logger generates no channel";
        channels.PageControl1->setCurrentWidget(channels.CategoryTabSheet);
        // Unassigned channels are hidden at first, which is why the tree had no channel nodes a
        // moment ago.
        channels.CheckBoxShowUnassignedCat->click();
        const std::vector<QTreeWidgetItem*> offered = ChannelNodes(channels);
        EXPECT_EQ(offered.size(), 2u);
        channels.SelectChannel(40, -1, false);
        EXPECT_TRUE(picker.ButtonAddChannel->isEnabled());
        picker.ButtonAddChannel->click();
        channels.SelectChannel(41, -1, false);
        QTreeWidgetItem* second = channels.TreeViewChannels->currentItem();
        // An EXPECT does not stop the step, so the test for null below keeps a failed selection
        // from emitting the signal with no item.
        EXPECT_NE(second, nullptr);
        if (second != nullptr)
            emit channels.TreeViewChannels->itemDoubleClicked(second, 0);
        EXPECT_EQ(ListViewItemCount(picker.SelectedChannels), 2);
        // The set has to match the rows shown: the arrow and the double click each feed both.
        EXPECT_EQ(picker.Selection(), (IdentSet{40, 41}));
        return int(QDialog::Accepted);
    });
    form.ButtonAddNormalChannel->click();
    QStringList names;
    for (const LoggedChannel& channel : form.Channels())
        names << QString::number(channel.channelId);
    EXPECT_EQ(names, (QStringList{"40", "41"}));
    EXPECT_TRUE(prompts.Asked().empty());
    form.reject();
}

// One channel at any rate, at any base rate, is a load the logger takes: OK
// keeps it, and the time available never falls as the rate slows (a light
// list fills a block with as many frames as its count holds).
TEST_F(LoggingFormTest, OneChannelAtEveryRateAndBaseRateIsKept)
{
    // Indexed by rate code, and not in order of speed: code 10 is 25 and code 15 is 4000. The base
    // rate is left out, since it scales all codes alike and changes no order.
    constexpr std::int32_t kHz[kLogRateCount] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 25, 250, 2500, 5000,
                                                 2000, 4000};
    const QRegularExpression dhms(QStringLiteral("^(\\d+)d(\\d\\d)h(\\d\\d)m(\\d\\d)s$"));
    for (std::int16_t base = 0; base < 3; ++base) {
        // Keyed by rate, so the times end up sorted by speed although the codes are not.
        std::map<std::int32_t, std::uint64_t> secondsByHz;
        for (std::int16_t code = 0; code < kLogRateCount; ++code) {
            SCOPED_TRACE(testing::Message() << "base " << base << ", rate code " << code);
            // A new document for each of the 48 cases, so that what OK writes in one does not
            // reach the next.
            LoggingDocument one;
            one.Channel(42, "Battery Voltage", 0);
            one.LogChannel(0, 42, code);
            one.Logging()[logging_block::kBaseRate] = static_cast<std::uint8_t>(base);
            TFormLogging form(&one, nullptr);
            const QRegularExpressionMatch time = dhms.match(form.LabelAvailableTime->text());
            ASSERT_TRUE(time.hasMatch()) << form.LabelAvailableTime->text().toStdString();
            // Turns the label into seconds: 00d14h47m28s gives 14 x 60 + 47 = 887 minutes, and 887
            // x 60 + 28 = 53,248 seconds.
            secondsByHz[kHz[code]] = ((time.captured(1).toULongLong() * 24 + time.captured(2).toULongLong()) * 60
                                      + time.captured(3).toULongLong()) * 60 + time.captured(4).toULongLong();
            // The script is shared by all the cases, so the prompts up to here belong to earlier
            // ones and are skipped in the check below.
            const std::size_t asked = prompts.Asked().size();
            prompts.Then(IDNO); // no start condition: go on without one
            form.ButtonOk->click();
            EXPECT_EQ(form.result(), QDialog::Accepted);
            for (std::size_t i = asked; i < prompts.Asked().size(); ++i)
                EXPECT_NE(prompts.Asked()[i].Caption.toStdString(), "Too much logging")
                    << prompts.Asked()[i].Text.toStdString();
            // No beacon is generated in this document, so OK adds no second channel.
            EXPECT_EQ(one.Get(kLogging + logging_block::kNormalCount), 1);
            EXPECT_NE(one.Get(kLogging + logging_block::kFramesPerSector), 0);
        }
        std::uint64_t faster = 0;
        // Goes from the fastest rate to the slowest. Each time must reach at least the one before
        // it; equal times pass, and the first is compared with 0.
        for (auto at = secondsByHz.rbegin(); at != secondsByHz.rend(); ++at) {
            EXPECT_GE(at->second, faster) << "base " << base << ", " << at->first << " Hz";
            faster = at->second;
        }
    }
}

// An input given a channel but no calibration is inactive, so its channel is
// not offered to log: Add... says which inputs those are, and with nothing
// inactive it says nothing.
TEST_F(LoggingFormTest, TheAddWindowNamesInactiveInputsAndTheirChannels)
{
    IQuarnDevice* expander = document.AddSlave(4);
    ASSERT_NE(expander, nullptr);
    expander->SetName("Expander");
    std::vector<IInputPin*> pins;
    ASSERT_TRUE(InterfaceOf<IPinsManager>(expander)->GetInputPins(pins) && !pins.empty());
    // The pin's name comes from the same description the program uses, so the check does not
    // depend on its wording.
    const std::string pin = DescribeDevicePin(*pins.front());

    // The note of the Add window: empty when hidden.
    const auto noteOfAdd = [this] {
        QString note;
        DialogSteps steps;
        steps.Then([&note](QDialog& dialog) {
            auto& picker = dynamic_cast<TFormChannelMultiSelect&>(dialog);
            // Asks isHidden rather than isVisible, because a label in a dialog that has not been
            // shown is never visible, whether or not it was hidden on purpose.
            note = picker.LabelNotOffered->isHidden() ? QString() : picker.LabelNotOffered->text();
            if (!note.isEmpty()) {
                picker.show();
                EXPECT_TRUE(picker.grab().save(kvrtest::ArtefactPath(QStringLiteral("logging-add-inactive.png"))));
            }
            return int(QDialog::Rejected);
        });
        // A new window on each call, so the note reflects the pins as they are at that time; the
        // rejected dialog adds no channel.
        auto form = Open();
        form->ButtonAddNormalChannel->click();
        form->reject();
        return note;
    };
    EXPECT_EQ(noteOfAdd(), QString());

    pins.front()->SetChannelId(42);
    // Makes sure of the premise: if the pin were calibrated, its channel would be on offer and
    // there would be no note.
    ASSERT_FALSE(pins.front()->IsCalibrated());
    const QString text = noteOfAdd();
    EXPECT_TRUE(text.contains(QString::fromStdString(pin + ": Wheel Speed"))) << text.toStdString();
    // One line break means the heading and a single pin, so the inputs without a channel are not
    // named.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 1) << text.toStdString();
    // A channel the configuration generates all the same is offered, and not named.
    document.Generate(42);
    EXPECT_EQ(noteOfAdd(), QString());
    // Many are named a few at a time.
    for (IInputPin* other : pins)
        other->SetChannelId(7431);
    const QString many = noteOfAdd();
    // Seven breaks make eight lines: the heading, six pins and the line that counts the rest,
    // pins.size() - 6.
    EXPECT_EQ(many.count(QLatin1Char('\n')), 7) << many.toStdString();
    EXPECT_TRUE(many.endsWith(QStringLiteral("and %1 more").arg(pins.size() - 6))) << many.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Not offered: inputs without a calibration are inactive")))
        << text.toStdString();
}
