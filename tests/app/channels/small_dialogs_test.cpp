/*
 * Opens three dialogs on fake services and checks their texts, results and side effects: editing
 * the comments, choosing a template and listing channels without source. Documents and trees are
 * plain structs cast to the opaque types, and the comment tests compare the raw image bytes
 * afterwards. The fakes install themselves on construction and restore the previous service on
 * destruction, so they must outlive the dialogs. Trees made through the service are tracked until
 * deleted, which turns a leaked or doubly deleted tree into a test failure.
 */
#include "app/channels/channel_services.h"
#include "app/channels/config_tree_services.h"
#include "app/controls/std_controls.h"
#include "app/channels/edit_comments.h"
#include "app/help/html_help.h"
#include "app/dialogs/new_config.h"
#include "app/channels/no_source.h"
#include "foundation/missing_wiring.h"
#include "foundation/named_directories.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <list>

namespace {

constexpr std::size_t kImageSize = 4096;
// The comment field covers bytes 276 to 2275 of the image, leaving 1820 bytes behind it in which a
// stray write would show.
constexpr std::size_t kFieldOffset = 276;
constexpr std::size_t kFieldSize = 2000;

// A configuration document and the trees made over it, standing in for the
// subsystems that own them. The shell sees both only as opaque pointers.
struct FakeConfig {
    // Filled with 0xEE, not zero, so a write outside the field stands out even if it writes zeros.
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(kImageSize, 0xEE);
    CImageWrites writes;
    QStringList channelsWithoutSource;
};
// The number is the one passed to CreateConfigTree, or -1 for a tree made by Borrowed.
struct FakeTree {
    FakeConfig* config;
    int argument;
};

// The result may only be passed around and cast back, as CreateConfigTree does. There is no
// CDeviceConfig behind it, so calling a member on it would be undefined.
CDeviceConfig* AsConfig(FakeConfig& config)
{
    return reinterpret_cast<CDeviceConfig*>(&config);
}

class FakeConfigTrees : public IConfigTreeServices {
public:
    FakeConfigTrees() : m_previous(SetConfigTreeServices(this)) {}
    // A pointer still in live belongs to a dialog that was destroyed without deleting its tree.
    ~FakeConfigTrees() override
    {
        SetConfigTreeServices(m_previous);
        EXPECT_TRUE(live.empty()) << live.size() << " tree(s) never deleted";
    }

    CKvrConfigTree* CreateConfigTree(CDeviceConfig& config, int argument) override
    {
        // A list keeps the addresses of its elements when it grows, and those addresses serve as
        // tree handles. Entries stay after deletion, so a test can still read the argument of a
        // tree that is gone.
        trees.push_back({reinterpret_cast<FakeConfig*>(&config), argument});
        auto* tree = reinterpret_cast<CKvrConfigTree*>(&trees.back());
        live.push_back(tree);
        return tree;
    }
    void DeleteConfigTree(CKvrConfigTree* tree) override
    {
        auto it = std::find(live.begin(), live.end(), tree);
        // ASSERT_NE returns from this function on failure, so erase is not reached with the end
        // iterator. Borrowed trees are absent from live and therefore fail here if a dialog
        // deletes one.
        ASSERT_NE(it, live.end()) << "deleted a tree that is not alive";
        live.erase(it);
        ++deleted;
    }
    CImageWriteHandle GetConfigImage(CKvrConfigTree& tree) override
    {
        FakeConfig& config = *reinterpret_cast<FakeTree&>(tree).config;
        // The handle opens on the document's own bytes, so what a dialog writes can be read back
        // from config.image.
        return config.writes.Open(config.image);
    }

    // A tree the caller keeps, not made through the services.
    CKvrConfigTree* Borrowed(FakeConfig& config)
    {
        // Kept in a list of its own and not entered in live, so the destructor doesn't expect
        // anyone to delete it.
        borrowed.push_back({&config, -1});
        return reinterpret_cast<CKvrConfigTree*>(&borrowed.back());
    }

