#include "online/windows/form_set_password.h"

#include "app/dialogs/enter_send_password.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "comms/gateway_comms_protocol.h"
#include "foundation/prompt.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/online/sim_device_access.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A password whose CRC-32 is 0.
const char* const kZeroCrcPassword = "pwjk50n3";

struct Asked {
    std::string Prompt;
    QString Caption;
};

// Types the text into the password dialog and presses OK.
kvrtest::ModalDialogDriver::Action Enter(const char* text, std::vector<Asked>* asked = nullptr)
{
    return [text, asked](QWidget& window) {
        auto* dialog = qobject_cast<TFormEnterSendPassword*>(&window);
        ASSERT_NE(dialog, nullptr) << window.objectName().toStdString();
        if (asked)
            asked->push_back({dialog->GetPrompt(), dialog->windowTitle()});
        dialog->findChild<QLineEdit*>("EditPassword")->setText(QString::fromLatin1(text));
        dialog->findChild<QPushButton*>("ButtonOk")->click();
    };
}

kvrtest::ModalDialogDriver::Action Cancel()
{
    return [](QWidget& window) { window.findChild<QPushButton*>("ButtonCancel")->click(); };
}

class SetPasswordWindow : public ::testing::Test {
protected:
    // The table as the logger keeps it: every 16-bit word high byte first.
    void PutTable(const FunctionPasswordTable& table)
    {
        const auto bytes = table.ToBytes();
        simlogger::Bytes& area = logger.Area(kFunctionPasswordTableArea);
        for (std::size_t i = 0; i < bytes.size(); i += 2) {
            area[i] = bytes[i + 1];
            area[i + 1] = bytes[i];
        }
    }
    FunctionPasswordTable TableInLogger()
    {
        const simlogger::Bytes& area = logger.Area(kFunctionPasswordTableArea);
        std::uint8_t bytes[kFunctionPasswordTableBytes];
        for (std::size_t i = 0; i < kFunctionPasswordTableBytes; i += 2) {
            bytes[i] = area[i + 1];
            bytes[i + 1] = area[i];
        }
        return FunctionPasswordTable::FromBytes(bytes, kFunctionPasswordTableBytes);
    }
    static FunctionPasswordTable ValidTable()
    {
        FunctionPasswordTable table;
        table.Words[0] = kFunctionPasswordMarkerFirst;
        table.Words[31] = kFunctionPasswordMarkerLast;
        return table;
    }
    int TableWrites() const
    {
        int writes = 0;
        for (const simlogger::RequestRecord& request : logger.Requests())
            writes += request.area == kFunctionPasswordTableArea && request.command == gc_WRITE ? 1 : 0;
        return writes;
    }
    int TableReads() const
    {
        int reads = 0;
        for (const simlogger::RequestRecord& request : logger.Requests())
            reads += request.area == kFunctionPasswordTableArea && request.command == gc_READ ? 1 : 0;
        return reads;
    }

    std::unique_ptr<TFormSetPassword> Open()
    {
        auto window = std::make_unique<TFormSetPassword>(nullptr);
        onlinetest::UseSimLogger(window->DeviceAccess(), logger);
        window->show();
        EXPECT_TRUE(kvrtest::WaitFor([&] { return TableReads() > 0 || !window->isVisible(); }));
        return window;
    }
    static int ImageOf(TFormSetPassword& window, int row)
    {
        return ListViewItemAt(window.ListView1, row)->data(0, TListView::ImageIndexRole).toInt();
    }
    static int RowOf(TFormSetPassword& window, int function)
    {
        for (int row = 0; row < TFormSetPassword::kRowCount; ++row) {
            if (window.FunctionOfRow(row) == function)
                return row;
        }
        return -1;
    }
    // Selects the function's row and presses Set.
    static void Set(TFormSetPassword& window, int function)
    {
        ListViewSelectIndex(window.ListView1, RowOf(window, function));
        window.ButtonSet->click();
    }

    simlogger::SimLogger logger;
};

