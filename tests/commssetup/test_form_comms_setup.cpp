/*
 * Runs the comms template window over serial and CAN records: what it shows for a given record,
 * which values OK refuses, and what reaches the caller. TFormCommsSetup edits a working copy, so
 * the caller's record changes on an accepted OK and stays as it was after a refusal or Cancel.
 * Channel entries are added through the modal detail window, which a driver operates from inside
 * the click, while templates are loaded and saved through a dialog seam that returns a fixed path.
 * As in the detail window, identifier changes live in a document level that closes with the
 * window.
 */
#include "commssetup/windows/form_comms_setup.h"

#include "app/controls/toggle_list_box.h"
#include "app/dialogs/dialog_seam.h"
#include "app/files/file_manager.h"
#include "commssetup/windows/form_comms_detail.h"
#include "config/document/device_config_helper.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/commssetup/test_form_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace commstest;

// Goes in as the port number and appears in the caption as RS232 1. The CAN tests pass 0 or 6 in
// the same place, and their captions show no number.
constexpr int kSerialPort = 1;

// Fills in one direction's channel only, with a full 16-bit mask and scaling of 1 by 1. What the
// tests vary is offset and length, which drive the order of the list, the proposed next offset and
// the checks on OK.
DATA_INFO Entry(std::int16_t channel, std::int16_t offset, std::int16_t length, bool transmit = false)
{
    DATA_INFO entry;
    if (transmit)
        entry.SetTransmittedChannel(channel);
    else
        entry.SetReceivedChannel(channel);
    entry.SetOffset(offset);
    entry.SetLength(length);
    entry.SetMask(0xFFFF);
    entry.SetMultiplier(1);
    entry.SetDivisor(1);
    return entry;
}

// A template that passes every check: named, with a valid timeout.
template <class Record>
Record Ready(Record record)
{
    record.SetName("Engine");
    // 100 meets both timeout rules of the window: it lies between 10 and 30000, and its last digit
    // is zero.
    record.SetReceiveTimeout(100);
    return record;
}

class FormCommsSetup : public ::testing::Test {
protected:
    bool TabShown(QTabWidget* tabs, QWidget* page) { return tabs->isTabVisible(tabs->indexOf(page)); }

    // Members are built in this order and destroyed in reverse, so the device types are in place
    // for as long as the document exists.
    DeviceTypesScope Types;
    CommsDocument Comms;
    CDeviceConfig& Document = Comms.Document;
};

TEST_F(FormCommsSetup, AnAllZeroSerialTemplateOpensOffAndOkFailsOnTheReceiveTimeout)
{
    RS232_COMMS_SETUP record;
    // A serial record goes in as the first argument with null as the last; a CAN record goes in as
    // the last with null as the first.
    TFormCommsSetup form(&record, nullptr, &Document, kSerialPort, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("RS232 1 Communications Setup"));
    EXPECT_EQ(form.ComboBoxDevice->currentText(), QStringLiteral("Off"));
    EXPECT_EQ(form.ComboBoxFormat->currentText(), QStringLiteral("Fixed Binary"));
    EXPECT_EQ(form.ComboBoxAlignment->currentText(), QStringLiteral("Normal"));
    EXPECT_EQ(form.ComboBoxBaudRate->currentText(), QStringLiteral("1200"));
    EXPECT_EQ(form.LabelActualBaud->text(), QStringLiteral("Actual : 1200"));
    EXPECT_EQ(form.EditReceiveTimeout->text(), QStringLiteral("0"));
    // The form is not shown, so isVisible would be false for any child. isVisibleTo asks whether
    // the page would appear if the form did.
    EXPECT_FALSE(form.TabSheetCAN->isVisibleTo(&form));
    EXPECT_FALSE(form.PageControlSettings->isTabVisible(form.PageControlSettings->indexOf(form.TabSheetCAN)));
    EXPECT_EQ(form.ComboBoxDataBits->count(), 4) << "the port offers 5 to 8 data bits";
    EXPECT_EQ(form.PageControl->tabText(1), QStringLiteral("Received Channels"));
    form.resize(640, 480);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("comms-setup-serial-parameters.png"))));
    form.PageControl->setCurrentWidget(form.TabSheetChannels);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("comms-setup-serial-channels.png"))));

    kvrtest::ScriptedPrompts prompts;
    // The name is empty as well, yet a single answer is queued: the timeout of 0, below the
    // minimum of 10, is the refusal expected here.
    prompts.Then(IDOK);
    form.ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("'0' is not a valid entry for Receive Timeout.\nPlease enter a whole "
                                                  "number between 10 and 30000."));
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(record, RS232_COMMS_SETUP()) << "nothing reaches the caller before OK";
}

