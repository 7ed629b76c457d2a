/*
 * Drives the window that edits one comms channel entry, without a user: a test fills a DATA_INFO,
 * opens TFormCommsDetail on it with a direction flag and a format code, sets field texts and calls
 * the OK handler. The outcome is read from the dialog result, the scripted message boxes and the
 * entry itself, which a refused OK must leave as it was. The fixture's document supplies channel
 * names and units, and holds the identifier level that the window opens and closes.
 */
#include "commssetup/windows/form_comms_detail.h"

#include "config/document/device_config_helper.h"
#include "tests/commssetup/test_form_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace commstest;

// These codes are the window's last argument and decide which fields show, what a length may be
// and how a mask is read. The setup window's tests pass the same numbers to SetFormat as plain
// literals.
constexpr int kFixedBinary = 0;
constexpr int kFixedHex = 1;
constexpr int kFixedDecimal = 2;
constexpr int kDelimitedHex = 3;
constexpr int kDelimitedDecimal = 4;
constexpr int kFastBinary = 5;

DATA_INFO Received(std::int16_t channel)
{
    DATA_INFO entry;
    entry.SetReceivedChannel(channel);
    return entry;
}

class FormCommsDetail : public ::testing::Test {
protected:
    CommsDocument Comms;
    // Refers into Comms, so it has to be declared after it: members are initialised in declaration
    // order. The framework builds a fresh fixture for each test, so identifier levels cannot carry
    // over from one to the next.
    CDeviceConfig& Document = Comms.Document;
};

TEST_F(FormCommsDetail, ANewFixedBinaryEntryOpensWithItsDefaults)
{
    DATA_INFO entry;
    TFormCommsDetail form(nullptr, &Document, &entry, false, kFixedBinary);
    EXPECT_EQ(form.EditOffset->text(), QStringLiteral("0"));
    EXPECT_EQ(form.EditLength->text(), QStringLiteral("2"));
    EXPECT_EQ(form.EditBitMask->text(), QStringLiteral("FFFF"));
    EXPECT_EQ(form.EditMultiplier->text(), QStringLiteral("1"));
    EXPECT_EQ(form.EditDivisor->text(), QStringLiteral("1"));
    EXPECT_EQ(form.EditAdder->text(), QStringLiteral("0"));
    EXPECT_EQ(form.CheckBoxSigned->text(), QStringLiteral("S&igned"));
    EXPECT_TRUE(form.CheckBoxSigned->isChecked());
    // The sign bit is the highest bit set in the mask: FFFF fills bits 0 to 15, hence 15.
    EXPECT_EQ(form.LabelSignBit->text(), QStringLiteral("15"));
    // No channel yet: no resolution, and no default value to give.
    EXPECT_TRUE(form.LabelBaseResolution->isHidden());
    EXPECT_FALSE(form.EditDefaultValue->isEnabled());
    EXPECT_EQ(form.EditDefaultValue->text(), QStringLiteral("0"));
    EXPECT_TRUE(form.EditModulus->isHidden());
    EXPECT_TRUE(form.ComboBoxDecimalFormat->isHidden());
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("comms-detail-new-fixed-binary.png"))));

    kvrtest::ScriptedPrompts prompts;
    // The message comes up inside ButtonOkClick, so its answer must already be waiting.
    prompts.Then(IDOK);
    form.ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("You should select a channel to proceed"));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Change Comms Channel"));
    EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST_F(FormCommsDetail, AKnownChannelShowsItsResolutionAndDefaultInItsUnits)
{
    DATA_INFO entry = Received(kLapTime);
    entry.SetDivisor(1);
    entry.SetDefaultValue(250);
    TFormCommsDetail form(nullptr, &Document, &entry, false, kFixedBinary);
    EXPECT_EQ(form.EditChannel->text(), QStringLiteral("Lap Time"));
    EXPECT_FALSE(form.LabelBaseResolution->isHidden());
    EXPECT_EQ(form.LabelBaseResolution->text(), QStringLiteral("0.001 s"));
    EXPECT_EQ(form.EditDefaultValue->text(), QStringLiteral("250 ms"));
    EXPECT_EQ(form.LabelDefaultUnits->text(), QStringLiteral("(ms)"));
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("comms-detail-known-channel.png"))));
    // The typed unit may differ from the shown one. 1.5 s divided by the base resolution of 0.001
    // s gives the stored 1500, just as the stored 250 was shown as 250 ms.
    form.EditDefaultValue->setText(QStringLiteral("1.5 s"));
    form.ButtonOkClick();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(entry.GetDefaultValue(), 1500);

    // The document has no channel 999, so there is no resolution in which a default could be
    // given, and the field is locked.
    DATA_INFO unknown = Received(999);
    TFormCommsDetail other(nullptr, &Document, &unknown, false, kFixedBinary);
    EXPECT_EQ(other.EditChannel->text(), QStringLiteral("Channel Not Found"));
    EXPECT_FALSE(other.EditDefaultValue->isEnabled());
}