    std::list<FakeTree> trees;
    std::list<FakeTree> borrowed;
    std::vector<CKvrConfigTree*> live;
    int deleted = 0;

private:
    IConfigTreeServices* m_previous;
};

// The channel summary: lists the tree's channels without source and records
// what the dialog asked of it.
class FakeSummaryFrame : public QTreeWidget, public IChannelSummaryFrame {
public:
    FakeSummaryFrame(QWidget* parent, QStringList& calls)
        : QTreeWidget(parent)
        , m_calls(calls)
    {
        setHeaderLabels({QStringLiteral("Channel")});
        setRootIsDecorated(false);
    }
    QWidget* Widget() override { return this; }
    // Each call is logged as text in one shared list, which lets a test compare names, values and
    // order in a single step; true is logged as 1.
    void SetShowDestinations(bool show) override { m_calls << QStringLiteral("destinations %1").arg(show); }
    void SetDisplayOption(int option) override { m_calls << QStringLiteral("option %1").arg(option); }
    void Populate(CKvrConfigTree& tree) override
    {
        const FakeTree& fake = reinterpret_cast<FakeTree&>(tree);
        m_calls << QStringLiteral("populate %1").arg(fake.argument);
        for (const QString& channel : fake.config->channelsWithoutSource)
            new QTreeWidgetItem(this, {channel});
    }

private:
    // Refers to the list inside FakeChannelSummaries, so that object has to outlive the frame.
    QStringList& m_calls;
};

class FakeChannelSummaries : public IChannelServices {
public:
    FakeChannelSummaries() : m_previous(SetChannelServices(this)) {}
    ~FakeChannelSummaries() override { SetChannelServices(m_previous); }

    std::string GetLocaleChannelFileName() override { return {}; }
    void SetLocaleChannelFileName(const std::string&) override {}
    std::string SelectLocaleChannelFile(QWidget*) override { return {}; }
    std::unique_ptr<IChannelSummaryFrame> CreateChannelSummaryFrame(QWidget* parent) override
    {
        // Logged before the frame exists, so creation comes ahead of any call made on it.
        calls << QStringLiteral("create");
        return std::make_unique<FakeSummaryFrame>(parent, calls);
    }

    QStringList calls;

private:
    IChannelServices* m_previous;
};

std::string FieldText(const FakeConfig& config)
{
    // Takes all 2000 bytes including NULs, so a comparison also covers the padding after the text.
    // The image has to reach at least byte 2275.
    return std::string(reinterpret_cast<const char*>(config.image.data() + kFieldOffset), kFieldSize);
}

void WriteField(FakeConfig& config, const std::string& text)
{
    // Clears the whole field first so nothing of a longer earlier text remains. The new text must
    // fit into the 2000 bytes, as its length isn't checked here.
    std::fill_n(config.image.begin() + kFieldOffset, kFieldSize, 0);
    std::copy(text.begin(), text.end(), config.image.begin() + kFieldOffset);
}

void PressKey(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // Delivers the key straight to the widget and returns after it has been handled, whichever
    // widget has the focus.
    QApplication::sendEvent(target, &press);
}

std::vector<std::pair<unsigned, std::intptr_t>> HelpRequestsOf(QPushButton* help)
{
    std::vector<std::pair<unsigned, std::intptr_t>> requests;
    // The handler captures a local vector by reference. It has to be removed before returning, or
    // a later help request would write to a vector that no longer exists. A click runs the handler
    // before it returns, so no waiting is needed.
    SetApplicationHelpHandler([&](unsigned command, std::intptr_t data) {
        requests.emplace_back(command, data);
        return true;
    });
    help->click();
    SetApplicationHelpHandler(nullptr);
    return requests;
}

void Show(QDialog& dialog)
{
    dialog.show();
    // A failed assertion leaves this helper only; the calling test goes on.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return dialog.isVisible(); }));
}

// ---- TFormEditComments -------------------------------------------------------

class EditCommentsTest : public ::testing::Test {
protected:
    // Zeroes the field, which would otherwise be read as 2000 characters of 0xEE filler.
    void SetUp() override { WriteField(config, ""); }

