/*
 * Tests the Options window from its controls down to the registry. Each test prepares the shared
 * option records and the fake services, opens the window with Show, works the controls and then
 * looks at the records, the stored values and the questions asked. The order matters, because the
 * window takes its contents from the records when it is opened and writes them back on OK. A
 * change of the locale file is handled apart from the records: it is stored through the channel
 * services and leads to a question about closing the program. A second fixture swaps the fake
 * channel services for the real ones and follows the setting into the dictionary.
 */
#include "app/shell/options_window.h"

#include "app/channels/channel_services.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/folder_browser.h"
#include "app/help/html_help.h"
#include "app/shell/option_records.h"
#include "channels/dictionary/channel_list_filers.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/dictionary/vendor_settings.h"
#include "details/detail_confirm_options.h"
#include "foundation/named_directories.h"
#include "platform/paths.h"
#include "tests/channels/channel_test_support.h"
#include "foundation/registry_keys.h"
#include "platform/ansi_text.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace {

// The channels subsystem's locale file setting, kept in memory.
class FakeChannelServices : public IChannelServices {
public:
    // Puts itself in place of the current services and keeps the old ones for the destructor, so
    // tests do not affect one another.
    FakeChannelServices() : m_previous(SetChannelServices(this)) {}
    ~FakeChannelServices() override { SetChannelServices(m_previous); }

    std::string GetLocaleChannelFileName() override { return localeFileName; }
    // Records the name without changing localeFileName. A window opened afterwards in the same
    // test therefore still gets the name that the test set.
    void SetLocaleChannelFileName(const std::string& name) override { stored.push_back(name); }
    // An empty selectAnswer plays a user who cancels. The chooser has to be given an owner window,
    // which is checked on each call.
    std::string SelectLocaleChannelFile(QWidget* owner) override
    {
        EXPECT_NE(owner, nullptr);
        ++selections;
        return selectAnswer;
    }
    std::unique_ptr<IChannelSummaryFrame> CreateChannelSummaryFrame(QWidget*) override
    {
        ADD_FAILURE() << "the options window shows no channel summary";
        return nullptr;
    }

    std::string localeFileName = "<<none>>";
    std::string selectAnswer;
    std::vector<std::string> stored;
    int selections = 0;

private:
    IChannelServices* m_previous;
};

// Answers the folder chooser without showing it. An empty answer means that the user cancelled.
class FakeFolderBrowser : public IFolderBrowserSeam {
public:
    FakeFolderBrowser() : m_previous(SetFolderBrowserSeam(this)) {}
    ~FakeFolderBrowser() override { SetFolderBrowserSeam(m_previous); }

    bool BrowseForFolder(QWidget*, const QString& title, const QString& startFolder, QString& folder) override
    {
        // Recorded before the answer is looked at, so cancelled calls are listed as well.
        titles << title;
        starts << startFolder;
        if (answer.isEmpty())
            return false;
        // The output is written only when a folder was chosen. On cancel it stays untouched and
        // the return value is false.
        folder = answer;
        return true;
    }

    QString answer;
    QStringList titles;
    QStringList starts;

private:
    IFolderBrowserSeam* m_previous;
};

// Gives nullopt when the value does not exist, which keeps "never written" apart from a stored 0.
// The Cancel test depends on that difference.
std::optional<int> ReadAppInteger(const char* name)
{
    TRegistry reg;
    OpenAppUserKey(reg);
    if (!reg.ValueExists(name))
        return std::nullopt;
    return reg.ReadInteger(name);
}

// Here too an absent value differs from an empty one: OK with the default folder stores an empty
// string, while Cancel stores nothing.
std::optional<QString> ReadAppString(const char* name)
{
    TRegistry reg;
    OpenAppUserKey(reg);
    if (!reg.ValueExists(name))
        return std::nullopt;
    return reg.ReadString(name);
}

// Fresh hives and option records set to their defaults, a shown window and
// the fakes of the services it uses.
class OptionsWindowTest : public ::testing::Test {
protected:
    // The hives are in place before SetUp runs. That matters because the first use of an
    // Instance() reads the registry.
    OptionsWindowTest()
        : m_scope({m_dir.filePath("user.db"), m_dir.filePath("machine.db")})
    {
    }