TEST_F(FormCommsDetail, AFourByteSignedMaskSignExtendsFromItsHighestBit)
{
    DATA_INFO entry = Received(kEngineSpeed);
    TFormCommsDetail form(nullptr, &Document, &entry, false, kFixedBinary);
    form.show();
    // Qt delivers focus changes only within the active window. Without this wait the setFocus
    // calls below would not trigger the leave handling, and the mask field would keep its old
    // width.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form.isActiveWindow(); }));
    form.EditLength->setFocus();
    form.EditLength->setText(QStringLiteral("4"));
    // Leaving the length widens the mask field to eight digits.
    form.EditBitMask->setFocus();
    // Four bytes need two hexadecimal digits each, so eight; the text already there is kept and
    // not padded.
    EXPECT_EQ(form.EditBitMask->maxLength(), 8);
    EXPECT_EQ(form.EditBitMask->text(), QStringLiteral("FFFF"));
    // Bits 16 to 23 are set, so the sign bit is 23 and not 31, the top of the four bytes. The
    // entry keeps the mask as two 16-bit words: low 0x0000, high 0x00FF.
    form.EditBitMask->setText(QStringLiteral("00FF0000"));
    form.ButtonOkClick();
    form.hide();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.LabelSignBit->text(), QStringLiteral("23"));
    EXPECT_EQ(entry.GetSignBit(), 23);
    EXPECT_EQ(entry.GetMaskLow(), 0x0000);
    EXPECT_EQ(entry.GetMaskHigh(), 0x00FF);
    EXPECT_EQ(entry.GetLength(), 4);
    EXPECT_FALSE(entry.IsUnsigned());
    EXPECT_EQ(entry.GetReceivedChannel(), kEngineSpeed);

    // Unticked: no sign bit, and the entry is unsigned.
    TFormCommsDetail again(nullptr, &Document, &entry, false, kFixedBinary);
    EXPECT_EQ(again.EditBitMask->text(), QStringLiteral("00FF0000"));
    again.CheckBoxSigned->click();
    EXPECT_EQ(again.LabelSignBit->text(), QStringLiteral("-"));
    EXPECT_FALSE(again.LabelSignBit->isEnabled());
    again.ButtonOkClick();
    // Zero alone does not mean unsigned: a signed entry with mask 0001 stores sign bit 0 as well.
    // IsUnsigned tells the two apart.
    EXPECT_EQ(entry.GetSignBit(), 0);
    EXPECT_TRUE(entry.IsUnsigned());
}