    FakeConfigTrees trees;
    FakeConfig config;
};

TEST_F(EditCommentsTest, ShowsTheStoredCommentsAndItsComponents)
{
    // Stored line breaks are CR LF, while the memo's text has a bare LF.
    WriteField(config, "First line\r\nSecond line");
    TFormEditComments form(nullptr, trees.Borrowed(config));
    Show(form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Configuration Comments"));
    EXPECT_EQ(form.HelpContext, 1081);
    EXPECT_EQ(form.findChild<TStdMemo*>(QStringLiteral("MemoComments")), form.MemoComments);
    EXPECT_EQ(form.MemoComments->toPlainText(), QStringLiteral("First line\nSecond line"));
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {{"ButtonOk", "OK"}, {"ButtonCancel", "Cancel"}, {"ButtonHelp", "&Help"}, {"StdButtonClear", "&Clear"}};
    // Looks the buttons up by object name, which checks names and captions together.
    for (const auto& b : buttons) {
        auto* button = form.findChild<TStdButton*>(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), QString::fromLatin1(b.caption));
    }
    EXPECT_TRUE(form.ButtonOk->isDefault());
    EXPECT_TRUE(form.StdButtonClear->isEnabled());
    EXPECT_EQ(HelpRequestsOf(form.ButtonHelp), (std::vector<std::pair<unsigned, std::intptr_t>>{{HELP_CONTEXT, 1081}}));
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("edit_comments.png"))));
}

TEST_F(EditCommentsTest, ClearIsEnabledExactlyWhileTheMemoHoldsText)
{
    TFormEditComments form(nullptr, trees.Borrowed(config));
    EXPECT_TRUE(form.MemoComments->toPlainText().isEmpty());
    EXPECT_FALSE(form.StdButtonClear->isEnabled());
    // Text is inserted and removed through the editor itself, so the button has to follow changes
    // of content, not just the initial load.
    form.MemoComments->insertPlainText(QStringLiteral("x"));
    EXPECT_TRUE(form.StdButtonClear->isEnabled());
    form.MemoComments->selectAll();
    form.MemoComments->textCursor().removeSelectedText();
    EXPECT_FALSE(form.StdButtonClear->isEnabled());
}

TEST_F(EditCommentsTest, OkWritesTheMemoIntoTheFieldOnly)
{
    // The old text is longer than the new one, so bytes left over from it would show up in the
    // comparison.
    WriteField(config, std::string(1500, 'o'));
    TFormEditComments form(nullptr, trees.Borrowed(config));
    Show(form);
    form.MemoComments->setPlainText(QStringLiteral("Gearbox: 6 speed\nCaf\u00e9 setup"));
    form.ButtonOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // The break grows to two bytes and the accented letter becomes the single byte 0xE9. That
    // makes 28 bytes of text, followed by 1972 NULs.
    const std::string expected = std::string("Gearbox: 6 speed\r\nCaf\xe9 setup");
    EXPECT_EQ(FieldText(config), expected + std::string(kFieldSize - expected.size(), '\0'));
    // Bytes around the field are untouched.
    EXPECT_TRUE(std::all_of(config.image.begin(), config.image.begin() + kFieldOffset, [](auto b) { return b == 0xEE; }));
    EXPECT_TRUE(std::all_of(config.image.begin() + kFieldOffset + kFieldSize, config.image.end(),
                            [](auto b) { return b == 0xEE; }));
}

TEST_F(EditCommentsTest, CommentsOfTheFullLengthKeepTheirFirst1999CharactersAndANul)
{
    TFormEditComments form(nullptr, trees.Borrowed(config));
    // The memo accepts all 2000 characters, but the field needs its last byte for the terminator,
    // so one character is lost on OK.
    form.MemoComments->setPlainText(QString(2000, QLatin1Char('k')));
    EXPECT_EQ(form.MemoComments->toPlainText().size(), 2000);
    form.ButtonOk->click();
    EXPECT_EQ(FieldText(config), std::string(1999, 'k') + '\0');
}