TEST_F(FormCommsSetup, AReceiveTimeoutMustEndInZero)
{
    RS232_COMMS_SETUP record;
    TFormCommsSetup form(&record, nullptr, &Document, kSerialPort, nullptr);
    // 125 is within the range of 10 to 30000, so the refusal comes from the last digit alone.
    form.EditReceiveTimeout->setText(QStringLiteral("125"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The last digit of the Receive Timeout field must be a zero (0)."));
    EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONINFORMATION);
    // The window cuts the value down to 120 by itself, but this OK still fails, so the user sees
    // the changed value before accepting it.
    EXPECT_EQ(form.EditReceiveTimeout->text(), QStringLiteral("120"));
    EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST_F(FormCommsSetup, OkWithoutEditsKeepsANamedTemplateByteForByte)
{
    CAN_COMMS_SETUP record = Ready(CAN_COMMS_SETUP());
    record.SetDeviceType(kCanReceive);
    record.SetCanBus(2);
    // Offsets 0 and 2 are already in ascending order, so keeping channels sorted by offset moves
    // nothing.
    record.SetEntry(0, Entry(kEngineSpeed, 0, 2));
    record.SetEntry(1, Entry(kOilPressure, 2, 2));
    // OK writes the channel counts into the record, so the count must match the two entries
    // beforehand, or the comparison at the end would find a difference.
    record.SetChannelCount(0, 2);
    record.SetTransmitRate(3);
    record.SetBaseAddress(0x123);
    // The window stores its async device choice whatever the device, so
    // the record names one that the list offers.
    record.SetAsyncDeviceType(kSerialTransmit);
    const CAN_COMMS_SETUP before = record;
    TFormCommsSetup form(nullptr, nullptr, &Document, 6, &record);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("CAN Communications Setup - Engine"));
    // A standard address is shown with three hexadecimal digits; an extended one gets eight.
    EXPECT_EQ(form.EditBaseAddress->text(), QStringLiteral("123"));
    EXPECT_EQ(form.ChannelListBox(0)->count(), 2);
    EXPECT_TRUE(form.ChannelListBox(0)->ShowTicks());
    form.resize(640, 480);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("comms-setup-can-parameters.png"))));
    form.PageControl->setCurrentWidget(form.TabSheetChannels);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("comms-setup-can-channels.png"))));
    form.ButtonOkClick();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(record, before);
}