TEST_F(FormCommsDetail, FixedHexOfThreeCharactersTakesAFourDigitMaskOfOneOrMore)
{
    DATA_INFO entry = Received(kEngineSpeed);
    entry.SetLength(3);
    TFormCommsDetail form(nullptr, &Document, &entry, false, kFixedHex);
    EXPECT_EQ(form.EditBitMask->maxLength(), 4);
    form.EditBitMask->setText(QStringLiteral("0"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("'0' is not a valid entry for id.\nPlease enter a hexadecimal value between 00000001 and FFFFFFFF"));
    EXPECT_NE(form.result(), QDialog::Accepted);
    // QLineEdit cuts text set by code to maxLength, so the fifth digit is lost and 1FFF remains.
    // The single queued answer is used up by now, so the second OK is expected to pass without a
    // message.
    form.EditBitMask->setText(QStringLiteral("1FFFF"));
    EXPECT_EQ(form.EditBitMask->text(), QStringLiteral("1FFF"));
    form.ButtonOkClick();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(entry.GetMask(), 0x1FFFu);
}

TEST_F(FormCommsDetail, FastBinaryAlwaysHasTwoBytesAndNoSignBit)
{
    DATA_INFO entry = Received(kEngineSpeed);
    // Fast Binary does not keep an odd length: the window shows 2 instead, locks the field, and OK
    // writes the 2 back to the entry.
    entry.SetLength(3);
    TFormCommsDetail form(nullptr, &Document, &entry, false, kFastBinary);
    EXPECT_EQ(form.EditLength->text(), QStringLiteral("2"));
    EXPECT_FALSE(form.EditLength->isEnabled());
    EXPECT_TRUE(form.LabelSignBit->isHidden());
    form.ButtonOkClick();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(entry.GetLength(), 2);
    EXPECT_EQ(entry.GetSignBit(), 0);
    EXPECT_EQ(entry.GetMask(), 0xFFFFu);
}

TEST_F(FormCommsDetail, DelimitedHexExtendsFromItsMaskAndWithoutOneFromNoBit)
{
    DATA_INFO entry = Received(kEngineSpeed);
    // Bit 0 is the highest set bit here, so the label reads 0, which is not the dash shown for an
    // unsigned entry.
    entry.SetMask(0x0001);
    entry.SetDivisor(1);
    TFormCommsDetail receiving(nullptr, &Document, &entry, false, kDelimitedHex);
    EXPECT_EQ(receiving.LabelSignBit->text(), QStringLiteral("0"));
    receiving.ButtonOkClick();
    ASSERT_EQ(receiving.result(), QDialog::Accepted);
    EXPECT_EQ(entry.GetSignBit(), 0);
    EXPECT_EQ(entry.GetMask(), 0x0001u);

    // A transmitting entry has no mask field, so nothing to extend from.
    DATA_INFO sent;
    sent.SetTransmittedChannel(kEngineSpeed);
    TFormCommsDetail transmitting(nullptr, &Document, &sent, true, kDelimitedHex);
    EXPECT_TRUE(transmitting.CheckBoxSigned->isChecked());
    transmitting.ButtonOkClick();
    ASSERT_EQ(transmitting.result(), QDialog::Accepted);
    EXPECT_EQ(sent.GetSignBit(), 0);
}

TEST_F(FormCommsDetail, GpsLatLongStoresItsCodeWithoutScaling)
{
    DATA_INFO entry = Received(kEngineSpeed);
    // The scaling values start away from neutral so that the reset shows: 5, 2 and 7 must come
    // back as 1, 1 and 0, and the mask word of 100 as 0.
    entry.SetMultiplier(5);
    entry.SetDivisor(2);
    entry.SetAdder(7);
    entry.SetMaskLow(100);
    TFormCommsDetail form(nullptr, &Document, &entry, false, kDelimitedDecimal);
    EXPECT_EQ(form.LabelOffset->text(), QStringLiteral("&Variable :"));
    EXPECT_TRUE(form.EditLength->isHidden());
    ASSERT_FALSE(form.ComboBoxDecimalFormat->isHidden());
    EXPECT_EQ(form.ComboBoxDecimalFormat->count(), 8);
    EXPECT_EQ(form.ComboBoxDecimalFormat->currentText(), QStringLiteral("(As Received)"));
    form.ComboBoxDecimalFormat->setCurrentIndex(7);
    // setCurrentIndex does not emit activated, which Qt sends only for a choice by the user, so
    // the test emits it to run the window's handler.
    emit form.ComboBoxDecimalFormat->activated(7);
    EXPECT_EQ(form.ComboBoxDecimalFormat->currentText(), QStringLiteral("GPS Lat/Long"));
    for (QWidget* scaling : {form.EditMultiplier, form.EditDivisor, form.EditAdder, form.EditModulus})
        EXPECT_FALSE(scaling->isEnabled()) << scaling->objectName().toStdString();
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("comms-detail-delimited-decimal.png"))));
    form.ButtonOkClick();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    // With the length field hidden, the entry's length carries the code of the chosen decimal
    // format, from which a reopened window selects GPS Lat/Long again.
    EXPECT_EQ(entry.GetLength(), 8192);
    EXPECT_EQ(entry.GetMultiplier(), 1);
    EXPECT_EQ(entry.GetDivisor(), 1);
    EXPECT_EQ(entry.GetAdder(), 0);
    EXPECT_EQ(entry.GetMask(), 0u);

    // Reopened, the choice and its rule come back.
    TFormCommsDetail again(nullptr, &Document, &entry, false, kDelimitedDecimal);
    EXPECT_EQ(again.ComboBoxDecimalFormat->currentText(), QStringLiteral("GPS Lat/Long"));
    EXPECT_FALSE(again.EditMultiplier->isEnabled());
}

TEST_F(FormCommsDetail, ADivisorOfZeroIsRefusedOnLeavingTheFieldAndOnOk)
{
    DATA_INFO entry = Received(kEngineSpeed);
    TFormCommsDetail form(nullptr, &Document, &entry, false, kFixedBinary);
    form.show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form.isActiveWindow(); }));
    form.EditDivisor->setFocus();
    form.EditDivisor->setText(QStringLiteral("0"));
    kvrtest::ScriptedPrompts prompts;
    // One answer is for leaving the field and one for OK. Both checks apply the same rule, as the
    // first message leaves the 0 standing.
    prompts.Then(IDOK).Then(IDOK);
    form.EditAdder->setFocus();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The Divisor must not be 0."));
    EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONWARNING);
    form.ButtonOkClick();
    EXPECT_EQ(prompts.Asked().size(), 2u);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The Divisor must not be 0."));
    EXPECT_NE(form.result(), QDialog::Accepted);
    form.hide();
}

