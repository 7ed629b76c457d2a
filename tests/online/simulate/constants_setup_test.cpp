// "Constants Setup" and its detail dialog: the working list, its limits and
// order, what OK packs into the constants block and what Cancel leaves.
#include "app/channels/channel_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/channels/kvr_channel_services.h"
#include "app/controls/std_controls.h"
#include "app/controls/string_grid_owner_draw.h"
#include "channels/references/image_sections.h"
#include "config/document/config_image.h"
#include "online/simulate/constants_block.h"
#include "online/simulate/form_remote_control.h"
#include "online/simulate/form_remote_control_detail.h"
#include "tests/online/simulate/simulate_config.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

#include <cstring>
#include <memory>
#include <optional>

#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace simtest;

// The reserved bytes get a nonzero fill, so an edit or a write that drops them can be told from
// one that keeps them.
CONSTANT_CHANNEL Entry(std::int16_t id, std::int16_t slot, std::int16_t value, std::int16_t initial)
{
    CONSTANT_CHANNEL entry {};
    entry.ChannelId = id;
    entry.Slot = slot;
    entry.Value = value;
    entry.InitialValue = initial;
    std::memset(entry.Reserved, 0x5A, sizeof entry.Reserved);
    return entry;
}

// Copies the struct as it lies in memory, at steps of 12 bytes. The struct must stay exactly 12
// bytes long, or neighbouring entries would overlap or have gaps.
void PutEntry(std::uint8_t* image, int index, const CONSTANT_CHANNEL& entry)
{
    std::memcpy(image + image_sections::kConstants + index * 12, &entry, sizeof entry);
}

// Starts behind the heading rows. For an empty configuration the result is the placeholder text,
// not an empty list.
QStringList Column(TFormRemoteControl& form, int column)
{
    QStringList texts;
    for (int row = form.StringGridChannels->FixedRows(); row < form.StringGridChannels->rowCount(); ++row)
        texts << form.StringGridChannels->Cells(column, row);
    return texts;
}

// Channels 301 to 303 are constants in km/h (the rig's units), 310 in another
// data type; 399 is not listed.
class ConstantsSetup : public ::testing::Test {
protected:
    ConstantsSetup()
    {
        // 301 to 303 share data type and units, so changing between them keeps a typed value,
        // while 310 differs and resets it.
        Config.AddChannel(301, "Trim");
        Config.AddChannel(302, "Mode");
        Config.AddChannel(303, "Switch");
        Config.AddChannel(310, "Other Units", 3, 0);
    }
    // The bytes of a handle ended at once: the next lookup compares the
    // image, as after a write of the program's own.
    std::uint8_t* Image()
    {
        std::uint8_t* bytes = nullptr;
        Config.Config().WriteImage().Edit([&](std::span<std::uint8_t> image) { bytes = image.data(); });
        return bytes;
    }
    // Clicks the button and chooses the channel in the picker it opens. The driver is armed before
    // the click because the picker is modal and the click does not return until it closes.
    static void PickWith(QPushButton* button, std::int16_t channel)
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then([channel](QWidget& picker) {
            auto& form = dynamic_cast<TFormChannelSelect&>(picker);
            form.ChannelSelect->SelectChannel(channel, -1, false);
            EXPECT_EQ(form.GetSelectedChannel(), channel) << "the picker does not offer the channel";
            // If the channel is not offered the picker is still closed, so the test fails with a
            // message and does not hang in the modal window.
            if (form.GetSelectedChannel() == channel)
                form.ButtonOk->click();
            else
                form.reject();
        });
        button->click();
    }

    // Declared before Config, so the channel windows are in place first and are taken down last.
    KvrChannelWindowsScope m_services;
    // Wraps the simulated configuration so that tests reach the document through Config() and add
    // channels with type 4 and units 2 unless they say otherwise.
    struct Rig {
        SimConfig Sim;
        KvrDocument& Config() { return Sim.Document; }
        void AddChannel(std::int16_t id, const std::string& name, std::int16_t type = 4, std::int16_t units = 2)
        {
            Sim.AddChannel(id, name, type, units);
        }
    } Config;
};