TEST_F(FormCommsSetup, AStandardBaseAddressInTheReservedRangeOnBusZeroIsQuestioned)
{
    struct Case {
        const char* Name;
        std::int16_t Bus;
        bool Extended;
        std::uint32_t Stored;
        bool Asks;
    };
    // The question needs three things at once: bus 0, a standard address, and a value that differs
    // from the stored one. The first row meets them all, and the others each lack one. In the last
    // row the typed 300 equals the stored 0x300, so nothing has changed.
    const Case cases[] = {
        {"changed on bus 0", 0, false, 0x100, true},
        {"bus 1", 1, false, 0x100, false},
        {"extended", 0, true, 0x100, false},
        {"unchanged", 0, false, 0x300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CAN_COMMS_SETUP record = Ready(CAN_COMMS_SETUP());
        record.SetCanBus(c.Bus);
        record.SetExtended(c.Extended);
        record.SetBaseAddress(c.Stored);
        TFormCommsSetup form(nullptr, nullptr, &Document, 0, &record);
        form.EditBaseAddress->setText(QStringLiteral("300"));
        kvrtest::ScriptedPrompts prompts;
        if (c.Asks)
            prompts.Then(IDNO);
        form.ButtonOkClick();
        if (c.Asks) {
            ASSERT_EQ(prompts.Asked().size(), 1u);
            EXPECT_EQ(prompts.Last().Text, QStringLiteral("The base address entered may conflict with reserved "
                                                          "identifiers.\n\nAre you sure you want to use the address "
                                                          "300 ?"));
            EXPECT_EQ(prompts.Last().Flags, MB_YESNOCANCEL | MB_ICONINFORMATION);
            EXPECT_NE(form.result(), QDialog::Accepted);
            EXPECT_EQ(record.GetBaseAddress(), c.Stored);
        } else {
            EXPECT_TRUE(prompts.Asked().empty());
            ASSERT_EQ(form.result(), QDialog::Accepted);
            EXPECT_EQ(record.GetBaseAddress(), 0x300u);
        }
    }
}

TEST_F(FormCommsSetup, AnExtendedBaseAddressTakesTwentyNineBits)
{
    CAN_COMMS_SETUP record = Ready(CAN_COMMS_SETUP());
    record.SetExtended(true);
    record.SetBaseAddress(0x1234);
    {
        TFormCommsSetup form(nullptr, nullptr, &Document, 0, &record);
        EXPECT_EQ(form.EditBaseAddress->text(), QStringLiteral("00001234"));
        EXPECT_TRUE(form.RadioButtonExtended->isChecked());
        // Twenty-nine bits end at 1FFFFFFF, so 20000000 is the first value too large. The limit
        // itself is entered afterwards and must pass.
        form.EditBaseAddress->setText(QStringLiteral("20000000"));
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        form.ButtonOkClick();
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("'20000000' is not a valid entry for base address.\nPlease enter "
                                                      "a hexadecimal value between 00000000 and 1FFFFFFF"));
        EXPECT_NE(form.result(), QDialog::Accepted);
        form.EditBaseAddress->setText(QStringLiteral("1FFFFFFF"));
        form.ButtonOkClick();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    // Read after the window is gone: OK has copied the address into the caller's record, so
    // nothing depends on the window's lifetime.
    EXPECT_EQ(record.GetBaseAddress(), 0x1FFFFFFFu);
}

TEST_F(FormCommsSetup, DelimitersAreOneCharacterOrACodeUpTo255)
{
    struct Case {
        const char* Text;
        std::int16_t Stored; // -1: refused
    };
    // A lone character stands for itself, and # introduces a decimal code from 0 to 255. So #9
    // gives 9 and #255 is the top, while #300 and #-1 fall outside. Empty text is allowed and
    // stores 0, but two plain characters such as ab are refused.
    const Case cases[] = {{"#9", 9}, {"", 0}, {";", ';'}, {"#255", 255}, {"ab", -1}, {"#300", -1}, {"#-1", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        RS232_COMMS_SETUP record = Ready(RS232_COMMS_SETUP());
        record.SetDeviceType(kSerialTransmit);
        record.SetFormat(1);
        // A comma is not among the case texts, so finding it in the record after a refusal shows
        // that nothing was written.
        record.SetDelimiter(',');
        TFormCommsSetup form(&record, nullptr, &Document, kSerialPort, nullptr);
        ASSERT_TRUE(form.PageControlSettings->isTabVisible(form.PageControlSettings->indexOf(form.TabSheetASCII)));
        EXPECT_EQ(form.EditDelimiter->text(), QStringLiteral(","));
        form.EditDelimiter->setText(QString::fromLatin1(c.Text));
        kvrtest::ScriptedPrompts prompts;
        if (c.Stored < 0)
            prompts.Then(IDOK);
        form.ButtonOkClick();
        if (c.Stored < 0) {
            EXPECT_EQ(prompts.Last().Text,
                      QStringLiteral("'") + QString::fromLatin1(c.Text)
                          + QStringLiteral("' is not a valid delimiter character.\nYou should enter a single delimiter "
                                           "character to proceed.\nNon-printable characters may be entered as # "
                                           "followed by the character value in decimal."));
            EXPECT_NE(form.result(), QDialog::Accepted);
            EXPECT_EQ(record.GetDelimiter(), ',');
        } else {
            ASSERT_EQ(form.result(), QDialog::Accepted);
            EXPECT_EQ(record.GetDelimiter(), c.Stored);
        }
    }
    RS232_COMMS_SETUP record = Ready(RS232_COMMS_SETUP());
    record.SetDeviceType(kSerialTransmit);
    // Code 9 is a tab, which does not print, so the field shows it in the # form that can also be
    // typed.
    record.SetDelimiter(9);
    TFormCommsSetup form(&record, nullptr, &Document, kSerialPort, nullptr);
    EXPECT_EQ(form.EditDelimiter->text(), QStringLiteral("#9"));
    // The tab's wording follows the direction of the device: a transmitting device gives
    // Transmitted, while the template that is off reads Received.
    EXPECT_EQ(form.PageControl->tabText(1), QStringLiteral("Transmitted Channels"));
    EXPECT_EQ(form.ComboBoxFormat->count(), 4);
    form.resize(640, 480);
    form.PageControlSettings->setCurrentWidget(form.TabSheetASCII);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("comms-setup-serial-ascii.png"))));
}

