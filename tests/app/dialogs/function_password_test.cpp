#include "app/dialogs/function_password.h"

#include "app/dialogs/enter_send_password.h"
#include "app/dialogs/error_handler.h"
#include "comms/connection_manager.h"
#include "comms/usb_gateway_driver.h"
#include "foundation/crc.h"
#include "platform/exception.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/simlogger/fake_d2xx.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

const QString kMismatch = "The password entered does not match.\n";
const QString kLastTry = "The password entered does not match.\n"
                         "The operation cannot be performed without the correct password.";

FunctionPasswordTable TableWith(int index, const std::string& password)
{
    FunctionPasswordTable table;
    SetFunctionPassword(index, password, table);
    return table;
}

// Types the text into the password dialog and presses OK.
kvrtest::ModalDialogDriver::Action Enter(const QString& text, std::vector<std::string>* prompts = nullptr)
{
    return [text, prompts](QWidget& window) {
        auto* dialog = qobject_cast<TFormEnterSendPassword*>(&window);
        ASSERT_NE(dialog, nullptr) << window.objectName().toStdString();
        if (prompts)
            prompts->push_back(dialog->GetPrompt());
        dialog->findChild<QLineEdit*>("EditPassword")->setText(text);
        dialog->findChild<QPushButton*>("ButtonOk")->click();
    };
}

kvrtest::ModalDialogDriver::Action Cancel()
{
    return [](QWidget& window) {
        window.findChild<QPushButton*>("ButtonCancel")->click();
    };
}

// Records the override writes asked for; can be made to fail.
class RecordingWriter : public IDeviceMemoryWriter {
public:
    struct Write {
        std::vector<std::uint8_t> Bytes;
        int Area;
        int Offset;
    };
    void WriteSwapped(const std::uint8_t* data, int count, int area, int offset) override
    {
        if (Fail)
            throw Exception("Device did not respond");
        Writes.push_back({std::vector<std::uint8_t>(data, data + count), area, offset});
    }
    bool Fail = false;
    std::vector<Write> Writes;
};

// The override code for a function's slot with the given value.
std::string OverrideCode(int index, const char* valueDigits)
{
    char check[3];
    std::snprintf(check, sizeof check, "%02X", FunctionOverrideSlot(index) + kOverrideCodeSlotOffset);
    return std::string(valueDigits) + check;
}

} // namespace