// A cell whose text is drawn holds more than its background and grid line.
int ColoursInCell(TStringGridOwnerDraw& grid, int column, int row)
{
    // Grabs the drawn grid and counts the different colours within one cell. Text brings in
    // further shades, so callers expect more than 3. The cell is clipped to the image to keep the
    // pixel reads inside it.
    const QImage image = grid.viewport()->grab().toImage();
    const QRect cell = grid.visualRect(grid.model()->index(row, column)) & image.rect();
    QSet<QRgb> colours;
    // QRect's bottom and right are the last pixels inside the rectangle, hence the inclusive
    // loops.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

TEST_F(ConstantsSetup, TheListShowsItsTexts)
{
    {
        // This form is gone before entries are put into the image, so the second form starts from
        // the filled block.
        TFormRemoteControl form(&Config.Config(), nullptr);
        form.show();
        EXPECT_GT(ColoursInCell(*form.StringGridChannels, 0, 0), 3) << "\"No channels configured.\" is not drawn";
    }
    PutEntry(Image(), 0, Entry(301, 0, 0, 0));
    PutEntry(Image(), 1, Entry(302, 0, 0, 0));
    TFormRemoteControl form(&Config.Config(), nullptr);
    form.show();
    // Row 0 is the heading and row 2 the second entry. Row 1, which is selected on opening, is not
    // looked at.
    for (int column : {0, 1})
        for (int row : {0, 2})
            EXPECT_GT(ColoursInCell(*form.StringGridChannels, column, row), 3)
                << "column " << column << ", row " << row << " is not drawn";
}

TEST_F(ConstantsSetup, FullAndEmptyListsLimitTheButtons)
{
    {
        TFormRemoteControl form(&Config.Config(), nullptr);
        EXPECT_EQ(Column(form, 0), QStringList {QStringLiteral("No channels configured.")});
        EXPECT_FALSE(form.StringGridChannels->isEnabled());
        EXPECT_TRUE(form.ButtonAddChannel->isEnabled());
        // With nothing in the list there is nothing to change, remove or move, so Add alone is
        // enabled.
        for (QPushButton* button :
             {form.ButtonChangeChannel, form.ButtonRemoveChannel, form.ButtonMoveUp, form.ButtonMoveDown})
            EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
        form.adjustSize();
        EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("constants_setup_empty.png"))));
    }
    // Fills all 40 places, with ids cycling through 301, 302 and 303.
    for (int i = 0; i < 40; ++i)
        PutEntry(Image(), i, Entry(static_cast<std::int16_t>(301 + i % 3), 0, 0, 0));
    TFormRemoteControl form(&Config.Config(), nullptr);
    // Repeated channels are separate entries; the list neither merges nor drops them.
    EXPECT_EQ(form.Entries().size(), 40u);
    // The block has no room for a 41st entry, so Add is off while the existing entries can still
    // be edited.
    EXPECT_FALSE(form.ButtonAddChannel->isEnabled());
    EXPECT_TRUE(form.ButtonChangeChannel->isEnabled());
    EXPECT_TRUE(form.ButtonMoveDown->isEnabled()) << "the first row is selected";
    EXPECT_FALSE(form.ButtonMoveUp->isEnabled());
}