TEST_F(SetPasswordWindow, SixRowsShowWhichFunctionsHaveAPassword)
{
    FunctionPasswordTable table = ValidTable();
    SetFunctionPassword(kFunctionEngineLog, "engine", table);
    SetFunctionPassword(kFunctionDiagnosticLog, "diag", table);
    PutTable(table);
    auto window = Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Set Password"));
    ASSERT_EQ(ListViewItemCount(window->ListView1), 6);
    const int functions[] = {0, 5, 1, 2, 3, 4};
    const char* captions[] = {"Send a Configuration to the KVR", "Read a Configuration from the KVR",
                              "Change the Engine Log contents or settings", "Clear the Logging Memory",
                              "Change the Display settings", "Change the Communication settings"};
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(window->FunctionOfRow(row), functions[row]) << row;
        EXPECT_EQ(ListViewCellText(window->ListView1, row, 0), QString::fromLatin1(captions[row]));
        EXPECT_EQ(ImageOf(*window, row),
                  row == 2 ? TFormSetPassword::ImagePasswordSet : TFormSetPassword::ImageNoPassword)
            << row;
    }
    EXPECT_EQ(TableWrites(), 0);
    window->grab().save(kvrtest::ArtefactPath("form_set_password.png"));
}

TEST_F(SetPasswordWindow, AFunctionWithoutAPasswordAsksOnlyForTheNewOne)
{
    FunctionPasswordTable table = ValidTable();
    SetFunctionPassword(kFunctionEngineLog, "engine", table);
    for (int word = 8; word <= 30; ++word)
        table.Words[static_cast<std::size_t>(word)] = 0x01010101u * static_cast<std::uint32_t>(word);
    PutTable(table);
    auto window = Open();
    std::vector<Asked> asked;
    kvrtest::ModalDialogDriver driver;
    driver.Then(Enter("secret", &asked)).Then(Enter("secret", &asked));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Set(*window, kFunctionDisplaySettings);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Prompt, "Enter New Password");
    EXPECT_EQ(asked[1].Prompt, "Enter New Password Again");
    EXPECT_EQ(asked[0].Caption, QStringLiteral("Set Password"));
    EXPECT_EQ(asked[1].Caption, QStringLiteral("Set Password"));
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The new password has been set."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Set Password"));
    EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONINFORMATION);

    const FunctionPasswordTable written = TableInLogger();
    EXPECT_EQ(written.Words[kFunctionDisplaySettings + 1], FunctionPasswordHash("secret"));
    EXPECT_EQ(written.Words[kFunctionEngineLog + 1], FunctionPasswordHash("engine"));
    // The words the window does not use come back as they were.
    for (std::size_t word = 8; word <= 30; ++word)
        EXPECT_EQ(written.Words[word], table.Words[word]) << word;
    EXPECT_EQ(ImageOf(*window, RowOf(*window, kFunctionDisplaySettings)), TFormSetPassword::ImagePasswordSet);
}

TEST_F(SetPasswordWindow, AnEmptyPasswordTwiceClearsThePassword)
{
    FunctionPasswordTable table = ValidTable();
    SetFunctionPassword(kFunctionCommsSettings, "comms", table);
    PutTable(table);
    auto window = Open();
    const int row = RowOf(*window, kFunctionCommsSettings);
    ASSERT_EQ(ImageOf(*window, row), TFormSetPassword::ImagePasswordSet);
    std::vector<Asked> asked;
    kvrtest::ModalDialogDriver driver;
    driver.Then(Enter("comms", &asked)).Then(Enter("", &asked)).Then(Enter("", &asked));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Set(*window, kFunctionCommsSettings);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].Prompt, "Enter Old Password");
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The password has been cleared."));
    EXPECT_EQ(TableInLogger().Words[kFunctionCommsSettings + 1], 0u);
    EXPECT_EQ(ImageOf(*window, row), TFormSetPassword::ImageNoPassword);
}