TEST_F(FormCommsSetup, AddingProposesTheOffsetAfterTheLastChannel)
{
    struct Case {
        int Format;
        const char* Proposal;
    };
    // Engine Speed has the highest offset, 6, with length 2. Fixed Binary counts offsets in bytes
    // and proposes 6 + 2 = 8; in the delimited format the offset is the number of a variable, so
    // the next one is 6 + 1 = 7.
    for (const Case& c : {Case {0, "8"}, Case {3, "7"}}) {
        SCOPED_TRACE(c.Format);
        CAN_COMMS_SETUP record = Ready(CAN_COMMS_SETUP());
        record.SetDeviceType(kCanReceive);
        record.SetFormat(static_cast<std::int16_t>(c.Format));
        // The channel with the highest offset comes first in the record, so a proposal taken from
        // the second entry would give 2 and fail.
        record.SetEntry(0, Entry(kEngineSpeed, 6, 2));
        record.SetEntry(1, Entry(kOilPressure, 0, 2));
        TFormCommsSetup form(nullptr, nullptr, &Document, 0, &record);
        QString offered;
        QString caption;
        {
            kvrtest::ModalDialogDriver driver;
            // Queued before the click, because ButtonAdd runs the detail window modally and click
            // does not return until that window closes.
            driver.Then([&](QWidget& window) {
                // The cast is unchecked and relies on the Add button opening a TFormCommsDetail
                // and no other window.
                auto& detail = static_cast<TFormCommsDetail&>(window);
                offered = detail.EditOffset->text();
                caption = detail.windowTitle();
                detail.reject();
            });
            form.ButtonAdd->click();
        }
        EXPECT_EQ(offered, QString::fromLatin1(c.Proposal));
        EXPECT_EQ(caption, QStringLiteral("Add Comms Channel"));
        // Rejecting the detail window adds no entry, so the two channels from the record are still
        // the whole message.
        EXPECT_EQ(form.MessageSize(0), 2);
    }
}

TEST_F(FormCommsSetup, AnAddedChannelTakesItsPlaceByOffset)
{
    CAN_COMMS_SETUP record = Ready(CAN_COMMS_SETUP());
    record.SetDeviceType(kCanReceive);
    record.SetEntry(0, Entry(kEngineSpeed, 0, 2));
    record.SetEntry(1, Entry(kOilPressure, 6, 2));
    TFormCommsSetup form(nullptr, nullptr, &Document, 0, &record);
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then([&](QWidget& window) {
            auto& detail = static_cast<TFormCommsDetail&>(window);
            // No picker here: the entry gets its channel as the picker would give it.
            const_cast<DATA_INFO&>(detail.WorkingEntry()).SetReceivedChannel(kLapTime);
            // Offset 2 falls between the existing 0 and 6, so the new channel belongs in row 1 and
            // Oil Pressure moves to row 2.
            detail.EditOffset->setText(QStringLiteral("2"));
            detail.ButtonOkClick();
        });
        form.ButtonAdd->click();
    }
    ASSERT_EQ(form.MessageSize(0), 3);
    TToggleListBox* list = form.ChannelListBox(0);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Lap Time"));
    // The selection follows the new channel to its sorted place and does not stay on the row
    // selected before.
    EXPECT_EQ(list->currentRow(), 1);
    form.ButtonOkClick();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(record.GetEntry(1).GetReceivedChannel(), kLapTime);
    EXPECT_EQ(record.GetEntry(2).GetReceivedChannel(), kOilPressure);
    // The record came in without a count; OK derives it from the channels in the list.
    EXPECT_EQ(record.GetChannelCount(0), 3);
}