TEST_F(ConstantsSetup, OkPacksTheEntriesInTheListsOrderAndUnlistedChannelsShowNotFound)
{
    // Places 3, 7 and 20 become rows 1, 2 and 3, since row 0 is the heading.
    PutEntry(Image(), 3, Entry(301, 12, 7, 50));
    PutEntry(Image(), 7, Entry(399, 13, 8, 60));
    PutEntry(Image(), 20, Entry(302, 14, 9, -5));
    TFormRemoteControl form(&Config.Config(), nullptr);
    ASSERT_EQ(Column(form, 0), (QStringList {QStringLiteral("Trim"), QStringLiteral("Channel Not Found"),
                                             QStringLiteral("Mode")}));
    EXPECT_EQ(form.StringGridChannels->Cells(0, 0), QStringLiteral("Channel"));
    EXPECT_EQ(form.StringGridChannels->Cells(1, 0), QStringLiteral("Initial Value"));
    // The unlisted channel shows no initial value, yet its stored 60 must survive OK, as the
    // comparison further down checks.
    EXPECT_TRUE(form.StringGridChannels->Cells(1, 2).isEmpty());
    EXPECT_FALSE(form.StringGridChannels->Cells(1, 1).isEmpty());

    // The last row goes up to the first.
    form.StringGridChannels->setCurrentCell(3, 0);
    // The selection follows the moved entry from row 3 to 2 to 1. If it stayed behind, the second
    // click would move a different entry.
    form.ButtonMoveUp->click();
    form.ButtonMoveUp->click();
    EXPECT_EQ(form.StringGridChannels->currentRow(), 1);
    EXPECT_FALSE(form.ButtonMoveUp->isEnabled());
    EXPECT_EQ(Column(form, 0), (QStringList {QStringLiteral("Mode"), QStringLiteral("Trim"),
                                             QStringLiteral("Channel Not Found")}));
    form.ButtonOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);

    const ConstantEntries written = ReadConstantEntries(Image());
    ASSERT_EQ(written.size(), 3u);
    // The order on screen, with the fields the entries had at places 20, 3 and 7.
    const CONSTANT_CHANNEL expected[] = {Entry(302, 14, 9, -5), Entry(301, 12, 7, 50), Entry(399, 13, 8, 60)};
    for (int i = 0; i < 3; ++i)
    {
        CONSTANT_CHANNEL got;
        // Reads the raw bytes at the expected place, so the position in the block is checked and
        // not just the order of the entries.
        std::memcpy(&got, Image() + image_sections::kConstants + 12 * i, 12);
        EXPECT_EQ(got.ChannelId, expected[i].ChannelId) << "entry " << i;
        // The configuration hands out the live slots itself when its channels are counted.
        EXPECT_EQ(got.Value, expected[i].Value) << "entry " << i;
        EXPECT_EQ(got.InitialValue, expected[i].InitialValue) << "entry " << i;
        EXPECT_EQ(std::memcmp(got.Reserved, expected[i].Reserved, 4), 0) << "entry " << i;
    }
    // Three entries of 12 bytes end at 36 and the block ends at 480. The copies at the old places
    // must be gone.
    for (int i = 36; i < 480; ++i)
        ASSERT_EQ(Image()[image_sections::kConstants + i], 0) << "byte " << i;
}

TEST_F(ConstantsSetup, RemoveAsksWithNoAsDefaultAndCancelLeavesTheDocumentAsItWas)
{
    PutEntry(Image(), 0, Entry(301, 12, 7, 50));
    PutEntry(Image(), 1, Entry(302, 14, 9, -5));
    // Taken before the form opens, as the state the document must still have after Cancel.
    const std::unique_ptr<CDeviceConfig> before = Config.Config().Clone();
    TFormRemoteControl form(&Config.Config(), nullptr);
    kvrtest::ScriptedPrompts prompts;
    // Answers are used in order: the first click on Remove gets No and changes nothing, the second
    // gets Yes.
    prompts.Then(IDNO).Then(IDYES);
    form.ButtonRemoveChannel->click();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to remove the channel 'Trim'?"));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Constants Setup"));
    // In a Yes/No box the second button is No, so pressing Enter without reading removes nothing.
    EXPECT_TRUE(prompts.Last().Flags & MB_DEFBUTTON2);
    EXPECT_TRUE(prompts.Last().Flags & MB_YESNO);
    EXPECT_EQ(form.Entries().size(), 2u);
    form.ButtonRemoveChannel->click();
    ASSERT_EQ(form.Entries().size(), 1u);
    EXPECT_EQ(Column(form, 0), QStringList {QStringLiteral("Mode")});
    form.ButtonCancel->click();
    EXPECT_TRUE(Config.Config().IsEqual(*before));
    // The removal was made in the form's working list alone, so the block still has both entries.
    EXPECT_EQ(ReadConstantEntries(Image()).size(), 2u);
}

