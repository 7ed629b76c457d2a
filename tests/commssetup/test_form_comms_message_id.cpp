/*
 * Exercises the small editor for one compound message identifier: offset, identifier and mask.
 * TFormCommsMessageID loads its three fields from a COMMS_MESSAGE_ID and writes them back when OK
 * accepts them. The same field rules are applied on two paths, by OK and when the focus leaves a
 * field, and both report through message boxes that the tests answer from a script.
 */
#include "commssetup/windows/form_comms_message_id.h"

#include "commssetup/comms_setup_record.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Three 16-bit values fill bytes 0 to 5. The rest get distinct marks, 0xA6 for byte 6, 0xA7 for
// byte 7 and so on, so that a stray write there makes a record comparison fail.
COMMS_MESSAGE_ID Identifier(std::uint16_t offset, std::uint16_t id, std::uint16_t mask)
{
    COMMS_MESSAGE_ID record;
    record.SetOffset(offset);
    record.SetIdentifier(id);
    record.SetIdentifierMask(mask);
    // Reserved bytes, which the editor never touches.
    for (std::size_t i = 6; i < COMMS_MESSAGE_ID::kBytes; ++i)
        record.Bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    return record;
}

TEST(FormCommsMessageID, AnUndefinedIdentifierOpensWithAFullMaskAndOkDefinesIt)
{
    COMMS_MESSAGE_ID record;
    TFormCommsMessageID form(nullptr, &record);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Compound Message Identifier"));
    EXPECT_EQ(form.EditOffset->text(), QStringLiteral("0"));
    EXPECT_EQ(form.EditID->text(), QStringLiteral("0000"));
    EXPECT_EQ(form.EditIDMask->text(), QStringLiteral("FFFF"));
    form.resize(300, 160);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("comms-message-id.png"))));
    // Accepting the proposed values unchanged is enough to turn an undefined record into a defined
    // one.
    form.ButtonOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(record.IsDefined());
    EXPECT_EQ(record.GetIdentifierMask(), 0xFFFF);
}

TEST(FormCommsMessageID, OkStoresTheThreeValuesAndLeavesTheReservedBytes)
{
    COMMS_MESSAGE_ID record = Identifier(12, 0x0ABC, 0x0FF0);
    const COMMS_MESSAGE_ID before = record;
    TFormCommsMessageID form(nullptr, &record);
    EXPECT_EQ(form.EditOffset->text(), QStringLiteral("12"));
    EXPECT_EQ(form.EditID->text(), QStringLiteral("0ABC"));
    EXPECT_EQ(form.EditIDMask->text(), QStringLiteral("0FF0"));
    form.EditOffset->setText(QStringLiteral("65535"));
    // Lower case and fewer than four digits are accepted: 7e is stored as 0x7E.
    form.EditID->setText(QStringLiteral("7e"));
    form.EditIDMask->setText(QStringLiteral("ff"));
    form.ButtonOkClick();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    // Built from the earlier copy and not from scratch, so the expected record includes the marked
    // reserved bytes.
    COMMS_MESSAGE_ID expected = before;
    expected.SetOffset(65535);
    expected.SetIdentifier(0x7E);
    expected.SetIdentifierMask(0xFF);
    EXPECT_EQ(record, expected);
}

TEST(FormCommsMessageID, OutOfRangeFieldsAreRefusedInOrderAndCancelKeepsTheRecord)
{
    struct Case {
        const char* Offset;
        const char* Id;
        const char* Mask;
        const char* Message;
    };
    // A row breaks one field and leaves the other two valid, so the message shows which check
    // fired. 65536 and 10000 are one past their limits. Zero is fine as an identifier but not as a
    // mask, whose lowest value is 1.
    const Case cases[] = {
        {"65536", "0000", "FFFF",
         "'65536' is not a valid entry for offset.\nPlease enter a whole number between 0 and 65535."},
        {"0", "10000", "FFFF", "'10000' is not a valid entry for id.\nPlease enter a hexadecimal value between 0000 and FFFF"},
        {"0", "0001", "0", "'0' is not a valid entry for id mask.\nPlease enter a hexadecimal value between 0001 and FFFF"},
        {"0", "0001", "XY", "'XY' is not a valid entry for id mask.\nPlease enter a hexadecimal value between 0001 and FFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        COMMS_MESSAGE_ID record = Identifier(1, 2, 3);
        const COMMS_MESSAGE_ID before = record;
        TFormCommsMessageID form(nullptr, &record);
        form.EditOffset->setText(QString::fromLatin1(c.Offset));
        form.EditID->setText(QString::fromLatin1(c.Id));
        form.EditIDMask->setText(QString::fromLatin1(c.Mask));
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        form.ButtonOkClick();
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_EQ(prompts.Last().Text, QString::fromLatin1(c.Message));
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Compound Message Identifier"));
        form.ButtonCancel->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(record, before);
    }
}

TEST(FormCommsMessageID, LeavingAFieldChecksItUnlessTheFocusGoesToCancel)
{
    COMMS_MESSAGE_ID record;
    TFormCommsMessageID form(nullptr, &record);
    form.show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form.isActiveWindow(); }));
    form.EditID->setFocus();
    form.EditID->setText(QStringLiteral("12345"));
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        form.EditOffset->setFocus();
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_TRUE(prompts.Last().Text.startsWith(QStringLiteral("'12345' is not a valid entry for id.")));
    }
    // The refused 12345 is still in the field, so the next focus change again leaves a bad value
    // behind.
    form.EditID->setFocus();
    {
        kvrtest::ScriptedPrompts none;
        // Moving to Cancel must skip the check, or a user with a bad value would face a message on
        // the way out. With no answer queued, no question is expected.
        form.ButtonCancel->setFocus();
        EXPECT_TRUE(none.Asked().empty());
    }
    form.hide();
}

} // namespace