    // The instances live as long as the process, so values left by an earlier test are overwritten
    // with defaults here. For telemetry just the chosen path is cleared, which keeps the default
    // folder found when the record was loaded.
    void SetUp() override
    {
        DetailConfirmOptions::Instance() = DetailConfirmOptions();
        ChannelFileOptions::Instance() = ChannelFileOptions();
        LoggingRetrieveOptions::Instance() = LoggingRetrieveOptions();
        NotificationOptions::Instance() = NotificationOptions();
        TelemetryOptions::Instance().MetadataPath.clear();
    }

    // Replaces the window of an earlier call, so a reference from that call must not be used any
    // more. The records and the fakes have to be set before calling this, since the window reads
    // them as it opens.
    TFormOptions& Show()
    {
        window = std::make_unique<TFormOptions>(nullptr);
        window->show();
        EXPECT_TRUE(kvrtest::WaitFor([&] { return window->isVisible(); }));
        return *window;
    }

    static QString Title() { return QGuiApplication::applicationDisplayName(); }

    QTemporaryDir m_dir;
    CScopedRegistryHives m_scope;
    FakeChannelServices channels;
    FakeFolderBrowser browser;
    // Declared last and so destroyed first, while the fakes and the hives it may still use are in
    // place.
    std::unique_ptr<TFormOptions> window;
};

TEST_F(OptionsWindowTest, ComponentsCarryTheirNamesCaptionsAndLayout)
{
    TFormOptions& w = Show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(w.HelpContext, 1114);

    const struct {
        const char* name;
        QString caption;
    } checks[] = {
        {"CheckBoxOnStartApp", QStringLiteral("&When starting ") + Title()},
        {"CheckBoxOnSendCfg", "&Before sending a configuration file"},
        {"CheckBoxBeforeLoggingRetrieve", "Be&fore retrieving logged data"},
        {"CheckBoxOnLoggingRetrieve", "&After retrieving logged data"},
        {"CheckBoxOnGetConfig", "After &getting a configuration file"},
        {"CheckBoxClearEngineLog", "Clear &Engine Log after download"},
        {"CheckBoxClearTelltales", "Clear &Tell-tales after download"},
        {"CheckBoxUseLocale", "Use Channel &Locale file :"},
        {"CheckBoxUserWrite", "Store User Channels in the User Channel file"},
        {"CheckBoxWarnSurplusDevices",
         "Warn when devices that are not part of the loaded configuration are found on the CAN bus"},
        {"CheckBoxWarnTooMuchLogging", "Warn when total logging exceeds the recommended maximum"},
    };
    // findChild asks for both type and object name, so each pass checks the kind of control and
    // its name before comparing the caption.
    for (const auto& c : checks) {
        SCOPED_TRACE(c.name);
        auto* box = w.findChild<TStdCheckBox*>(QString::fromLatin1(c.name));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), c.caption);
    }
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {{"ButtonOK", "OK"},
                   {"ButtonCancel", "Cancel"},
                   {"ButtonHelp", "&Help"},
                   {"ButtonSelectChannelFile", "&Select..."},
                   {"ButtonBrowseMetadataPath", "&Browse..."}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        auto* button = w.findChild<TStdButton*>(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromLatin1(b.caption));
    }
    // The default button is the one that Enter presses in a dialog.
    EXPECT_TRUE(w.ButtonOK->isDefault());
    for (const char* name : {"EditChannelFile", "EditMetadataPath"})
        EXPECT_NE(w.findChild<TStdEdit*>(QString::fromLatin1(name)), nullptr) << name;
    // The name cannot be typed, so a new one has to come from the chooser.
    EXPECT_TRUE(w.EditChannelFile->isReadOnly());

    const struct {
        const char* name;
        const char* caption;
    } tabs[] = {{"TabSheetDetailsConfirm", "Details Confirmation"},
                {"TabSheetLogClearing", "Log Clearing"},
                {"TabSheet1", "Channels"},
                {"TabSheetTelemetry2", "Telemetry"},
                {"TabSheetNotifications", "Notifications"}};
    // Must hold before the loop, which indexes tabs with the page number. The order of the table
    // is the order of the pages.
    ASSERT_EQ(w.PageControl1->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w.PageControl1->widget(i)->objectName(), QString::fromLatin1(tabs[i].name));
        EXPECT_EQ(w.PageControl1->tabText(i), QString::fromLatin1(tabs[i].caption));
    }

    // The read option is not offered; the group ends 12 pixels below the write option's second line.
    ASSERT_NE(w.findChild<QGroupBox*>(QStringLiteral("GroupBoxUserOptions")), nullptr);
    EXPECT_FALSE(w.CheckBoxUserRead->isVisibleTo(&w));
    EXPECT_FALSE(w.LabelUserRead1->isVisibleTo(&w));
    EXPECT_FALSE(w.LabelUserRead2->isVisibleTo(&w));
    EXPECT_EQ(w.LabelUserWrite1->text(),
              QStringLiteral("Whenever the Configuration is saved to disk the User Channel file will be updated with the"));
    EXPECT_EQ(w.LabelUserWrite2->text(), QStringLiteral("User Channels from the Configuration."));
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the extra 1. A label at y 60 with height 17 has bottom() 76, so the group must be 76 + 1 +
    // 12 = 89 pixels high.
    EXPECT_EQ(w.GroupBoxUserOptions->height(), w.LabelUserWrite2->geometry().bottom() + 1 + 12);

    const QList<QAbstractButton*> items = w.RadioGroupClearLoggedDataItems->buttons();
    ASSERT_EQ(items.size(), 3);
    const char* itemCaptions[] = {"&Always clear after each download", "A&sk after each download", "&Never clear"};
    for (int i = 0; i < 3; ++i) {
        // Looks the button up by its id, so this also checks that ids 0, 1 and 2 follow the order
        // of the captions.
        QAbstractButton* item = w.RadioGroupClearLoggedDataItems->button(i);
        ASSERT_NE(qobject_cast<TStdRadioButton*>(item), nullptr);
        EXPECT_EQ(item->parentWidget(), w.RadioGroupClearLoggedData);
        EXPECT_EQ(item->text(), QString::fromLatin1(itemCaptions[i]));
        // The buttons are 24 pixels apart, at y 23, 47 and 71. The width is compared with itself,
        // so it is left free to follow the caption.
        EXPECT_EQ(item->geometry(), QRect(12, 23 + 24 * i, item->width(), 17));
    }
    EXPECT_EQ(w.RadioGroupClearLoggedData->title(), QStringLiteral("Main Logging"));
}