TEST_F(ConstantsSetup, AddStartsFromZeroesAndChangeKeepsTheOtherFields)
{
    PutEntry(Image(), 0, Entry(301, 12, 7, 50));
    TFormRemoteControl form(&Config.Config(), nullptr);
    kvrtest::ScriptedDialogs dialogs;
    // Queued before the click on Add, because that click runs the dialog. The function plays the
    // user, and what it returns is the dialog's result.
    dialogs.ThenA<TFormRemoteControlDetail>([&](TFormRemoteControlDetail& detail) {
        EXPECT_EQ(detail.windowTitle(), QStringLiteral("Add Constant Channel"));
        // Without a channel there are no units to read a value in, so the field stays off until
        // one is picked.
        EXPECT_FALSE(detail.EditInitialValue->isEnabled());
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        detail.ButtonOk->click();
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("You must select a Constant Channel."));
        EXPECT_EQ(detail.result(), 0) << "the dialog stays";
        // A name typed into the field, as a user tries first, opens the
        // channel window searching for every letter typed, the first ones
        // included, rather than vanishing.
        bool pickerOpened = false;
        QString searched;
        bool onSearchPage = false;
        // Types the keys into the field and, in the channel window that
        // opens, the more keys into its search; then closes it.
        const auto typeIntoField = [&](const QString& keys, const QString& more) {
            // Cleared for each use, or the wait below would be satisfied by the window of the run
            // before.
            pickerOpened = false;
            // Has to live until the wait below is over, since it handles the channel window when
            // that opens.
            kvrtest::ModalDialogDriver driver;
            driver.Then([&](QWidget& picker) {
                if (auto* select = dynamic_cast<TFormChannelSelect*>(&picker)) {
                    pickerOpened = true;
                    QTest::keyClicks(select->ChannelSelect->EditChannelName, more);
                    searched = select->ChannelSelect->EditChannelName->text();
                    onSearchPage =
                        select->ChannelSelect->PageControl1->currentIndex() == TChannelSelect::SearchPage;
                }
                // Closes whatever window came up without choosing a channel, so the field is still
                // empty for the next attempt.
                static_cast<QDialog&>(picker).reject();
            });
            detail.EditChannel->setFocus();
            QTest::keyClicks(detail.EditChannel, keys);
            EXPECT_TRUE(kvrtest::WaitFor([&] { return pickerOpened; }));
        };
        // Typing goes on after the letters, rather than replacing them.
        typeIntoField(QStringLiteral("Mo d"), QStringLiteral("e"));
        EXPECT_TRUE(pickerOpened) << "typing in the channel field did nothing";
        // "Mo d" typed in the field and "e" in the search give "Mo de": the blank is kept and the
        // later key is appended.
        EXPECT_EQ(searched, QStringLiteral("Mo de"));
        EXPECT_TRUE(onSearchPage);
        // A blank alone starts no search: the letter after it begins one.
        QTest::keyClicks(detail.EditChannel, QStringLiteral(" "));
        // Lets pending events run, so a window wrongly opened by the blank would be active by the
        // next check.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        typeIntoField(QStringLiteral("M"), QString());
        // The blank typed before is not carried over; the search holds just the letter.
        EXPECT_EQ(searched, QStringLiteral("M"));
        PickWith(detail.ButtonSelectChannel, 302);
        EXPECT_EQ(detail.EditChannel->text(), QStringLiteral("Mode"));
        EXPECT_EQ(detail.EditInitialValue->text(), QStringLiteral("0"));
        EXPECT_TRUE(detail.EditInitialValue->isEnabled());
        EXPECT_FALSE(detail.LabelInitialValueUnits->text().isEmpty());
        // A value other than 0 is needed here to tell keeping it from resetting it in the two
        // picks that follow.
        detail.EditInitialValue->setText(QStringLiteral("40"));
        PickWith(detail.ButtonSelectChannel, 303);
        EXPECT_EQ(detail.EditInitialValue->text(), QStringLiteral("40")) << "same units keep the value";
        PickWith(detail.ButtonSelectChannel, 310);
        EXPECT_EQ(detail.EditInitialValue->text(), QStringLiteral("0")) << "other units reset it";
        // Back to a listed km/h channel, so the next refusal is about the text and not the
        // channel.
        PickWith(detail.ButtonSelectChannel, 302);
        detail.EditInitialValue->setText(QStringLiteral("not a number"));
        prompts.Then(IDOK);
        detail.ButtonOk->click();
        // The first message was about the missing channel; the second one is for the text that is
        // not a number.
        EXPECT_EQ(prompts.Asked().size(), 2u) << "the value is refused";
        EXPECT_EQ(detail.result(), 0);
        // No answer is queued this time, because a valid value should be taken without a message.
        detail.EditInitialValue->setText(QStringLiteral("12"));
        detail.ButtonOk->click();
        detail.grab().save(kvrtest::ArtefactPath(QStringLiteral("constants_detail.png")));
        return detail.result();
    });
    form.ButtonAddChannel->click();
    ASSERT_EQ(form.Entries().size(), 2u);
    // The new entry follows the existing one and gets the selection: index 1 is row 2, below the
    // heading.
    const CONSTANT_CHANNEL& added = form.Entries()[1];
    EXPECT_EQ(added.ChannelId, 302);
    EXPECT_EQ(added.Slot, 0);
    EXPECT_EQ(added.Value, 0);
    EXPECT_EQ(added.InitialValue, 12);
    // The four bytes joined by OR give 0 only if each of them is 0.
    EXPECT_EQ(added.Reserved[0] | added.Reserved[1] | added.Reserved[2] | added.Reserved[3], 0);
    EXPECT_EQ(form.StringGridChannels->currentRow(), 2);

    // Adding moved the selection to row 2, so the first entry must be selected again before
    // Change.
    form.StringGridChannels->setCurrentCell(1, 0);
    dialogs.ThenA<TFormRemoteControlDetail>([&](TFormRemoteControlDetail& detail) {
        EXPECT_EQ(detail.windowTitle(), QStringLiteral("Change Constant Channel"));
        EXPECT_EQ(detail.EditChannel->text(), QStringLiteral("Trim"));
        PickWith(detail.ButtonSelectChannel, 303);
        detail.EditInitialValue->setText(QStringLiteral("33"));
        detail.ButtonOk->click();
        return detail.result();
    });
    form.ButtonChangeChannel->click();
    // Only the channel and its initial value are replaced. Slot 12, value 7 and the 0x5A bytes
    // come from the entry put in at the start.
    const CONSTANT_CHANNEL& changed = form.Entries()[0];
    EXPECT_EQ(changed.ChannelId, 303);
    EXPECT_EQ(changed.InitialValue, 33);
    EXPECT_EQ(changed.Slot, 12);
    EXPECT_EQ(changed.Value, 7);
    EXPECT_EQ(changed.Reserved[2], 0x5A);
    EXPECT_EQ(Column(form, 0), (QStringList {QStringLiteral("Switch"), QStringLiteral("Mode")}));
    form.adjustSize();
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("constants_setup.png"))));

    // Cloned after the edits but before Cancel: up to here they exist only in the form. The single
    // entry in the block confirms that the added one never reached the document.
    const std::unique_ptr<CDeviceConfig> before = Config.Config().Clone();
    form.ButtonCancel->click();
    EXPECT_TRUE(Config.Config().IsEqual(*before));
    EXPECT_EQ(ReadConstantEntries(Image()).size(), 1u);
}

} // namespace