TEST_F(FormCommsSetup, ChannelChecksOnOkFollowTheFormat)
{
    {
        CAN_COMMS_SETUP record = Ready(CAN_COMMS_SETUP());
        record.SetDeviceType(kCanReceive);
        record.SetFormat(5);
        // The length of 2 satisfies the Fast Binary rule; the odd offset of 3 is what breaks it.
        record.SetEntry(0, Entry(kEngineSpeed, 3, 2));
        TFormCommsSetup form(nullptr, nullptr, &Document, 0, &record);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        form.ButtonOkClick();
        EXPECT_EQ(prompts.Last().Text,
                  QStringLiteral("When using the Fast Binary (16bit Normal) format the length and offset field for all "
                                 "channels must be a multiple of 2.\nPlease check the length and offset for the 'Engine "
                                 "Speed' channel.\n\nNOTE: If you require a length and/or offset that are not a "
                                 "multiple of 2, use the Fixed Binary format instead."));
        EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONWARNING);
        EXPECT_NE(form.result(), QDialog::Accepted);
    }
    // The same entry, nine characters long, is tried in both formats. Fixed Hex ends at 8 and
    // refuses it; Fixed Decimal reaches 16 and takes it, so an answer is queued for format 1
    // alone.
    for (const int format : {1, 2}) {
        SCOPED_TRACE(format);
        CAN_COMMS_SETUP record = Ready(CAN_COMMS_SETUP());
        record.SetDeviceType(kCanReceive);
        record.SetFormat(static_cast<std::int16_t>(format));
        record.SetEntry(0, Entry(kOilPressure, 0, 9));
        TFormCommsSetup form(nullptr, nullptr, &Document, 0, &record);
        kvrtest::ScriptedPrompts prompts;
        if (format == 1)
            prompts.Then(IDOK);
        form.ButtonOkClick();
        if (format == 1) {
            EXPECT_EQ(prompts.Last().Text,
                      QStringLiteral("When using the Fixed Hex format, the length field for all channels must be \nin "
                                     "the range of 1-8. Please check the length for the 'Oil Pressure' channel.\n"));
            EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Value out of range"));
            EXPECT_NE(form.result(), QDialog::Accepted);
        } else {
            EXPECT_EQ(form.result(), QDialog::Accepted) << "nine characters suit Fixed Decimal";
        }
    }
}

TEST_F(FormCommsSetup, ACompoundMessageHoldsSixteenChannels)
{
    CAN_COMMS_SETUP record = Ready(CAN_COMMS_SETUP());
    record.SetDeviceType(kCanReceive);
    record.SetCompound(true);
    // A message owns a block of 16 entries, so message index 3 starts at 16 * 3 = 48 and ends at
    // 63. Offsets run from 0 to 30 in steps of 2, which keeps the entries in order.
    for (int e = 0; e < 16; ++e)
        record.SetEntry(16 * 3 + e, Entry(kEngineSpeed, static_cast<std::int16_t>(2 * e), 2));
    COMMS_MESSAGE_ID id;
    id.SetOffset(4);
    id.SetIdentifier(0x12);
    id.SetIdentifierMask(0xFF);
    record.SetMessageId(3, id);
    TFormCommsSetup form(nullptr, nullptr, &Document, 0, &record);
    EXPECT_TRUE(form.ButtonAdd->isEnabled()) << "message 1 is empty";
    EXPECT_FALSE(form.GroupBoxIdentifiers->isHidden());
    // Rows are message indexes from 0, and column 2 holds the identifier, padded to four digits:
    // 0x12 becomes 0012.
    EXPECT_EQ(form.StringGridIdentifiers->item(3, 2)->text(), QStringLiteral("0012"));
    EXPECT_EQ(form.StringGridIdentifiers->item(2, 3)->text(), QString()) << "an undefined identifier shows blank";
    form.SelectMessage(3);
    EXPECT_EQ(form.CurrentMessage(), 3);
    // The title counts from 1 while the index counts from 0, so message 3 appears as ID 4.
    EXPECT_EQ(form.GroupBoxChannels->title(), QStringLiteral("Channels (ID 4)"));
    EXPECT_EQ(form.MessageSize(3), 16);
    // Sixteen entries fill the block, so Add is locked; one more would run into the entries of the
    // next message.
    EXPECT_FALSE(form.ButtonAdd->isEnabled());
    form.resize(640, 480);
    form.PageControl->setCurrentWidget(form.TabSheetChannels);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("comms-setup-compound.png"))));
    form.ButtonOkClick();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(record.GetChannelCount(3), 16);
    EXPECT_EQ(record.GetEntry(48).GetReceivedChannel(), kEngineSpeed);
}