TEST_F(OptionsWindowTest, ShowingFillsTheControlsFromTheOptions)
{
    DetailConfirmOptions& details = DetailConfirmOptions::Instance();
    // The values are mixed on purpose: a window that filled its boxes all alike, or swapped two
    // that differ, would fail below.
    details = {false, true, true, false, true};
    LoggingRetrieveOptions::Instance() = {true, false, LoggingRetrieveOptions::ClearNever};
    ChannelFileOptions::Instance().WriteUserChannels = false;
    NotificationOptions::Instance() = {false, true};
    TelemetryOptions::Instance().MetadataPath = "/data/telemetry";
    channels.localeFileName = "/data/channels/french.chz";

    TFormOptions& w = Show();
    EXPECT_FALSE(w.CheckBoxOnStartApp->isChecked());
    EXPECT_TRUE(w.CheckBoxOnSendCfg->isChecked());
    EXPECT_TRUE(w.CheckBoxBeforeLoggingRetrieve->isChecked());
    EXPECT_FALSE(w.CheckBoxOnLoggingRetrieve->isChecked());
    EXPECT_TRUE(w.CheckBoxOnGetConfig->isChecked());
    EXPECT_TRUE(w.CheckBoxClearEngineLog->isChecked());
    EXPECT_FALSE(w.CheckBoxClearTelltales->isChecked());
    // The index is the row of the radio button, and row 2 is "Never clear".
    EXPECT_EQ(w.ClearLoggedDataIndex(), 2);
    EXPECT_FALSE(w.CheckBoxUserWrite->isChecked());
    EXPECT_FALSE(w.CheckBoxWarnSurplusDevices->isChecked());
    EXPECT_TRUE(w.CheckBoxWarnTooMuchLogging->isChecked());
    EXPECT_EQ(w.EditMetadataPath->text(), QStringLiteral("/data/telemetry"));

    EXPECT_TRUE(w.CheckBoxUseLocale->isChecked());
    EXPECT_EQ(w.EditChannelFile->text(), QStringLiteral("/data/channels/french.chz"));
    EXPECT_TRUE(w.EditChannelFile->isEnabled());
    EXPECT_TRUE(w.ButtonSelectChannelFile->isEnabled());
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheetDetailsConfirm);
    EXPECT_FALSE(w.CloseRequested());
}