TEST(FunctionPasswordHash, CrcOfTheEightBitTextWithZeroMadeOne)
{
    ASSERT_EQ(CalcCrc32("pwjk50n3", 8), 0u) << "fixture: a password whose CRC is 0";
    struct Case { std::string password; std::uint32_t hash; };
    const Case cases[] = {
        {"", 0u},
        {"secret", 0x5CA2E8E5u},
        {"caf\xE9", 0xABB3B01Bu},
        {"pwjk50n3", 1u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FunctionPasswordHash(c.password), c.hash) << c.password;
}

TEST(FunctionPasswordTable, StorageSetsTheCheckValueAndTheEmptyPasswordClearsIt)
{
    FunctionPasswordTable table;
    EXPECT_FALSE(IsPasswordTableValid(table));
    SetFunctionPassword(kFunctionClearLoggingMemory, "secret", table);
    EXPECT_TRUE(IsPasswordTableValid(table));
    EXPECT_EQ(table.Words[kFunctionClearLoggingMemory + 1], 0x5CA2E8E5u);
    for (int index = 0; index < kFunctionPasswordCount; ++index)
        EXPECT_EQ(IsFunctionPasswordSet(index, table), index == kFunctionClearLoggingMemory) << index;

    SetFunctionPassword(kFunctionClearLoggingMemory, "", table);
    EXPECT_EQ(table.Words[kFunctionClearLoggingMemory + 1], 0u);
    EXPECT_FALSE(IsFunctionPasswordSet(kFunctionClearLoggingMemory, table));
    // No dialog may come up for a cleared password.
    kvrtest::ModalDialogDriver driver;
    EXPECT_TRUE(CheckFunctionPassword(kFunctionClearLoggingMemory, table, 3, nullptr, "", true));
    EXPECT_EQ(driver.Handled(), 0);

    EXPECT_THROW(SetFunctionPassword(7, "x", table), Exception);
    EXPECT_THROW(SetFunctionPassword(-1, "x", table), Exception);
    EXPECT_FALSE(IsFunctionPasswordSet(7, table));
    EXPECT_FALSE(IsFunctionPasswordSet(-1, table));
}

TEST(FunctionPasswordTable, BytesAreLittleEndianWordsOfExactlyTheTableSize)
{
    FunctionPasswordTable table = TableWith(kFunctionSendConfiguration, "secret");
    const auto bytes = table.ToBytes();
    EXPECT_EQ(bytes[4], 0xE5);
    EXPECT_EQ(bytes[5], 0xE8);
    EXPECT_EQ(bytes[6], 0xA2);
    EXPECT_EQ(bytes[7], 0x5C);
    const FunctionPasswordTable back = FunctionPasswordTable::FromBytes(bytes.data(), bytes.size());
    EXPECT_EQ(back.Words, table.Words);
    EXPECT_THROW(FunctionPasswordTable::FromBytes(bytes.data(), 127), Exception);
    EXPECT_THROW(FunctionPasswordTable::FromBytes(bytes.data(), 0), Exception);
}

TEST(CheckFunctionPassword, DeviceThatNeverHadPasswordsProtectsNothing)
{
    // Memory that was never written: no markers, whatever the words hold.
    FunctionPasswordTable table;
    table.Words.fill(0xFFFFFFFFu);
    kvrtest::ModalDialogDriver driver;
    for (int index = 0; index < kFunctionPasswordCount; ++index) {
        EXPECT_FALSE(IsFunctionPasswordSet(index, table));
        EXPECT_TRUE(CheckFunctionPassword(index, table, 3, nullptr, "", true));
    }
    EXPECT_EQ(driver.Handled(), 0);
}

TEST(CheckFunctionPassword, RightPasswordPassesWithoutMessage)
{
    const FunctionPasswordTable table = TableWith(kFunctionSendConfiguration, "secret");
    kvrtest::ModalDialogDriver driver;
    driver.Then([](QWidget& window) {
        auto* dialog = qobject_cast<TFormEnterSendPassword*>(&window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Password required");
        EXPECT_EQ(dialog->findChild<QGroupBox*>("GroupBoxPassword")->title(),
                  "Enter password to Send a Configuration to the KVR");
        auto* edit = dialog->findChild<QLineEdit*>("EditPassword");
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << "the password is never shown";
        edit->setText("secret");
        EXPECT_TRUE(dialog->findChild<QPushButton*>("ButtonOk")->isDefault());
        dialog->grab().save(kvrtest::ArtefactPath("enter_send_password.png"));
        dialog->findChild<QPushButton*>("ButtonOk")->click();
    });
    EXPECT_TRUE(CheckFunctionPassword(kFunctionSendConfiguration, table, 3, nullptr, "", true));
}

TEST(CheckFunctionPassword, ThreeWrongPasswordsEndWithTheLastTryMessage)
{
    const FunctionPasswordTable table = TableWith(kFunctionEngineLog, "secret");
    QWidget main;
    main.setWindowTitle("Engine Log");
    main.show();
    main.activateWindow();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return QApplication::activeWindow() == &main; }));

    kvrtest::ModalDialogDriver driver;
    driver.Then(Enter("one")).Then(Enter("two")).Then(Enter("Secret"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK).Then(IDOK).Then(IDOK);
    EXPECT_FALSE(CheckFunctionPassword(kFunctionEngineLog, table, 3, nullptr, "", true));
    ASSERT_EQ(prompts.Asked().size(), 3u);
    EXPECT_EQ(prompts.Asked()[0].Text, kMismatch);
    EXPECT_EQ(prompts.Asked()[1].Text, kMismatch);
    EXPECT_EQ(prompts.Asked()[2].Text, kLastTry);
    for (const PromptRequest& asked : prompts.Asked()) {
        EXPECT_EQ(asked.Flags, MB_OK | MB_ICONINFORMATION);
        EXPECT_EQ(asked.Caption, "Engine Log");
        EXPECT_FALSE(asked.Text.contains("one") || asked.Text.contains("Secret"));
    }
}