TEST_F(FormCommsSetup, SwitchingMessageTypeAsksOnlyWithChannels)
{
    CAN_COMMS_SETUP record = Ready(CAN_COMMS_SETUP());
    record.SetDeviceType(kCanReceive);
    {
        TFormCommsSetup form(nullptr, nullptr, &Document, 0, &record);
        // No answer is queued: without channels there is nothing to lose, so the switch must go
        // through unasked.
        kvrtest::ScriptedPrompts none;
        form.RadioButtonCompound->click();
        EXPECT_TRUE(none.Asked().empty());
        EXPECT_TRUE(form.RadioButtonCompound->isChecked());
    }
    // The first window closed without OK, so the record is still a single message and the second
    // window starts from there.
    record.SetEntry(0, Entry(kEngineSpeed, 0, 2));
    TFormCommsSetup form(nullptr, nullptr, &Document, 0, &record);
    kvrtest::ScriptedPrompts prompts;
    // After No, the radio button has to go back to Single and the channel has to stay.
    prompts.Then(IDNO);
    form.RadioButtonCompound->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Changing the message type from single to compound will remove all "
                                                  "channels.\n\nAre you sure you want to change the message type ?"));
    EXPECT_TRUE(form.RadioButtonSingle->isChecked());
    EXPECT_EQ(form.MessageSize(0), 1);
    // Further answers can be queued on the same object, so the second click is answered with Yes
    // and clears the channels.
    prompts.Then(IDYES);
    form.RadioButtonCompound->click();
    EXPECT_TRUE(form.RadioButtonCompound->isChecked());
    EXPECT_EQ(form.MessageSize(0), 0);
    // An empty message still has one row in its list box, holding a placeholder text, and the box
    // is disabled. MessageSize is therefore the number to trust for channels, not the row count.
    EXPECT_FALSE(form.ChannelListBox(0)->isEnabled());
    EXPECT_EQ(form.ChannelListBox(0)->item(0)->text(), QStringLiteral("(No Channels selected)"));
}

TEST_F(FormCommsSetup, CancelLeavesTheCallersRecordAndDiscardsTheLevel)
{
    CAN_COMMS_SETUP record = Ready(CAN_COMMS_SETUP());
    record.SetDeviceType(kCanReceive);
    record.SetEntry(0, Entry(kEngineSpeed, 0, 2));
    const CAN_COMMS_SETUP before = record;
    const int level = Document.GetIdentLevel();
    TFormCommsSetup form(nullptr, nullptr, &Document, 0, &record);
    EXPECT_EQ(Document.GetIdentLevel(), level + 1);
    // The address edit and the removal below both change the working copy, so Cancel has two kinds
    // of change to discard.
    form.EditBaseAddress->setText(QStringLiteral("7FF"));
    // No function reads the channel, so removing it asks nothing.
    form.ButtonRemove->click();
    EXPECT_EQ(form.MessageSize(0), 0);
    form.ButtonCancel->click();
    EXPECT_EQ(record, before);
    EXPECT_EQ(Document.GetIdentLevel(), level);
}

} // namespace