TEST_F(OptionsWindowTest, NoLocaleFileShowsEmptyAndDisablesTheFileControls)
{
    // Both spellings of no file must look the same: the box unchecked, "[Empty]" in the field and
    // the file controls disabled.
    for (const char* none : {"<<none>>", ""}) {
        SCOPED_TRACE(none);
        channels.localeFileName = none;
        TFormOptions& w = Show();
        EXPECT_FALSE(w.CheckBoxUseLocale->isChecked());
        EXPECT_EQ(w.EditChannelFile->text(), QStringLiteral("[Empty]"));
        EXPECT_FALSE(w.EditChannelFile->isEnabled());
        // The colour does not come from the disabled state alone: the field takes the button face
        // colour here and must return to the window colour once it is enabled.
        EXPECT_EQ(w.EditChannelFile->Color(), SystemButtonFaceColour());
        EXPECT_FALSE(w.ButtonSelectChannelFile->isEnabled());

        // Checking it offers the file controls again; the name stays empty until one is chosen.
        w.CheckBoxUseLocale->click();
        EXPECT_TRUE(w.EditChannelFile->isEnabled());
        EXPECT_EQ(w.EditChannelFile->Color(), SystemWindowColour());
        EXPECT_TRUE(w.ButtonSelectChannelFile->isEnabled());
        EXPECT_EQ(w.EditChannelFile->text(), QStringLiteral("[Empty]"));
    }
    // The default metadata folder is shown when none was chosen.
    EXPECT_EQ(window->EditMetadataPath->text(), AnsiToUnicode(TelemetryOptions::Instance().DefaultMetadataPath));
}

TEST_F(OptionsWindowTest, UncheckingTheLocaleFileStoresNoneAndOffersToClose)
{
    channels.localeFileName = "/data/channels/french.chz";
    // Both answers must store the change and accept the dialog. They differ in CloseRequested(),
    // which the caller can use to decide whether to close the program.
    for (int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer);
        // The fake collects names over both passes, so the list is emptied to see what this pass
        // stores.
        channels.stored.clear();
        TFormOptions& w = Show();
        w.CheckBoxUseLocale->click();
        EXPECT_EQ(w.EditChannelFile->text(), QStringLiteral("[Empty]"));
        EXPECT_FALSE(w.EditChannelFile->isEnabled());
        EXPECT_FALSE(w.ButtonSelectChannelFile->isEnabled());

        kvrtest::ScriptedPrompts prompts;
        // The answer has to be queued before the click, because the question comes up while OK is
        // being handled.
        prompts.Then(answer);
        w.ButtonOK->click();
        EXPECT_EQ(channels.stored, std::vector<std::string>{"<<none>>"});
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Options"));
        EXPECT_EQ(prompts.Last().Text,
                  QStringLiteral("You must close and restart ") + Title()
                      + QStringLiteral(" for the Locale File name change to take effect.\n\nDo you want to close ")
                      + Title() + QStringLiteral(" now ?"));
        EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING);
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(w.CloseRequested(), answer == IDYES);
    }
}