namespace {

// More channels than the logger has live slots for: the count check refuses
// any OK.
TEST(ConstantsSetupRefused, ARefusedOkPutsTheBlockBackAndKeepsTheEdits)
{
    ConfigShape shape;
    // So far over the limit that removing one constant cannot bring the count back under it.
    shape.liveChannels = 1010;
    SimConfig config(shape);
    config.AddChannel(2001, "Trim");
    config.AddChannel(2002, "Mode");
    config.Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
        std::uint8_t* image = written.data();
        // Places 2 and 5 leave gaps, so a packed block left behind by the refused OK would differ
        // from the snapshot.
        PutEntry(image, 2, Entry(2001, 12, 7, 50));
        PutEntry(image, 5, Entry(2002, 14, 9, -5));
        const std::unique_ptr<CDeviceConfig> before = config.Document.Clone();
        const std::optional<ConstantsBlockBytes> block = SnapshotConstantsBlock(image);

        TFormRemoteControl form(&config.Document, nullptr);
        kvrtest::ScriptedPrompts prompts;
        // Yes confirms the removal, and OK closes the message about the number of channels.
        prompts.Then(IDYES).Then(IDOK);
        form.ButtonRemoveChannel->click();
        ASSERT_EQ(form.Entries().size(), 1u);
        form.ButtonOk->click();
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("The maximum number of channels has been exceeded.\n"
                                                      "You should clear some channels and try again."));
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_EQ(SnapshotConstantsBlock(image), block) << "the refused block goes back";
        EXPECT_EQ(form.Entries().size(), 1u) << "the edits stay for the next OK";
        // Trim was the first and selected row, so Mode is what remains.
        EXPECT_EQ(Column(form, 0), QStringList {QStringLiteral("Mode")});
        form.ButtonCancel->click();
        // Compares with the clone made before the form opened, so neither the refused OK nor
        // Cancel may leave a trace anywhere in the document.
        EXPECT_TRUE(config.Document.IsEqual(*before));
    });
}

} // namespace