TEST(CheckFunctionPassword, WrongThenRightUsesOneTry)
{
    const FunctionPasswordTable table = TableWith(kFunctionDisplaySettings, "secret");
    kvrtest::ModalDialogDriver driver;
    driver.Then(Enter("wrong")).Then(Enter("secret"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_TRUE(CheckFunctionPassword(kFunctionDisplaySettings, table, 3, nullptr, "", true));
    EXPECT_EQ(prompts.Last().Text, kMismatch);
    EXPECT_EQ(driver.Handled(), 2) << "each try has its own dialog";
}

TEST(CheckFunctionPassword, CancelOnTheFirstTryAnswersFalseWithoutMessage)
{
    const FunctionPasswordTable table = TableWith(kFunctionReadConfiguration, "secret");
    kvrtest::ModalDialogDriver driver;
    driver.Then(Cancel());
    // No prompt is scripted: any message fails the test.
    EXPECT_FALSE(CheckFunctionPassword(kFunctionReadConfiguration, table, 3, nullptr, "", true));
}

TEST(CheckFunctionPassword, PromptIsTheCallersOrTheFunctionsDefault)
{
    const std::string defaults[] = {
        "Enter password to Send a Configuration to the KVR",
        "Enter password to Change Engine Log contents or settings",
        "Enter password to Clear Logging Memory",
        "Enter password to change the Display settings",
        "Enter password to change the Communication settings",
        "Enter password to Read a Configuration from the KVR",
        "Enter password to change the Diagnostic Log contents or settings",
    };
    std::vector<std::string> shown;
    kvrtest::ModalDialogDriver driver;
    for (int index = 0; index < kFunctionPasswordCount; ++index) {
        driver.Then(Enter("pw", &shown));
        EXPECT_TRUE(CheckFunctionPassword(index, TableWith(index, "pw"), 1, nullptr, "", true));
    }
    driver.Then(Enter("pw", &shown));
    EXPECT_TRUE(CheckFunctionPassword(kFunctionCommsSettings, TableWith(kFunctionCommsSettings, "pw"),
                                      1, nullptr, "Enter password to change CAN 1", true));
    ASSERT_EQ(shown.size(), 8u);
    for (int index = 0; index < kFunctionPasswordCount; ++index)
        EXPECT_EQ(shown[index], defaults[index]);
    EXPECT_EQ(shown[7], "Enter password to change CAN 1");
}

TEST(TryPasswordOverrideCode, ReadsTenHexDigitsForTheFunctionsSlot)
{
    const int slot = FunctionOverrideSlot(kFunctionSendConfiguration);
    const std::string code = OverrideCode(kFunctionSendConfiguration, "1234ABCD");
    struct Case { std::string entered; bool accepted; };
    const Case cases[] = {
        {code, true},
        {" 12-34 ab\tcd-" + code.substr(8) + " ", true},
        {"1234ABCD" + OverrideCode(kFunctionEngineLog, ""), false},
        {"1234ABCD" + code.substr(8, 1) + "g", false},
        {"1234ABCG" + code.substr(8), false},
        {code.substr(0, 9), false},
        {code + "0", false},
        {"", false},
    };
    for (const Case& c : cases) {
        RecordingWriter writer;
        EXPECT_EQ(TryPasswordOverrideCode(c.entered, slot, &writer), c.accepted) << c.entered;
        ASSERT_EQ(writer.Writes.size(), c.accepted ? 1u : 0u) << c.entered;
        if (c.accepted) {
            EXPECT_EQ(writer.Writes[0].Bytes, (std::vector<std::uint8_t>{0xCD, 0xAB, 0x34, 0x12}));
            EXPECT_EQ(writer.Writes[0].Area, 8);
            EXPECT_EQ(writer.Writes[0].Offset, 4 * slot);
        }
    }
}

TEST(TryPasswordOverrideCode, FailedWriteAndMissingCommsGiveFalse)
{
    const int slot = FunctionOverrideSlot(kFunctionDiagnosticLog);
    const std::string code = OverrideCode(kFunctionDiagnosticLog, "CAFEF00D");
    RecordingWriter failing;
    failing.Fail = true;
    EXPECT_FALSE(TryPasswordOverrideCode(code, slot, &failing));

    // Without comms of its own the current connection's are made, used and dropped.
    EXPECT_FALSE(TryPasswordOverrideCode(code, slot, nullptr)) << "no connection to make comms for";
    int made = 0;
    struct Owned : RecordingWriter {
        explicit Owned(int& alive) : m_alive(alive) { ++m_alive; }
        ~Owned() override { --m_alive; }
        int& m_alive;
    };
    int alive = 0;
    EXPECT_TRUE(TryPasswordOverrideCode(code, slot, nullptr, [&] {
        ++made;
        return std::unique_ptr<IDeviceMemoryWriter>(std::make_unique<Owned>(alive));
    }));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(alive, 0) << "the comms made for the call are destroyed";
    EXPECT_FALSE(TryPasswordOverrideCode(code, slot, nullptr));
}

TEST(CheckFunctionPassword, OverrideCodePassesOnlyWhereAllowed)
{
    const FunctionPasswordTable table = TableWith(kFunctionClearLoggingMemory, "secret");
    const QString code = QString::fromStdString(OverrideCode(kFunctionClearLoggingMemory, "0BADC0DE"))
                             .insert(4, '-')
                             .insert(9, ' ');
    {
        RecordingWriter writer;
        kvrtest::ModalDialogDriver driver;
        driver.Then(Enter(code));
        EXPECT_TRUE(CheckFunctionPassword(kFunctionClearLoggingMemory, table, 3, &writer, "", true));
        ASSERT_EQ(writer.Writes.size(), 1u);
        EXPECT_EQ(writer.Writes[0].Offset, 4 * FunctionOverrideSlot(kFunctionClearLoggingMemory));
    }
    {
        // The import of logs from USB storage forbids overrides.
        RecordingWriter writer;
        kvrtest::ModalDialogDriver driver;
        driver.Then(Enter(code));
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        EXPECT_FALSE(CheckFunctionPassword(kFunctionClearLoggingMemory, table, 1, &writer, "", false));
        EXPECT_EQ(prompts.Last().Text, kLastTry);
        EXPECT_TRUE(writer.Writes.empty());
    }
    {
        // A code for another function's slot is an ordinary wrong password.
        RecordingWriter writer;
        kvrtest::ModalDialogDriver driver;
        driver.Then(Enter(QString::fromStdString(OverrideCode(kFunctionEngineLog, "0BADC0DE"))));
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        EXPECT_FALSE(CheckFunctionPassword(kFunctionClearLoggingMemory, table, 1, &writer, "", true));
        EXPECT_EQ(prompts.Last().Text, kLastTry);
        EXPECT_TRUE(writer.Writes.empty());
    }
}

TEST(TryPasswordOverrideCode, CodeReachesTheLoggerOverTheCurrentConnection)
{
    simlogger::SimLoggerOptions options;
    options.usbToCan = true;
    simlogger::SimLogger logger(options);
    simlogger::FakeD2xx usb;
    usb.Devices = {{"56536", "KVR Gateway", &logger}};
    CDeviceConnectionMgr connections;
    connections.Add(std::make_unique<CCANDeviceConnectionInfo>(true));
    connections.SetCurrentIndex(0);
    CDeviceConnectionMgr* previous = SetDeviceConnectionMgr(&connections);

    const int slot = FunctionOverrideSlot(kFunctionReadConfiguration);
    EXPECT_TRUE(TryPasswordOverrideCode(OverrideCode(kFunctionReadConfiguration, "1234ABCD"), slot, nullptr));
    const simlogger::Bytes& area = logger.Area(kOverrideSlotArea);
    const auto at = area.begin() + 4 * slot;
    // The logger keeps each 16-bit word high byte first.
    EXPECT_EQ(simlogger::Bytes(at, at + 4), (simlogger::Bytes{0xAB, 0xCD, 0x12, 0x34}));

    SetDeviceConnectionMgr(previous);
    CGatewayDriver_FT_Win32_Persist().UnloadDriverLibrary();
}

TEST(CheckFunctionPassword, QuietModeFailsALockedFunctionWithoutAsking)
{
    const FunctionPasswordTable table = TableWith(kFunctionClearLoggingMemory, "secret");
    ASSERT_TRUE(BeginQuietErrors());
    // No dialog and no prompt are scripted: either one fails the test, and an
    // unanswered dialog would hang the unattended run.
    kvrtest::ModalDialogDriver driver;
    const bool passed = CheckFunctionPassword(kFunctionClearLoggingMemory, table, 3, nullptr, "", true);
    const QStringList collected = GetQuietMessages();
    const bool unlocked = CheckFunctionPassword(kFunctionEngineLog, table, 3, nullptr, "", true);
    EndQuietErrors();
    EXPECT_FALSE(passed);
    EXPECT_EQ(driver.Handled(), 0);
    ASSERT_EQ(collected.size(), 1);
    EXPECT_EQ(collected.first(), QString::fromStdString(DefaultFunctionPasswordPrompt(kFunctionClearLoggingMemory)) +
                                     " The operation cannot be performed without the correct password.");
    EXPECT_TRUE(unlocked) << "a function without a password needs no answer";
}