TEST_F(EditCommentsTest, TheMemoHoldsAtMost2000StoredCharacters)
{
    TFormEditComments form(nullptr, trees.Borrowed(config));
    // Text set by code is cut as well: of 2100 characters the first 2000 remain.
    form.MemoComments->setPlainText(QString(2100, QLatin1Char('a')));
    EXPECT_EQ(form.MemoComments->toPlainText(), QString(2000, QLatin1Char('a')));

    // A line break counts as the two bytes it is stored as.
    form.MemoComments->setPlainText(QString(1990, QLatin1Char('b')));
    form.MemoComments->moveCursor(QTextCursor::End);
    // The 1990 characters leave room for ten bytes. Five breaks at two bytes each use them up, so
    // the four letters after them are dropped. The memo then reports 1995 characters because it
    // counts a break as one.
    form.MemoComments->insertPlainText(QStringLiteral("\n\n\n\n\ncccc"));
    EXPECT_EQ(form.MemoComments->toPlainText(), QString(1990, QLatin1Char('b')) + QStringLiteral("\n\n\n\n\n"));
    PressKey(form.MemoComments, Qt::Key_Z);
    EXPECT_EQ(form.MemoComments->toPlainText().size(), 1995);
}

TEST_F(EditCommentsTest, ClearAsksAndEmptiesOnlyOnYes)
{
    WriteField(config, "Keep me");
    TFormEditComments form(nullptr, trees.Borrowed(config));
    kvrtest::ScriptedPrompts prompts;
    // Answers are used up in order: the first click gets No and must leave the text alone, the
    // second gets Yes.
    prompts.Then(IDNO).Then(IDYES);
    form.StdButtonClear->click();
    EXPECT_EQ(form.MemoComments->toPlainText(), QStringLiteral("Keep me"));
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("This will erase the current configuration comments.  Do you want to proceed ?"));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Edit Configuration Comments"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONQUESTION);
    form.StdButtonClear->click();
    EXPECT_TRUE(form.MemoComments->toPlainText().isEmpty());
    EXPECT_FALSE(form.StdButtonClear->isEnabled());
}

TEST_F(EditCommentsTest, CancelOrEscapeLeavesTheImageUntouchedAlsoAfterClear)
{
    WriteField(config, "Original comments");
    // A full copy of the image, so a change anywhere in it is noticed.
    const std::vector<std::uint8_t> before = config.image;
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        TFormEditComments form(nullptr, trees.Borrowed(config));
        Show(form);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES);
        // Clearing and retyping change only the memo. The image is written on OK, so leaving the
        // dialog either way afterwards has nothing to undo.
        form.StdButtonClear->click();
        form.MemoComments->setPlainText(QStringLiteral("Something else"));
        form.MemoComments->setFocus();
        if (escape)
            PressKey(form.MemoComments, Qt::Key_Escape);
        else
            form.ButtonCancel->click();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(config.image, before);
    }
}

TEST_F(EditCommentsTest, OwnsTheTreeItMadeAndNeverOneItBorrowed)
{
    {
        // Given a document but no tree, the form makes its own with argument 1. The inner scope
        // destroys the form, so the deletion can be checked right after it.
        TFormEditComments made(AsConfig(config), nullptr);
        ASSERT_EQ(trees.trees.size(), 1u);
        EXPECT_EQ(trees.trees.front().argument, 1);
        EXPECT_EQ(trees.live.size(), 1u);
    }
    EXPECT_EQ(trees.deleted, 1);
    {
        // Destroying this form must leave the count at 1, as the tree was lent to it.
        TFormEditComments borrowed(nullptr, trees.Borrowed(config));
    }
    EXPECT_EQ(trees.deleted, 1);
}

TEST_F(EditCommentsTest, WithoutAnImageTheMemoIsEmptyAndOkWritesNothing)
{
    // Tries an empty image and one of 2275 bytes, a single byte short of the field's end. Both
    // count as having no field: nothing is read, nothing is written, and OK still closes the
    // dialog.
    for (std::size_t size : {std::size_t{0}, kFieldOffset + kFieldSize - 1}) {
        SCOPED_TRACE(size);
        config.image.assign(size, 0xEE);
        TFormEditComments form(nullptr, trees.Borrowed(config));
        EXPECT_TRUE(form.MemoComments->toPlainText().isEmpty());
        form.MemoComments->setPlainText(QStringLiteral("nowhere to go"));
        form.ButtonOk->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(config.image, std::vector<std::uint8_t>(size, 0xEE));
    }
    // With neither document nor tree the form must still open and accept.
    TFormEditComments noTree(nullptr, static_cast<CKvrConfigTree*>(nullptr));
    noTree.ButtonOk->click();
    EXPECT_EQ(noTree.result(), QDialog::Accepted);
}