TEST_F(OptionsWindowTest, ChosenLocaleFileIsStoredOnOk)
{
    TFormOptions& w = Show();
    w.CheckBoxUseLocale->click();

    // A cancelled chooser changes nothing.
    channels.selectAnswer.clear();
    w.ButtonSelectChannelFile->click();
    EXPECT_EQ(w.EditChannelFile->text(), QStringLiteral("[Empty]"));

    // Double-clicking the field also opens the chooser.
    channels.selectAnswer = "/data/channels/german.chz";
    const QPoint middle = w.EditChannelFile->rect().center();
    // Built by hand and sent straight to the field, aimed at its middle. sendEvent returns after
    // the event has been handled, so the results can be checked on the next line.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, middle, w.EditChannelFile->mapToGlobal(middle),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.EditChannelFile, &doubleClick);
    // One from the button, which was cancelled, and one from the double click.
    EXPECT_EQ(channels.selections, 2);
    EXPECT_EQ(w.EditChannelFile->text(), QStringLiteral("/data/channels/german.chz"));

    kvrtest::ScriptedPrompts prompts;
    // The new name is stored before or after this question alike; answering No only means that the
    // program is not asked to close.
    prompts.Then(IDNO);
    w.ButtonOK->click();
    EXPECT_EQ(channels.stored, std::vector<std::string>{"/data/channels/german.chz"});
    EXPECT_FALSE(w.CloseRequested());
}

TEST_F(OptionsWindowTest, CancelAfterChoosingALocaleFileStoresAndAsksNothing)
{
    channels.localeFileName = "/data/channels/french.chz";
    TFormOptions& w = Show();
    channels.selectAnswer = "/data/channels/german.chz";
    w.ButtonSelectChannelFile->click();
    // Touches a control on several tabs, so the checks below show that Cancel drops the pending
    // changes as a whole and not just the locale file.
    w.CheckBoxOnStartApp->click();
    w.CheckBoxClearEngineLog->click();
    w.EditMetadataPath->setText(QStringLiteral("/somewhere/else"));

    kvrtest::ScriptedPrompts prompts; // nothing may be asked
    w.ButtonCancel->click();
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_TRUE(channels.stored.empty());
    // The hives are new for each test, so a missing value proves that nothing was written, not
    // merely that an old value was kept.
    for (const char* value : {"DetailsConfirmOptions", "LoggingRetrieveOptions", "ChannelFileOptions",
                              "NotificationOptions"})
        EXPECT_FALSE(ReadAppInteger(value).has_value()) << value;
    EXPECT_FALSE(ReadAppString("TelemetryMetadataPath").has_value());
    // The records in memory must still hold their defaults too, so the window may not change them
    // while the user is clicking.
    EXPECT_TRUE(DetailConfirmOptions::Instance().OnStartApp);
    EXPECT_FALSE(LoggingRetrieveOptions::Instance().ClearEngineLog);
}

TEST_F(OptionsWindowTest, OkStoresEveryRecordWithoutAskingWhenTheLocaleFileIsUnchanged)
{
    // Set to true so that the check further down can tell a forced false from a value that was
    // false all along.
    ChannelFileOptions::Instance().ReadUserChannels = true;
    TFormOptions& w = Show();
    // Details: on start off, before retrieval on, the rest as they were (on).
    w.CheckBoxOnStartApp->click();
    w.CheckBoxBeforeLoggingRetrieve->click();
    // Log clearing: never clear, with both flags.
    w.CheckBoxClearEngineLog->click();
    w.CheckBoxClearTelltales->click();
    // Button 2 selects "Never clear", the same index that the window shows for ClearNever.
    w.RadioGroupClearLoggedDataItems->button(2)->click();
    // Channel file: write off.
    w.CheckBoxUserWrite->click();
    // Notifications: too-much-logging off.
    w.CheckBoxWarnTooMuchLogging->click();

    kvrtest::ScriptedPrompts prompts; // nothing may be asked
    w.ButtonOK->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.CloseRequested());
    EXPECT_TRUE(channels.stored.empty());

    // The bit 0x1 for starting the program is gone and the other four are set, which makes 0x1E,
    // or 30.
    EXPECT_EQ(ReadAppInteger("DetailsConfirmOptions"), 0x2 | 0x4 | 0x8 | 0x10);
    // Never clear gives 0x200, the tell-tales 2 and the engine log 1: 0x203, or 515.
    EXPECT_EQ(ReadAppInteger("LoggingRetrieveOptions"), 515);
    // The read flag is stored as false whatever it held.
    EXPECT_EQ(ReadAppInteger("ChannelFileOptions"), 0);
    EXPECT_FALSE(ChannelFileOptions::Instance().ReadUserChannels);
    // Bit 0x1, the surplus device warning, is still on. Bit 0x2 went away with the box that was
    // unchecked.
    EXPECT_EQ(ReadAppInteger("NotificationOptions"), 0x1);
    EXPECT_FALSE(NotificationOptions::Instance().WarnTooMuchLogging);

    // The records in memory took the changes at once, and load back the same.
    DetailConfirmOptions reloaded;
    // A separate record reads the registry, so this checks what was stored and not what the shared
    // instance remembers.
    ASSERT_TRUE(reloaded.Load());
    EXPECT_FALSE(reloaded.OnStartApp);
    EXPECT_TRUE(reloaded.OnSendCfg);
    EXPECT_TRUE(reloaded.BeforeLoggingRetrieve);
    EXPECT_TRUE(reloaded.OnLoggingRetrieve);
    EXPECT_TRUE(reloaded.OnGetConfig);
}