TEST_F(FormCommsDetail, LengthsOutsideTheFormatsRuleAreRefusedWithTheRule)
{
    struct Case {
        int Format;
        const char* Length;
        const char* Message;
    };
    // The lengths miss their format's rule closely: 3 lies between the permitted 2 and 4, while 9
    // and 17 are one above the top of their ranges. An empty field gets a different first sentence
    // but the same range.
    const Case cases[] = {
        {kFixedBinary, "3", "'3' is not a valid entry for length.\nPlease enter a whole number value of 1,2 or 4."},
        {kFixedHex, "9", "'9' is not a valid entry for length.\nPlease enter a whole number value in the range of 1-8."},
        {kFixedDecimal, "17",
         "'17' is not a valid entry for length.\nPlease enter a whole number value in the range of 1-16."},
        {kFixedDecimal, "", "You should enter a value for length.\nPlease enter a whole number value in the range of 1-16."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        DATA_INFO entry = Received(kEngineSpeed);
        const DATA_INFO before = entry;
        TFormCommsDetail form(nullptr, &Document, &entry, false, c.Format);
        form.EditLength->setText(QString::fromLatin1(c.Length));
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        form.ButtonOkClick();
        EXPECT_EQ(prompts.Last().Text, QString::fromLatin1(c.Message));
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_EQ(entry, before);
    }
}

TEST_F(FormCommsDetail, ATransmittingEntryNamesItsModulusDecimalPlacesAndHasNoDefault)
{
    DATA_INFO entry;
    // With both directions filled, the true flag decides: the window shows the transmitted Engine
    // Speed, and OK clears the received channel to 0.
    entry.SetTransmittedChannel(kEngineSpeed);
    entry.SetReceivedChannel(kOilPressure);
    TFormCommsDetail form(nullptr, &Document, &entry, true, kFixedDecimal);
    EXPECT_EQ(form.EditChannel->text(), QStringLiteral("Engine Speed"));
    EXPECT_EQ(form.LabelModulus->text(), QStringLiteral("D&ecimal Places :"));
    EXPECT_TRUE(form.EditDefaultValue->isHidden());
    EXPECT_TRUE(form.EditBitMask->isHidden());
    EXPECT_TRUE(form.CheckBoxSigned->isHidden());
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("comms-detail-transmit-fixed-decimal.png"))));
    // Decimal places go into the 16-bit low word of the mask, whose top is 65535, so 70000 is
    // refused and the later 3 ends up in GetMaskLow.
    form.EditModulus->setText(QStringLiteral("70000"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("'70000' is not a valid entry for decimal places.\nPlease enter a "
                                                  "whole number between 0 and 65535."));
    form.EditModulus->setText(QStringLiteral("3"));
    form.EditLength->setText(QStringLiteral("6"));
    form.ButtonOkClick();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(entry.GetReceivedChannel(), 0) << "the other direction's channel is cleared";
    EXPECT_EQ(entry.GetMaskLow(), 3);
    EXPECT_EQ(entry.GetLength(), 6);
    EXPECT_EQ(entry.GetDefaultValue(), 0);
    EXPECT_FALSE(entry.IsUnsigned());
}

TEST_F(FormCommsDetail, OkCommitsTheWindowsIdentifierLevelAndCancelDiscardsIt)
{
    // Gives the window an enclosing level to nest in. The constructor opens one more, OK folds it
    // into this one, and both Cancel and destruction throw it away.
    Document.BeginIdentChanges();
    const int level = Document.GetIdentLevel();
    DATA_INFO entry = Received(kEngineSpeed);
    {
        TFormCommsDetail form(nullptr, &Document, &entry, false, kFixedBinary);
        EXPECT_EQ(Document.GetIdentLevel(), level + 1);
        // Added while the window's own level is on top, so the channel's fate depends on how the
        // window closes.
        Document.AddIdent(kOilPressure);
        form.ButtonCancel->click();
        EXPECT_EQ(Document.GetIdentLevel(), level);
    }
    EXPECT_FALSE(Document.GetHelper()->IsChannelAvailable(kOilPressure));
    {
        TFormCommsDetail form(nullptr, &Document, &entry, false, kFixedBinary);
        Document.AddIdent(kOilPressure);
        form.ButtonOkClick();
        // The level number falls back after OK just as after Cancel; what differs is that the
        // channel is available afterwards.
        EXPECT_EQ(Document.GetIdentLevel(), level);
    }
    EXPECT_TRUE(Document.GetHelper()->IsChannelAvailable(kOilPressure));
    {
        // Neither OK nor Cancel runs here, so the destructor has to drop the level, or it would
        // stay open after the window is gone.
        TFormCommsDetail form(nullptr, &Document, &entry, false, kFixedBinary);
    }
    EXPECT_EQ(Document.GetIdentLevel(), level) << "a window destroyed unclosed drops its level";
    Document.ResetIdentChanges();
}

} // namespace