TEST(EditCommentsUnwiredTest, WithoutTheConfigurationTreeTheWindowIsTheProgramsFault)
{
    // Uses no fixture, so no fake tree service is installed. The exception has to name the
    // function that would install one, which tells a developer what to call.
    FakeConfig config;
    try {
        TFormEditComments form(AsConfig(config), nullptr);
        ADD_FAILURE() << "made a tree without the configuration tree";
    } catch (const EMissingWiring& e) {
        EXPECT_NE(std::string(e.what()).find("SetConfigTreeServices"), std::string::npos) << e.what();
    }
}

// ---- TFormNewConfig ----------------------------------------------------------

class NewConfigTest : public ::testing::Test {
protected:
    NewConfigTest()
        : m_scope({m_dir.filePath("user.db"), m_dir.filePath("machine.db")})
    {
    }
    void SetUp() override
    {
        // The folder lies in the temporary directory, so each test starts without templates and
        // leaves nothing behind.
        folder = m_dir.filePath(QStringLiteral("templates"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(SetNamedDirectory(ConfigurationTemplatesDir, UnicodeToAnsi(folder)));
    }
    void Touch(const QString& name)
    {
        // Opening for writing creates an empty file, and the destructor closes it.
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    std::string Pattern() const { return UnicodeToAnsi(folder + QStringLiteral("/*.kvr")); }
    static QStringList Entries(const TFormNewConfig& form)
    {
        QStringList entries;
        for (int i = 0; i < form.ListBoxFiles->count(); ++i)
            entries << form.ListBoxFiles->item(i)->text();
        return entries;
    }

    // Declared before m_scope, whose two database paths come from it. The scope is then destroyed
    // first, while the directory still exists.
    QTemporaryDir m_dir;
    CScopedRegistryHives m_scope;
    QString folder;
};

TEST_F(NewConfigTest, TemplatesAreListedByTitleInByteOrderWithTheFirstSelected)
{
    // Byte order puts capitals ahead of small letters, so Zulu comes before beta. The text file
    // doesn't match the pattern.
    for (const char* name : {"zeta.kvr", "Alpha.kvr", "beta.kvr", "Zulu.kvr", "notes.txt", "Readonly.kvr"})
        Touch(QString::fromLatin1(name));
    // Read-only templates have to be listed like the others.
    QFile::setPermissions(QDir(folder).filePath(QStringLiteral("Readonly.kvr")), QFileDevice::ReadOwner);

    TFormNewConfig form(nullptr, Pattern());
    Show(form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("New"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Select a template to base the new configuration on :"));
    EXPECT_EQ(form.findChild<QListWidget*>(QStringLiteral("ListBoxFiles")), form.ListBoxFiles);
    for (const char* name : {"ButtonOk", "ButtonHelp", "ButtonCancel"})
        EXPECT_NE(form.findChild<TStdButton*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_TRUE(form.ButtonOk->isDefault());
    EXPECT_EQ(Entries(form), (QStringList{"Alpha", "Readonly", "Zulu", "beta", "zeta"}));
    EXPECT_EQ(form.ListBoxFiles->currentRow(), 0);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("new_config.png"))));

    form.ButtonOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The list shows bare titles, but the result is the full path with its extension.
    EXPECT_EQ(form.TemplateFileName(), UnicodeToAnsi(folder + QStringLiteral("/Alpha.kvr")));
}

TEST_F(NewConfigTest, DoubleClickChoosesTheEntry)
{
    Touch(QStringLiteral("first.kvr"));
    Touch(QStringLiteral("second.kvr"));
    TFormNewConfig form(nullptr, Pattern());
    Show(form);
    QListWidgetItem* second = form.ListBoxFiles->item(1);
    form.ListBoxFiles->setCurrentItem(second);
    // Emits the list's signal directly instead of imitating mouse events. The item is made current
    // beforehand, as a real double click would do.
    emit form.ListBoxFiles->itemDoubleClicked(second);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.TemplateFileName(), UnicodeToAnsi(folder + QStringLiteral("/second.kvr")));
}

TEST_F(NewConfigTest, WithoutTemplatesOfTheVersionOnlyABlankConfigurationIsOffered)
{
    // This extension doesn't match the pattern, so the list falls back to its one blank entry, for
    // which the file name returned is empty.
    Touch(QStringLiteral("old.kv6"));
    TFormNewConfig form(nullptr, Pattern());
    Show(form);
    EXPECT_EQ(Entries(form), QStringList{"Blank Configuration"});
    EXPECT_EQ(form.ListBoxFiles->currentRow(), 0);
    form.ButtonOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.TemplateFileName(), "");
}

TEST_F(NewConfigTest, OkWithoutASelectionAsksForOneAndStaysOpen)
{
    Touch(QStringLiteral("only.kvr"));
    TFormNewConfig form(nullptr, Pattern());
    Show(form);
    // Clearing the selection leaves the list's current row in place, so OK has to go by the
    // selection to notice that nothing is chosen.
    form.ListBoxFiles->clearSelection();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Please select a template to continue."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("New"));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(HelpRequestsOf(form.ButtonHelp), (std::vector<std::pair<unsigned, std::intptr_t>>{{HELP_CONTEXT, 1082}}));
    form.ButtonCancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

// ---- TFormNoSource -----------------------------------------------------------

class NoSourceTest : public ::testing::Test {
protected:
    // The fakes are members while the dialogs are locals of the tests, so each dialog is destroyed
    // before the services it uses.
    FakeConfigTrees trees;
    FakeChannelSummaries summaries;
    FakeConfig config;
};

TEST_F(NoSourceTest, ListsTheChannelsWithoutSourceFromATreeItOwns)
{
    config.channelsWithoutSource = {QStringLiteral("Oil Pressure"), QStringLiteral("Lap Time")};
    {
        TFormNoSource form(AsConfig(config), nullptr);
        Show(form);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Check Channels"));
        EXPECT_EQ(form.HelpContext, 1077);
        ASSERT_EQ(trees.trees.size(), 1u);
        // This dialog makes its tree with argument 0, where the comments dialog passes 1.
        EXPECT_EQ(trees.trees.front().argument, 0);
        // The order matters: both options have to be set before the frame is populated. The last
        // entry repeats the tree's argument, showing that the form's own tree was used.
        EXPECT_EQ(summaries.calls,
                  (QStringList{"create", "destinations 1", "option 1", "populate 0"}));

        auto* summary = form.findChild<QTreeWidget*>(QStringLiteral("IncompleteSummary"));
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(summary, form.IncompleteSummary()->Widget());
        ASSERT_EQ(summary->topLevelItemCount(), 2);
        EXPECT_EQ(summary->topLevelItem(0)->text(0), QStringLiteral("Oil Pressure"));

        EXPECT_EQ(form.Label1->text(), QStringLiteral("The following channels are used but not generated :"));
        EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("LabelWarningInstruction1"))->text(),
                  QStringLiteral("Before sending the configuration to the KVR you should either:"));
        EXPECT_EQ(form.Label2->text(),
                  QStringLiteral("- configure an input, calculation or function to generate these channels, or"));
        EXPECT_EQ(form.Label3->text(), QStringLiteral("- remove them from the functions or calculations that require them"));
        EXPECT_EQ(form.findChild<TStdButton*>(QStringLiteral("ButtonClose")), form.ButtonClose);
        EXPECT_EQ(form.ButtonClose->text(), QStringLiteral("Close"));
        EXPECT_TRUE(form.ButtonClose->isDefault());
        // Waits because focus may reach the button only after events have been processed.
        EXPECT_TRUE(kvrtest::WaitFor([&] { return form.focusWidget() == form.ButtonClose; }));
        EXPECT_EQ(HelpRequestsOf(form.ButtonHelp), (std::vector<std::pair<unsigned, std::intptr_t>>{{HELP_CONTEXT, 1077}}));
        EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("no_source.png"))));

        form.ButtonClose->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    // Checked outside the scope, since closing the form isn't enough: its tree is due for deletion
    // once the form is destroyed.
    EXPECT_EQ(trees.deleted, 1);
}

TEST_F(NoSourceTest, EscapeClosesWithOk)
{
    TFormNoSource form(AsConfig(config), nullptr);
    Show(form);
    // Escape would reject an ordinary QDialog. Here it must count as Close, so the result is
    // Accepted.
    PressKey(form.ButtonClose, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

} // namespace