namespace {

// Answers the program's file dialogs with the path.
class FileChoice : public IDialogSeam {
public:
    // Installs itself as the seam for its own lifetime and remembers the one it replaces. m_path
    // is declared before m_previous, so the path is set before the seam becomes active.
    explicit FileChoice(std::string path) : m_path(std::move(path)), m_previous(SetDialogSeam(this)) {}
    // Puts the earlier seam back even when an ASSERT leaves the test early, so later dialogs do
    // not reach a destroyed object.
    ~FileChoice() override { SetDialogSeam(m_previous); }
    int Exec(QDialog& dialog) override
    {
        // A cast to a reference throws std::bad_cast on a mismatch, so any dialog other than the
        // file manager fails the test and is not silently accepted. No window opens; the path is
        // stored as if the user had chosen it.
        dynamic_cast<TFormFileManager&>(dialog).FileName = m_path;
        return QDialog::Accepted;
    }

private:
    std::string m_path;
    // Not owned: it is held only to be handed back to SetDialogSeam.
    IDialogSeam* m_previous;
};

TEST_F(FormCommsSetup, SaveAsNamesTheTemplateAfterItsFileAndLoadKeepsTheBus)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("Engine A.CC7")).toStdString();
    CAN_COMMS_SETUP record = Ready(CAN_COMMS_SETUP());
    // Differs from the file's name, so it is visible whether Save As renames the working copy:
    // Engine A.CC7 without its extension gives Engine A.
    record.SetName("Gear box");
    record.SetDeviceType(kCanReceive);
    record.SetCanBus(4);
    record.SetEntry(0, Entry(kEngineSpeed, 0, 2));
    {
        TFormCommsSetup form(nullptr, nullptr, &Document, 0, &record);
        FileChoice choice(path);
        form.ButtonSaveAsClick();
        EXPECT_EQ(form.WorkingCan().GetName(), "Engine A");
        EXPECT_EQ(form.windowTitle(), QStringLiteral("CAN Communications Setup - Gear box")) << "the caption stays";
        form.ButtonCancel->click();
    }
    // Saving renamed the working copy, and Cancel threw that away, so the caller's record keeps
    // its name.
    EXPECT_EQ(record.GetName(), "Gear box");
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).size(), 8316);

    CAN_COMMS_SETUP other = Ready(CAN_COMMS_SETUP());
    // The file was saved from a template on bus 4. Loading must take its name, device and channels
    // but leave this window's bus at 1.
    other.SetCanBus(1);
    TFormCommsSetup form(nullptr, nullptr, &Document, 0, &other);
    {
        FileChoice choice(path);
        form.ButtonLoadClick();
    }
    EXPECT_EQ(form.WorkingCan().GetCanBus(), 1);
    EXPECT_EQ(form.WorkingCan().GetName(), "Engine A");
    // Loading updates the caption to the name from the file, whereas Save As left it alone.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("CAN Communications Setup - Engine A"));
    EXPECT_EQ(form.ComboBoxDevice->currentText(), QStringLiteral("CAN Receive"));
    EXPECT_EQ(form.MessageSize(0), 1);
}

TEST_F(FormCommsSetup, AFileThatIsNoCommsSetupIsReportedAndChangesNothing)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("Broken.CC7")).toStdString();
    {
        // The inner scope closes the stream, so the text is on disk before the window tries to
        // load it.
        std::ofstream out(path, std::ios::binary);
        out << "not a comms setup file";
    }
    CAN_COMMS_SETUP record = Ready(CAN_COMMS_SETUP());
    record.SetDeviceType(kCanReceive);
    TFormCommsSetup form(nullptr, nullptr, &Document, 0, &record);
    // Taken from the window and not from the record, because loading acts on the working copy.
    const CAN_COMMS_SETUP before = form.WorkingCan();
    const QString caption = form.windowTitle();
    FileChoice choice(path);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // A bad format has to be handled inside the click handler and end as a message box; an
    // exception escaping from it fails the test.
    EXPECT_NO_THROW(form.ButtonLoadClick());
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("File format not valid"));
    EXPECT_EQ(prompts.Last().Caption, caption);
    EXPECT_EQ(prompts.Last().Flags, unsigned(MB_OK | MB_ICONERROR));
    EXPECT_EQ(form.WorkingCan(), before);
    EXPECT_EQ(form.windowTitle(), caption);
}

} // namespace