TEST_F(SetPasswordWindow, ATableWithWrongMarkersIsWrittenAfresh)
{
    // The logger's area holds bytes that are no table.
    auto window = Open();
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(ImageOf(*window, row), TFormSetPassword::ImageNoPassword);
    kvrtest::ModalDialogDriver driver;
    driver.Then(Enter("clear")).Then(Enter("clear"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Set(*window, kFunctionClearLoggingMemory);
    const FunctionPasswordTable written = TableInLogger();
    EXPECT_EQ(written.Words[0], kFunctionPasswordMarkerFirst);
    EXPECT_EQ(written.Words[31], kFunctionPasswordMarkerLast);
    for (std::size_t word = 1; word <= 30; ++word)
        EXPECT_EQ(written.Words[word], word == kFunctionClearLoggingMemory + 1 ? FunctionPasswordHash("clear") : 0u)
            << word;
}

TEST_F(SetPasswordWindow, CancelAtEitherQuestionWritesNothing)
{
    PutTable(ValidTable());
    auto window = Open();
    for (int cancelled = 0; cancelled < 2; ++cancelled) {
        kvrtest::ModalDialogDriver driver;
        if (cancelled == 1)
            driver.Then(Enter("one"));
        driver.Then(Cancel());
        Set(*window, kFunctionSendConfiguration);
    }
    EXPECT_EQ(TableWrites(), 0);
}

TEST_F(SetPasswordWindow, DifferentEntriesSetNothing)
{
    PutTable(ValidTable());
    auto window = Open();
    kvrtest::ModalDialogDriver driver;
    driver.Then(Enter("one")).Then(Enter("One"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Set(*window, kFunctionReadConfiguration);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The passwords do not match.\nThe new password has NOT been set."));
    EXPECT_EQ(TableWrites(), 0);
}

TEST_F(SetPasswordWindow, APasswordWhoseCrcIsZeroIsStoredAsOneAndStillAccepted)
{
    PutTable(ValidTable());
    auto window = Open();
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then(Enter(kZeroCrcPassword)).Then(Enter(kZeroCrcPassword));
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        Set(*window, kFunctionEngineLog);
    }
    const FunctionPasswordTable written = TableInLogger();
    EXPECT_EQ(written.Words[kFunctionEngineLog + 1], 1u);
    EXPECT_EQ(ImageOf(*window, RowOf(*window, kFunctionEngineLog)), TFormSetPassword::ImagePasswordSet);

    kvrtest::ModalDialogDriver driver;
    driver.Then(Enter(kZeroCrcPassword));
    EXPECT_TRUE(CheckFunctionPassword(kFunctionEngineLog, written, 1, nullptr, "", false));
}

TEST_F(SetPasswordWindow, ADoubleClickActsAsSetWhichNeedsASelectedRow)
{
    PutTable(ValidTable());
    auto window = Open();
    EXPECT_FALSE(window->ButtonSet->isEnabled());
    const int row = RowOf(*window, kFunctionDisplaySettings);
    ListViewSelectIndex(window->ListView1, row);
    EXPECT_TRUE(window->ButtonSet->isEnabled());
    kvrtest::ModalDialogDriver driver;
    driver.Then(Enter("dbl")).Then(Enter("dbl"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    QTreeWidgetItem* item = ListViewItemAt(window->ListView1, row);
    emit window->ListView1->itemDoubleClicked(item, 0);
    EXPECT_EQ(TableInLogger().Words[kFunctionDisplaySettings + 1], FunctionPasswordHash("dbl"));
}

TEST_F(SetPasswordWindow, AReadGivenUpClosesTheWindow)
{
    logger.SetSilent(true);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    auto window = std::make_unique<TFormSetPassword>(nullptr);
    onlinetest::UseSimLogger(window->DeviceAccess(), logger);
    window->show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !window->isVisible(); }));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Set Password"));
}

TEST_F(SetPasswordWindow, ADisabledLoggerStillTakesItsPasswords)
{
    PutTable(ValidTable());
    logger.ScriptHalt(7);
    auto window = Open();
    kvrtest::ModalDialogDriver driver;
    driver.Then(Enter("halted")).Then(Enter("halted"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Set(*window, kFunctionSendConfiguration);
    EXPECT_EQ(TableInLogger().Words[kFunctionSendConfiguration + 1], FunctionPasswordHash("halted"));
}

} // namespace