TEST_F(OptionsWindowTest, ReadUserChannelsIsStoredFalseWhateverItHeld)
{
    for (bool read : {true, false}) {
        for (bool write : {true, false}) {
            // Goes through the four combinations of the two flags. The result depends on the write
            // flag alone: 0x2 when it is on, 0x0 when it is off.
            ChannelFileOptions::Instance() = {read, write};
            TFormOptions& w = Show();
            EXPECT_EQ(w.CheckBoxUserWrite->isChecked(), write);
            w.ButtonOK->click();
            EXPECT_EQ(ReadAppInteger("ChannelFileOptions"), write ? 0x2 : 0x0) << read << write;
        }
    }
}

TEST_F(OptionsWindowTest, MetadataFolderNamingTheDefaultOrLeftBlankIsStoredEmpty)
{
    const std::string defaultFolder = TelemetryOptions::Instance().DefaultMetadataPath;
    ASSERT_FALSE(defaultFolder.empty());
    const struct {
        QString typed;
        // Spaces, tabs and line ends around the text are removed before it is compared with the
        // default or stored. So a padded default counts as the default, and a field with nothing
        // but blanks counts as empty.
        QString stored;
    } cases[] = {
        {AnsiToUnicode(defaultFolder), QString()},
        {AnsiToUnicode(defaultFolder) + QStringLiteral("/"), QString()},
        {QStringLiteral("  ") + AnsiToUnicode(defaultFolder) + QStringLiteral("\t"), QString()},
        {QString(), QString()},
        {QStringLiteral(" \t "), QString()},
        {QStringLiteral("  /data/meta\r\n"), QStringLiteral("/data/meta")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        TFormOptions& w = Show();
        w.EditMetadataPath->setText(c.typed);
        w.ButtonOK->click();
        // The value has to exist and be empty for the default, as an absent value would not
        // compare equal. A null QString equals an empty one, so QString() serves as the expected
        // text.
        EXPECT_EQ(ReadAppString("TelemetryMetadataPath"), c.stored);
        // Shown next time: the folder stored, else the default.
        TFormOptions& again = Show();
        EXPECT_EQ(again.EditMetadataPath->text(), c.stored.isEmpty() ? AnsiToUnicode(defaultFolder) : c.stored);
    }
}

TEST_F(OptionsWindowTest, BrowseStartsAtTheTrimmedFolderAndTakesTheChoice)
{
    TFormOptions& w = Show();
    // The spaces around the path are there to show that trimming applies to the start folder alone
    // and not to the text in the field.
    w.EditMetadataPath->setText(QStringLiteral("  /data/meta \t"));
    w.ButtonBrowseMetadataPath->click();
    EXPECT_EQ(browser.titles, QStringList{QStringLiteral("Select the output location for the metadata:")});
    EXPECT_EQ(browser.starts, QStringList{QStringLiteral("/data/meta")});
    // The first browse is cancelled, as the fake has no answer yet, and the field keeps its text
    // to the last blank.
    EXPECT_EQ(w.EditMetadataPath->text(), QStringLiteral("  /data/meta \t"));

    browser.answer = QStringLiteral("/data/chosen");
    w.ButtonBrowseMetadataPath->click();
    EXPECT_EQ(w.EditMetadataPath->text(), QStringLiteral("/data/chosen"));
}

// Saving fails halfway here: the locale file is already stored when the records cannot be written.
// The window must stay open and the error must reach the caller.
TEST_F(OptionsWindowTest, RegistryFailureWhileSavingReachesTheCaller)
{
    channels.localeFileName = "/data/channels/french.chz";
    TFormOptions& w = Show();
    w.CheckBoxUseLocale->click(); // changes the locale file, stored first
    QTemporaryDir unreachable;
    // Put in place after the window was opened, so loading worked and saving is what fails. The
    // user hive gets a folder where it needs a file.
    CScopedRegistryHives inaccessible({unreachable.path(), unreachable.filePath("machine.db")});
    try {
        // Calls the handler directly instead of clicking the button, because Qt does not support
        // exceptions that pass through its signal and event delivery.
        w.ButtonOKClick();
        ADD_FAILURE() << "saved without a key";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot access application registry key"));
    }
    // The change of the locale file is not taken back when the later step fails.
    EXPECT_EQ(channels.stored, std::vector<std::string>{"<<none>>"});
    EXPECT_TRUE(w.isVisible());
    EXPECT_NE(w.result(), QDialog::Accepted);
    // The exception comes before the restart question could set this, so no prompt has to be
    // scripted here.
    EXPECT_FALSE(w.CloseRequested());
}

// The program's own channel services: the setting in the vendor key, the
// chooser in the locale folder, and the dictionary the next start builds.
class OptionsOverTheDictionary : public OptionsWindowTest {
protected:
    void SetUp() override
    {
        // The base class resets the shared records first; the changes below build on that state.
        OptionsWindowTest::SetUp();
        // The user is there to choose: the dictionary's files are not read quietly.
        SetFilerQuietMode(nullptr, nullptr);
        // Passing null selects the program's own services and returns the fake, which is kept so
        // that TearDown can put it back.
        m_fake = SetChannelServices(nullptr);
        for (const char* folder : {"master", "locale"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(folder));
        // Points the master and locale folders of the dictionary into the temporary folder, so the
        // files written below are the ones it finds.
        SetNamedDirectory(MasterChannelFilesDir, At("master"));
        SetNamedDirectory(LocaleChannelFilesDir, At("locale"));
        Write(At("master/main.chl"), chantest::FullFileBytes(chantest::SampleList()));
        // The locale file renames channel 10.
        ChannelList localised = chantest::SampleList();
        localised.SetChannel(10, chantest::Entry(10, "Wassertemperatur", {{2, 1}}, "WasT"));
        std::ostringstream bytes(std::ios::out | std::ios::binary);
        // Written against the unchanged sample list, so that the renamed channel is what the
        // locale file brings to the master list.
        localised.WriteOverrides(chantest::SampleList(), false, bytes, nullptr);
        Write(At("locale/de.chz"), bytes.str());
    }
    // Runs before the members are destroyed, so the fake is installed again when its destructor
    // restores the services that came before it.
    void TearDown() override { SetChannelServices(m_fake); }

    std::string At(const char* relative) const { return UnicodeToAnsi(m_dir.filePath(QString::fromLatin1(relative))); }
    static void Write(const std::string& path, const std::string& bytes)
    {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when the function returns. Binary mode keeps the bytes exactly as given.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Channel 10 as a new start of the program names it.
    static std::string NameAtTheNextStart()
    {
        // A new chain reads the stored setting and the files from the beginning, as a newly
        // started program would, and takes nothing from the open window.
        CChannelListFilerChain chain;
        // Holds with and without a locale file, since both tests below come through here. Without
        // one, the channel has the name from the master list.
        EXPECT_TRUE(chain.GetLocale()->IsLoaded());
        return chain.GetLocale()->GetChannelList()->GetChannelName(10, "", "");
    }

private:
    IChannelServices* m_fake = nullptr;
};

TEST_F(OptionsOverTheDictionary, AChosenLocaleFileIsStoredOffersTheRestartAndNamesTheChannelsNextTime)
{
    // Written before the window opens, as the real services take the current name from this
    // setting.
    WriteVendorSetting("Locale Channel List", "<<none>>");
    TFormOptions& w = Show();
    EXPECT_FALSE(w.CheckBoxUseLocale->isChecked());
    EXPECT_EQ(w.EditChannelFile->text(), QStringLiteral("[Empty]"));

    w.CheckBoxUseLocale->click();
    // Stands in for the file dialog, so it must exist and have its answer queued before the button
    // is clicked.
    chantest::ScriptedFileChoices files;
    files.Then(At("locale/de.chz"));
    w.ButtonSelectChannelFile->click();
    ASSERT_EQ(files.Asked().size(), 1u) << "asked although the folder holds one file";
    EXPECT_EQ(files.Asked()[0].Title, QStringLiteral("Select a locale file"));
    EXPECT_EQ(files.Asked()[0].Filter, QStringLiteral("Locale Files (*.chz)|*.chz"));
    EXPECT_EQ(files.Asked()[0].DefaultExtension, QStringLiteral("chz"));
    // The dialog is given the folder in the platform's own path notation, so the expected text is
    // converted in the same way.
    EXPECT_EQ(files.Asked()[0].InitialFolder, NativePathText(At("locale")));
    EXPECT_EQ(w.EditChannelFile->text(), AnsiToUnicode(At("locale/de.chz")));

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    w.ButtonOK->click();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_TRUE(prompts.Last().Text.startsWith(QStringLiteral("You must close and restart ")));
    EXPECT_TRUE(w.CloseRequested());
    // Follows the choice through to its effect: OK stores the path in the vendor setting, and a
    // new chain then loads that file and gives channel 10 its new name.
    EXPECT_EQ(ReadVendorSetting("Locale Channel List"), At("locale/de.chz"));
    EXPECT_EQ(NameAtTheNextStart(), "Wassertemperatur");

    // The stored file shows as the current one next time.
    TFormOptions& again = Show();
    EXPECT_TRUE(again.CheckBoxUseLocale->isChecked());
    EXPECT_EQ(again.EditChannelFile->text(), AnsiToUnicode(At("locale/de.chz")));
}

TEST_F(OptionsOverTheDictionary, NoneReadsAsNoLocaleFileNowAndAtTheNextStart)
{
    WriteVendorSetting("Locale Channel List", At("locale/de.chz"));
    TFormOptions& w = Show();
    ASSERT_TRUE(w.CheckBoxUseLocale->isChecked());
    w.CheckBoxUseLocale->click();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    w.ButtonOK->click();
    EXPECT_FALSE(w.CloseRequested());
    EXPECT_EQ(ReadVendorSetting("Locale Channel List"), "<<none>>");

    chantest::ScriptedFileChoices files; // the next start asks for nothing
    // The locale file is still on disk, but the setting no longer names it, so the name from the
    // master list is back.
    EXPECT_EQ(NameAtTheNextStart(), "Water Temp");
    TFormOptions& again = Show();
    EXPECT_FALSE(again.CheckBoxUseLocale->isChecked());
    EXPECT_EQ(again.EditChannelFile->text(), QStringLiteral("[Empty]"));
    EXPECT_FALSE(again.ButtonSelectChannelFile->isEnabled());
}

TEST_F(OptionsWindowTest, HelpShowsTopic1114)
{
    std::vector<std::pair<unsigned, std::intptr_t>> requests;
    // The handler holds a reference to the local list above, so it must be removed before the
    // function ends. Returning true reports the request as handled.
    SetApplicationHelpHandler([&](unsigned command, std::intptr_t data) {
        requests.emplace_back(command, data);
        return true;
    });
    Show().ButtonHelp->click();
    // Cleared before the assertion below, which can leave the test early and would then leave the
    // handler installed.
    SetApplicationHelpHandler(nullptr);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, HELP_CONTEXT);
    // The same number as the window's HelpContext, so the button asks for the topic that belongs
    // to this window.
    EXPECT_EQ(requests[0].second, 1114);
}

TEST_F(OptionsWindowTest, Screenshots)
{
    channels.localeFileName = "/data/channels/french.chz";
    TFormOptions& w = Show();
    for (int i = 0; i < w.PageControl1->count(); ++i) {
        // The page has to be the current one to appear in the picture. Its object name goes into
        // the file name, for example options_window_TabSheet1.png, so the pictures do not
        // overwrite one another.
        w.PageControl1->setCurrentIndex(i);
        const QString name = QStringLiteral("options_window_%1.png").arg(w.PageControl1->widget(i)->objectName());
        EXPECT_TRUE(w.grab().save(kvrtest::ArtefactPath(name)));
    }
}

} // namespace