namespace {

TEST_F(ConstantsSetup, LeavingTheInitialValueChecksItUnlessTheFocusGoesToCancel)
{
    PutEntry(Image(), 0, Entry(301, 12, 7, 50));
    // The dialog works on this local entry through its pointer, so the last check can see directly
    // whether anything was stored.
    CONSTANT_CHANNEL entry = Entry(301, 12, 7, 50);
    TFormRemoteControlDetail detail(&entry, nullptr, &Config.Config(), false);
    detail.show();
    // Qt gives a widget the keyboard focus only in the active window; without this the focus
    // changes below would not take place.
    QApplication::setActiveWindow(&detail);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    detail.EditInitialValue->setFocus();
    // More than the 16-bit InitialValue can hold, whose maximum is 32767.
    detail.EditInitialValue->setText(QStringLiteral("99999"));
    // Moving the focus to a button other than Cancel sets off the check, which shows the message
    // and takes the focus back.
    detail.ButtonSelectChannel->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("initial value"))) << prompts.Last().Text.toStdString();
    EXPECT_TRUE(detail.EditInitialValue->hasFocus()) << "the field keeps the focus";
    // The field still holds 99999. A check on the way to Cancel would force the user to correct a
    // value that is about to be dropped.
    detail.ButtonCancel->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.Asked().size(), 1u) << "toward Cancel nothing is checked";
    detail.reject();
    // The entry keeps its 50; the refused text was not written through the pointer.
    EXPECT_EQ(entry.InitialValue, 50);
}

} // namespace
