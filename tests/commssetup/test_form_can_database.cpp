/*
 * Drives the import and export of CAN databases from the communications setup window without a
 * user. A scripted dialog seam answers the file window, the chooser and the report in the order
 * the test queued them, and scripted prompts answer the message boxes. The usual path is to write
 * a database text into a temporary folder, script the dialogs, click the import button, then check
 * the report, the window and, after OK, the record and the channel dictionary. Each script has to
 * exist before the click it answers, and when it goes it fails the test if a step was left unused.
 */
#include "commssetup/windows/form_can_database_import.h"
#include "commssetup/windows/form_comms_setup.h"

#include "app/controls/toggle_list_box.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/dialogs/memo_message_box.h"
#include "app/dialogs/progress_simple.h"
#include "channels/dictionary/channel_list.h"
#include "comms/dbc_reader.h"
#include "tests/commssetup/can_database_fixture.h"
#include "tests/commssetup/test_form_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Answers the file dialog and the chooser of each click in turn.
class DialogScript : public IDialogSeam {
public:
    // Takes the place of the current seam and remembers it. Scripts must therefore end in the
    // reverse order of their making, which block scopes in the tests see to.
    DialogScript() : m_previous(SetDialogSeam(this)) {}
    ~DialogScript() override
    {
        // The former seam goes back before the check, so a script with steps left over does not
        // stay installed.
        SetDialogSeam(m_previous);
        EXPECT_TRUE(m_steps.empty()) << "a scripted dialog was not shown";
    }
    // Queues a step that picks the path and accepts. The cast is to a reference, so a dialog of
    // another type at this point throws std::bad_cast instead of being answered wrongly.
    DialogScript& File(const std::string& path)
    {
        m_steps.push_back([path](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            files.selectFile(QString::fromStdString(path));
            return int(QDialog::Accepted);
        });
        return *this;
    }
    // The callback looks at and changes the chooser before it is accepted, so ticks set there are
    // what gets imported. An empty callback accepts the ticks the chooser opened with.
    DialogScript& Choose(std::function<void(TFormCanDatabaseImport&)> choose)
    {
        m_steps.push_back([choose](QDialog& dialog) {
            auto& chooser = dynamic_cast<TFormCanDatabaseImport&>(dialog);
            choose(chooser);
            return int(QDialog::Accepted);
        });
        return *this;
    }
    // The import's or export's report: its top line, then its lines; the
    // box itself to look at, when asked.
    DialogScript& Report(QString* text, std::function<void(TFormMemoMessageBox&)> look = nullptr)
    {
        // The text is written when the report is shown, not when the step is queued, so the string
        // pointed to must live until the click has returned.
        m_steps.push_back([text, look](QDialog& dialog) {
            auto& box = dynamic_cast<TFormMemoMessageBox&>(dialog);
            EXPECT_EQ(box.objectName(), QStringLiteral("FormCanDatabaseReport"));
            *text = box.LabelTop->text() + QLatin1Char('\n') + box.MemoMessage->toPlainText();
            if (look)
                look(box);
            return int(QDialog::Accepted);
        });
        return *this;
    }
    int Exec(QDialog& dialog) override
    {
        // A dialog nobody scripted is recorded as a failure and cancelled, so the test goes on
        // instead of waiting for a user.
        if (m_steps.empty()) {
            ADD_FAILURE() << "unscripted dialog " << dialog.objectName().toStdString();
            return QDialog::Rejected;
        }
        // The step leaves the queue before it runs, so a dialog opened from inside it would meet
        // the next step and not this one again.
        auto step = std::move(m_steps.front());
        m_steps.pop_front();
        return step(dialog);
    }

private:
    IDialogSeam* m_previous;
    std::deque<std::function<int(QDialog&)>> m_steps;
};

// What Qt's model tester finds wrong while it lives, said as warnings of its own category.
class ModelFaults {
public:
    // Clears what an earlier use left behind, as the list outlives the object.
    ModelFaults() : m_previous(qInstallMessageHandler(&ModelFaults::Take)) { Faults().clear(); }
    ~ModelFaults() { qInstallMessageHandler(m_previous); }
    // Qt takes a plain function as its message handler, which cannot carry an object, so the
    // faults are kept in a static list.
    static std::vector<std::string>& Faults()
    {
        static std::vector<std::string> faults;
        return faults;
    }

private:
    static void Take(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        // While this handler is installed, messages of other categories are dropped. The category
        // can be null and is tested before it is compared.
        if (context.category != nullptr && QLatin1String(context.category) == QLatin1String("qt.modeltest"))
            Faults().push_back(message.toStdString());
    }
    QtMessageHandler m_previous;
};

// One row of the chooser's tree as the view shows it.
struct ChooserRow {
    // The index is a plain one, not persistent, so a row may be used only as long as the model
    // keeps its rows as they are.
    const TFormCanDatabaseImport* Chooser;
    QModelIndex Index;

    QString Text(int column) const { return Index.sibling(Index.row(), column).data().toString(); }
    // A cell without a check state gives 0, which reads as Qt::Unchecked.
    Qt::CheckState CheckState() const { return static_cast<Qt::CheckState>(Index.data(Qt::CheckStateRole).toInt()); }
    Qt::ItemFlags Flags() const { return Index.flags(); }
    int ChildCount() const { return Chooser->TreeSignals->model()->rowCount(Index); }
    ChooserRow Child(int n) const { return {Chooser, Chooser->TreeSignals->model()->index(n, 0, Index)}; }
    bool Expanded() const { return Chooser->TreeSignals->isExpanded(Index); }
};

int MessageCount(const TFormCanDatabaseImport& chooser) { return chooser.TreeSignals->model()->rowCount(); }
ChooserRow MessageRow(const TFormCanDatabaseImport& chooser, int message)
{
    return {&chooser, chooser.TreeSignals->model()->index(message, 0)};
}

// Engine has the identifier 1280, or 0x500, and a cycle time of 20 ms; Chassis is 0x501. Rpm fills
// bytes 0 and 1 and Coolant byte 2, and both can be taken. Spare is little-endian over two bytes
// and cannot. With Oil in Chassis that makes three signals a chooser can offer.
const char* const kTwoMessages = "BU_: Ecu\n"
                                 "BO_ 1280 Engine: 8 Ecu\n"
                                 " SG_ Rpm : 5|14@0+ (1,0) [0|16383] \"rpm\" Logger\n"
                                 " SG_ Coolant : 23|8@0- (0.5,-40) [-104|23.5] \"C\" Logger\n"
                                 " SG_ Spare : 32|16@1+ (1,0) [0|15] \"\" Logger\n"
                                 "BO_ 1281 Chassis: 8 Ecu\n"
                                 " SG_ Oil : 7|8@0+ (4,0) [0|1020] \"kPa\" Logger\n"
                                 "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 1000;\n"
                                 "BA_ \"GenMsgCycleTime\" BO_ 1280 20;\n";

class FormCanDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // folder that was not made.
        ASSERT_TRUE(m_folder.isValid());
        m_record.SetDeviceType(commstest::kCanReceive);
        m_record.SetName("Engine");
        m_record.SetReceiveTimeout(100);
    }
    std::string Put(const std::string& name, const std::string& text)
    {
        const std::string path = m_folder.filePath(QString::fromStdString(name)).toStdString();
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete when its path is returned. Binary mode writes the line ends as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string Path(const std::string& name) const
    {
        return m_folder.filePath(QString::fromStdString(name)).toStdString();
    }
    // The channel names shown for one message, in list order, as the user sees them.
    std::vector<QString> ListTexts(TFormCommsSetup& form, int message)
    {
        std::vector<QString> texts;
        TToggleListBox* list = form.ChannelListBox(message);
        for (int i = 0; i < list->count(); ++i)
            texts.push_back(list->item(i)->text());
        return texts;
    }

    commstest::DeviceTypesScope m_types;
    dbctest::CanDatabaseDocument m_doc;
    QTemporaryDir m_folder;
    CAN_COMMS_SETUP m_record;
};

TEST_F(FormCanDatabase, ChosenSignalsBecomeTheTemplatesMessagesAndOkKeepsThem)
{
    TFormCommsSetup form(nullptr, nullptr, &m_doc.Document, 0, &m_record);
    EXPECT_TRUE(form.ButtonImportDatabase->isEnabled());
    EXPECT_TRUE(form.ButtonExportDatabase->isEnabled());
    const std::string path = Put("ecu.dbc", kTwoMessages);

    DialogScript dialogs;
    QString report;
    dialogs.File(path)
        .Choose([](TFormCanDatabaseImport& chooser) {
            // Inside the callback a failed ASSERT leaves just the callback; the chooser is still
            // accepted and the test goes on.
            ASSERT_EQ(MessageCount(chooser), 2);
            const ChooserRow engine = MessageRow(chooser, 0);
            EXPECT_EQ(engine.Text(0), QStringLiteral("Engine"));
            EXPECT_EQ(engine.Text(1), QStringLiteral("Ecu"));
            EXPECT_EQ(engine.Text(2), QStringLiteral("500"));
            EXPECT_EQ(engine.Text(3), QStringLiteral("20 ms"));
            EXPECT_EQ(engine.Child(0).Text(0), QStringLiteral("Rpm  5|14@0+ [rpm]"));
            EXPECT_EQ(engine.Child(0).CheckState(), Qt::Checked);
            // A message is ticked when all it can give is, whatever cannot be taken.
            EXPECT_EQ(engine.CheckState(), Qt::Checked);
            EXPECT_EQ(MessageRow(chooser, 1).CheckState(), Qt::Checked);
            // What cannot be taken is shown unticked with its reason before OK.
            const ChooserRow spare = engine.Child(2);
            EXPECT_EQ(spare.CheckState(), Qt::Unchecked);
            EXPECT_FALSE(spare.Flags() & Qt::ItemIsUserCheckable);
            EXPECT_EQ(spare.Text(4), QStringLiteral("little-endian (Intel) over more than one byte; the entries "
                                                    "read the most significant byte first"));
            EXPECT_EQ(engine.Text(4), QStringLiteral("1 signal cannot be taken"));
            EXPECT_TRUE(engine.Expanded());
            chooser.resize(640, 400);
            EXPECT_TRUE(chooser.grab().save(kvrtest::ArtefactPath(QStringLiteral("can-database-import.png"))));
            // The message's tick, as the view sets it, clears and ticks all
            // its signals but those that cannot be taken.
            QAbstractItemModel* model = chooser.TreeSignals->model();
            EXPECT_TRUE(model->setData(engine.Index, Qt::Unchecked, Qt::CheckStateRole));
            EXPECT_EQ(engine.CheckState(), Qt::Unchecked);
            EXPECT_EQ(engine.Child(1).CheckState(), Qt::Unchecked);
            // With Engine cleared, Oil of the other message is the one signal still chosen.
            EXPECT_EQ(chooser.Chosen().size(), 1u);
            // The model refuses a tick on a signal that cannot be taken, even when it is set past
            // the view.
            EXPECT_FALSE(model->setData(spare.Index, Qt::Checked, Qt::CheckStateRole));
            EXPECT_EQ(model->setData(engine.Child(1).Index, Qt::Checked, Qt::CheckStateRole), true);
            EXPECT_EQ(engine.CheckState(), Qt::PartiallyChecked);
            EXPECT_TRUE(model->setData(engine.Index, Qt::Checked, Qt::CheckStateRole));
            EXPECT_EQ(spare.CheckState(), Qt::Unchecked);
            EXPECT_EQ(chooser.Chosen().size(), 3u);
            // Unticks Coolant, the second signal of the first message. Rpm and Oil remain, which
            // gives the report's 2 signals of 2 messages.
            chooser.Tick(0, 1, false);
        })
        .Report(&report);
    kvrtest::ScriptedPrompts prompts;
    form.ButtonImportDatabaseClick();
    EXPECT_EQ(report, QStringLiteral("Imported 2 signals of 2 messages.\n"));
    EXPECT_TRUE(form.ChannelsChanged());
    // Two messages do not fit a single-message template, so the import has switched it to
    // compound.
    EXPECT_TRUE(form.RadioButtonCompound->isChecked());
    EXPECT_EQ(form.StringGridIdentifiers->item(0, 2)->text(), QStringLiteral("0500"));
    EXPECT_EQ(form.StringGridIdentifiers->item(1, 2)->text(), QStringLiteral("0501"));
    // 07FF has all 11 bits of a standard identifier set.
    EXPECT_EQ(form.StringGridIdentifiers->item(1, 3)->text(), QStringLiteral("07FF"));
    EXPECT_EQ(ListTexts(form, 0), std::vector<QString> {QStringLiteral("Rpm")});
    EXPECT_EQ(ListTexts(form, 1), std::vector<QString> {QStringLiteral("Oil")});

    form.ButtonOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(m_record.IsCompound());
    EXPECT_EQ(m_record.GetChannelCount(0), 1);
    // Entry 16 is the first entry of the second message. Its multiplier 4 is the factor of Oil,
    // (4,0).
    EXPECT_EQ(m_record.GetEntry(16).GetMultiplier(), 4);
}

// The template's identifier kind is the user's choice: the chooser greys
// each message of the other kind with its reason before OK, whichever kind
// the file's first message is, and the import leaves the choice as it was.
TEST_F(FormCanDatabase, TheChooserGreysMessagesOfTheOtherIdentifierKindBeforeOk)
{
    // In a DBC file bit 31 of the number marks an extended identifier: 2566869221 is 0x98FF50E5,
    // which leaves the identifier 0x18FF50E5 without that bit.
    const std::string pgn = "BO_ 2566869221 Pgn: 8 Ecu\n SG_ Boost : 7|8@0+ (1,0) [0|255] \"kPa\" Logger\n"
                            " SG_ Flow : 15|8@0+ (1,0) [0|255] \"\" Logger\n";
    const std::string engine = "BO_ 1280 Engine: 8 Ecu\n SG_ Rpm : 5|14@0+ (1,0) [0|16383] \"rpm\" Logger\n"
                               " SG_ Coolant : 23|8@0- (0.5,-40) [-104|23.5] \"C\" Logger\n";
    // In both cases the file begins with the message of the other kind, so a template kind taken
    // from the first message would be caught.
    const struct {
        bool extended;
        std::string file;
    } cases[] = {
        {false, "BU_: Ecu\n" + pgn + engine},
        {true, "BU_: Ecu\n" + engine + pgn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extended ? "extended" : "standard");
        // A copy for each round, so what OK stores in the first does not reach the second.
        CAN_COMMS_SETUP record = m_record;
        TFormCommsSetup form(nullptr, nullptr, &m_doc.Document, 0, &record);
        (c.extended ? form.RadioButtonExtended : form.RadioButtonStandard)->setChecked(true);
        const QString reason = QStringLiteral("a template holds either standard or extended identifiers; this one "
                                              "holds %1 ones").arg(c.extended ? "extended" : "standard");
        DialogScript dialogs;
        QString report;
        dialogs.File(Put("mixed.dbc", c.file))
            .Choose([&](TFormCanDatabaseImport& chooser) {
                ASSERT_EQ(MessageCount(chooser), 2);
                const ChooserRow other = MessageRow(chooser, 0);
                const ChooserRow held = MessageRow(chooser, 1);
                EXPECT_EQ(other.Text(0), QString::fromLatin1(c.extended ? "Engine" : "Pgn"));
                EXPECT_EQ(other.Text(4), reason);
                EXPECT_EQ(other.CheckState(), Qt::Unchecked);
                EXPECT_FALSE(other.Flags() & Qt::ItemIsUserCheckable);
                ASSERT_EQ(other.ChildCount(), 2);
                for (int n = 0; n < other.ChildCount(); ++n) {
                    EXPECT_EQ(other.Child(n).Text(4), reason);
                    EXPECT_EQ(other.Child(n).CheckState(), Qt::Unchecked);
                    EXPECT_EQ(other.Child(n).Flags(), Qt::NoItemFlags) << "greyed";
                }
                EXPECT_EQ(held.Text(4), QString());
                EXPECT_EQ(held.CheckState(), Qt::Checked);
                // Ticking the whole file takes only the messages of the template's kind.
                chooser.Tick(0, -1, true);
                EXPECT_EQ(other.CheckState(), Qt::Unchecked);
                EXPECT_EQ(chooser.Chosen().size(), 2u);
            })
            .Report(&report);
        kvrtest::ScriptedPrompts prompts;
        form.ButtonImportDatabaseClick();
        EXPECT_EQ(report, QStringLiteral("Imported 2 signals of 1 message.\n"));
        EXPECT_EQ(form.RadioButtonExtended->isChecked(), c.extended);
        EXPECT_EQ(form.RadioButtonStandard->isChecked(), !c.extended);
        form.ButtonOkClick();
        ASSERT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(record.IsExtended(), c.extended);
        // The held message alone was imported: the extended identifier without its marking bit, or
        // 1280 as 0x500.
        EXPECT_EQ(record.GetBaseAddress(), c.extended ? 0x18FF50E5u : 0x500u);
        EXPECT_EQ(record.GetChannelCount(0), 2);
    }
}

// Imports the same message twice into one window. The first import fills the template; the second
// meets the identifier already there and asks, and the test runs once for No and once for Yes.
TEST_F(FormCanDatabase, AMessageOfAnIdentifierHeldIsReplacedOnlyWhenTheUserSaysSo)
{
    const std::string path = Put("ecu.dbc", kTwoMessages);
    for (const int answer : {IDNO, IDYES}) {
        CAN_COMMS_SETUP record = m_record;
        TFormCommsSetup form(nullptr, nullptr, &m_doc.Document, 0, &record);
        {
            // The block ends this script, and so checks that it was used up, before the next one
            // is installed.
            DialogScript dialogs;
            QString report;
            // Unticks all of Chassis, which leaves Engine and its two signals.
            dialogs.File(path).Choose([](TFormCanDatabaseImport& chooser) { chooser.Tick(1, -1, false); }).Report(&report);
            form.ButtonImportDatabaseClick();
        }
        ASSERT_FALSE(form.RadioButtonCompound->isChecked()) << "one message makes a single message";
        ASSERT_EQ(ListTexts(form, 0).size(), 2u);

        DialogScript dialogs;
        QString report;
        dialogs.File(path).Choose([](TFormCanDatabaseImport& chooser) { chooser.Tick(1, -1, false); }).Report(&report);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(answer);
        form.ButtonImportDatabaseClick();
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("The template already receives a message with the identifier "
                                                          "500.\n\nReplace it with the message Engine of the CAN "
                                                          "database ?"));
        // MB_DEFBUTTON2 makes No the default, so pressing Enter keeps the message the template
        // has.
        EXPECT_EQ(prompts.Asked()[0].Flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        if (answer == IDNO) {
            EXPECT_TRUE(report.contains(QStringLiteral("Engine: the template's message of this identifier was kept")));
            // The channel list is the same for both answers, as the same message comes in again;
            // the report is what tells the two apart.
            EXPECT_EQ(ListTexts(form, 0), (std::vector<QString> {QStringLiteral("Rpm"), QStringLiteral("Coolant")}));
        } else {
            EXPECT_TRUE(report.startsWith(QStringLiteral("Imported 2 signals of 1 message.")));
            // The replaced message's channels were given back and taken again.
            EXPECT_EQ(ListTexts(form, 0), (std::vector<QString> {QStringLiteral("Rpm"), QStringLiteral("Coolant")}));
        }
    }
}

TEST_F(FormCanDatabase, ABrokenFileImportsNothingAndSaysWhere)
{
    TFormCommsSetup form(nullptr, nullptr, &m_doc.Document, 0, &m_record);
    const std::string path = Put("cut.dbc", "BO_ 1280 Engine: 99 Ecu\n SG_ Rpm : 7|16@0+ (1,0) [0|65535] \"rpm\" X\n");
    DialogScript dialogs;
    // The file window is the one dialog scripted, so a chooser or report shown for the broken file
    // would fail the test as unscripted.
    dialogs.File(path);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.ButtonImportDatabaseClick();
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("'") + QString::fromStdString(path)
                  + QStringLiteral("' is not a CAN database that can be read.\n"
                                   "Line 1: the message length 99 is outside 0 to 64\n\nNothing was imported."));
    EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(form.MessageSize(0), 0);
    EXPECT_FALSE(form.ChannelsChanged());
}

// What is not a regular file, or is larger than 64 MB as it is read, is
// refused at once with the message the program's other readers give.
TEST_F(FormCanDatabase, PipesDevicesAndLargeFilesAreRefusedWithoutWaiting)
{
    TFormCommsSetup form(nullptr, nullptr, &m_doc.Document, 0, &m_record);
    const std::string large = Path("large.dbc");
    {
        std::ofstream(large, std::ios::binary) << "";
        // Stretches the empty file to one byte past 64 MB without writing the data, so making it
        // costs next to nothing.
        ASSERT_EQ(truncate(large.c_str(), 64 * 1024 * 1024 + 1), 0);
    }
    struct Case {
        std::string path;
        QString said;
    };
    std::vector<Case> cases = {
        {large, QStringLiteral("'") + QString::fromStdString(large)
                    + QStringLiteral("' is larger than 64 MB; it is not read as a CAN database.")},
    };
    const QString notAFile = QStringLiteral("\nIt is a pipe, a device or a socket, not a file.");
    const std::string fifo = Path("pipe.dbc");
    // Nobody writes to this pipe, so a reader that opened it in the usual way would wait for ever.
    if (mkfifo(fifo.c_str(), 0600) == 0)
        cases.push_back({fifo, QStringLiteral("Cannot open file for read - ") + QString::fromStdString(fifo) + notAFile});
    else
        ADD_FAILURE() << "no pipe could be made in the test's folder";
    // A plain chroot may have no devices.
    if (access("/dev/zero", R_OK) == 0)
        cases.push_back({"/dev/zero", QStringLiteral("Cannot open file for read - /dev/zero") + notAFile});
    // The same window takes all refusals one after the other, which also shows that it stays
    // usable after each.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        DialogScript dialogs;
        dialogs.File(c.path);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        form.ButtonImportDatabaseClick();
        EXPECT_EQ(prompts.Last().Text, c.said);
        EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONERROR);
    }
    EXPECT_EQ(form.MessageSize(0), 0);
}

// The file is read behind the program's progress window: the window's
// thread keeps answering (a timer of the test runs meanwhile) and the
// progress window's Cancel ends the import with nothing changed.
TEST_F(FormCanDatabase, TheReadRunsBehindTheProgressWindowAndCancelStopsIt)
{
    TFormCommsSetup form(nullptr, nullptr, &m_doc.Document, 0, &m_record);
    std::string text;
    text.reserve(9u * 1024 * 1024);
    // More than 8 MB of text, so that the read lasts long enough for the progress window to appear
    // and be cancelled.
    for (int m = 0; text.size() < 8u * 1024 * 1024; ++m) {
        // Bit 31 makes the identifiers extended. The text needs far more messages than the 2048
        // identifiers of the standard kind.
        text += "BO_ " + std::to_string(0x80000000u + static_cast<unsigned>(m)) + " M" + std::to_string(m) + ": 8 Ecu\n";
        // Start bits 7, 15 and so on up to 63 give eight signals of one byte each, which fill the
        // message's 8 bytes.
        for (int s = 0; s < 8; ++s)
            text += " SG_ S" + std::to_string(s) + " : " + std::to_string(8 * s + 7) + "|8@0+ (1,0) [0|255] \"\" X\n";
    }
    const std::string path = Put("large.dbc", text);
    text = std::string();
    DialogScript dialogs;
    // No chooser is scripted: a cancelled read must not get that far, and one that did would fail
    // as an unscripted dialog.
    dialogs.File(path);
    kvrtest::ScriptedPrompts prompts;
    bool shown = false;
    QTimer poll;
    // Runs from the event loop while the click below is still at work. It looks for the visible
    // progress window among the top-level windows, since the test has no pointer to it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<TFormProgressSimple*>(window);
            if (progress == nullptr || !progress->isVisible())
                continue;
            shown = true;
            // The button may not be enabled yet when the window is first seen; the next tick tries
            // again. Once it is clicked the timer stops, so there is no second click.
            if (progress->ButtonCancel->isEnabled()) {
                progress->ButtonCancel->click();
                poll.stop();
            }
        }
    });
    poll.start(5);
    form.ButtonImportDatabaseClick();
    // Also shows that timers ran during the import, since shown is set nowhere but in the poll.
    EXPECT_TRUE(shown);
    EXPECT_EQ(form.MessageSize(0), 0);
    EXPECT_FALSE(form.ChannelsChanged());
    EXPECT_TRUE(form.isEnabled()) << "the window is given back";
}

// Statements that cannot be read are listed with their lines beside what
// was imported; every line is listed, however many there are.
TEST_F(FormCanDatabase, TheReportListsEveryWarningAndRefusal)
{
    TFormCommsSetup form(nullptr, nullptr, &m_doc.Document, 0, &m_record);
    std::string text = "BO_ 1280 Engine: 8 Ecu\n SG_ Rpm : 5|14@0+ (1,0) [0|16383] \"rpm\" X\n";
    for (int n = 0; n < 100; ++n)
        text += " SG_ Bad" + std::to_string(n) + " : 7|99@0+ (1,0) [0|1] \"\" X\n";
    for (int n = 0; n < 60; ++n)
        text += " SG_ Muxed" + std::to_string(n) + " m" + std::to_string(n) + " : 23|8@0+ (1,0) [0|1] \"\" X\n";
    const std::string path = Put("many.dbc", text);
    DialogScript dialogs;
    QString report;
    dialogs.File(path)
        .Choose([](TFormCanDatabaseImport& chooser) {
            const ChooserRow engine = MessageRow(chooser, 0);
            // Rpm and the 60 multiplexed signals. The 100 with a bad length were left out by the
            // reader and have no row.
            ASSERT_EQ(engine.ChildCount(), 61);
            EXPECT_TRUE(engine.Child(60).Text(4).startsWith(QStringLiteral("multiplexed")));
        })
        .Report(&report);
    form.ButtonImportDatabaseClick();
    const QStringList lines = report.split(QLatin1Char('\n'));
    // One line for the import, the heading and 100 lines for the unread signals. The multiplexed
    // ones were unticked in the chooser with their reason, so they add none.
    ASSERT_EQ(lines.size(), 102);
    EXPECT_EQ(lines[0], QStringLiteral("Imported 1 signal of 1 message."));
    EXPECT_EQ(lines[1], QStringLiteral("Not read:"));
    EXPECT_EQ(lines[2], QStringLiteral("Line 3: the signal length 99 is outside 1 to 64; signal Bad0 left out"));
    EXPECT_EQ(lines[101], QStringLiteral("Line 102: the signal length 99 is outside 1 to 64; signal Bad99 left out"));
    EXPECT_FALSE(report.contains(QStringLiteral("more")));
}

TEST_F(FormCanDatabase, ExportWritesTheTemplatesMessagesAndTransmittingTemplatesHaveNone)
{
    TFormCommsSetup form(nullptr, nullptr, &m_doc.Document, 0, &m_record);
    {
        // The first import fills the template so that there is something to export.
        DialogScript dialogs;
        QString report;
        dialogs.File(Put("ecu.dbc", kTwoMessages)).Choose([](TFormCanDatabaseImport&) {}).Report(&report);
        form.ButtonImportDatabaseClick();
    }
    const std::string exported = Path("out.dbc");
    QString report;
    {
        DialogScript dialogs;
        dialogs.File(exported).Report(&report);
        form.ButtonExportDatabaseClick();
    }
    // What a template cannot hold is said.
    EXPECT_TRUE(report.startsWith(QStringLiteral("Exported 2 messages to 'out.dbc'.\n"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("A template keeps no message lengths"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Engine_500: written as a classic frame of 3 bytes, the bytes its "
                                               "channels are read from; a template keeps no message length.")))
        << report.toStdString();
    std::ifstream in(exported, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The exported text goes back through the program's own reader, so the checks below cover the
    // meaning of the file and not its exact wording.
    const DbcReading reading = ReadDbcText(text.str());
    ASSERT_TRUE(reading.Parsed()) << reading.Error;
    ASSERT_EQ(reading.Database.Messages.size(), 2u);
    EXPECT_EQ(reading.Database.Messages[0].Id, 0x500u);
    EXPECT_EQ(reading.Database.Messages[0].Name, "Engine_500");
    // A template keeps no lengths: each message as long as the bytes its channels are read from.
    EXPECT_EQ(reading.Database.Messages[0].Length, 3);
    EXPECT_EQ(reading.Database.Messages[1].Length, 1);
    ASSERT_EQ(reading.Database.Messages[0].Signals.size(), 2u);
    EXPECT_EQ(reading.Database.Messages[0].Signals[1].Name, "Coolant");
    // The offset of -40 has been through the template and back.
    EXPECT_EQ(reading.Database.Messages[0].Signals[1].Offset, -40);
    EXPECT_EQ(reading.Database.Messages[1].Signals[0].Unit, "kPa");

    CAN_COMMS_SETUP transmit;
    transmit.SetDeviceType(commstest::kCanTransmit);
    TFormCommsSetup sender(nullptr, nullptr, &m_doc.Document, 0, &transmit);
    // A transmitting template has both buttons, but greyed.
    EXPECT_FALSE(sender.ButtonImportDatabase->isEnabled());
    EXPECT_FALSE(sender.ButtonExportDatabase->isEnabled());
    RS232_COMMS_SETUP serial;
    TFormCommsSetup port(&serial, nullptr, &m_doc.Document, 1, nullptr);
    // The window is not shown, so isVisible() would be false for any of its children.
    // isVisibleTo() tells whether the button would appear if the window did.
    EXPECT_FALSE(port.ButtonImportDatabase->isVisibleTo(&port));
}

// The channels an import renames are the dictionary's only once the window
// ends with OK; Cancel gives the dictionary back as it was. On a fresh
// installation's dictionary, whose spare user channels the import takes.
TEST_F(FormCanDatabase, CancelGivesTheRenamedChannelsBackAndOkKeepsThem)
{
    dbctest::ShippedDictionaryDocument doc;
    // A copy taken before any import, against which the dictionary is compared after Cancel.
    const ChannelList before(doc.Channels());
    const std::string path = Put("ecu.dbc", kTwoMessages);
    // The same import serves the cancelled and the accepted window. The chooser's own ticks stand,
    // which gives Rpm, Coolant and Oil.
    const auto import = [&](TFormCommsSetup& form) {
        DialogScript dialogs;
        QString report;
        dialogs.File(path).Choose([](TFormCanDatabaseImport&) {}).Report(&report);
        form.ButtonImportDatabaseClick();
        EXPECT_TRUE(report.startsWith(QStringLiteral("Imported 3 signals of 2 messages."))) << report.toStdString();
        EXPECT_EQ(ListTexts(form, 0), (std::vector<QString> {QStringLiteral("Rpm"), QStringLiteral("Coolant")}));
        EXPECT_EQ(ListTexts(form, 1), std::vector<QString> {QStringLiteral("Oil")});
    };
    // The names a dictionary gives the channels of the three imported signals: entries 0 and 1
    // belong to the first message, and 16 is the first of the second.
    const auto names = [](const ChannelList& list, const CAN_COMMS_SETUP& setup) {
        std::vector<std::string> texts;
        for (const int i : {0, 1, 16})
            texts.push_back(list.GetChannelName(setup.GetEntry(i).GetReceivedChannel(), "?", "-"));
        return texts;
    };

    CAN_COMMS_SETUP cancelled = m_record;
    {
        TFormCommsSetup form(nullptr, nullptr, &doc.Document, 0, &cancelled);
        import(form);
        // Looks the imported channels up in the earlier copy, which gives the names the spare
        // channels had before the import renamed them.
        const std::vector<std::string> spares = names(before, form.WorkingCan());
        EXPECT_EQ(spares,
                  (std::vector<std::string> {"User Rotational Speed 1", "User Temperature 1", "User Pressure 1"}));
        form.ButtonCancel->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
        // The window's working record still points to the same channels after Cancel, while the
        // document's dictionary shows their old names again.
        EXPECT_EQ(names(doc.Channels(), form.WorkingCan()), spares);
    }
    EXPECT_TRUE(cancelled == m_record);
    // Goes through all channels of the copy, not just the three that were renamed, and compares
    // them in encoded form, so a change in a unit or a resolution would show as well as one in the
    // name.
    for (const auto& [id, channel] : before.GetChannels()) {
        CHANNEL_LIST_ENTRY was = channel.ToEntry();
        CHANNEL_LIST_ENTRY now;
        ASSERT_TRUE(doc.Channels().TryGetChannel(id, now));
        unsigned char wasBytes[CHANNEL_LIST_ENTRY::kSize];
        unsigned char nowBytes[CHANNEL_LIST_ENTRY::kSize];
        EncodeChannelListEntry(was, wasBytes);
        EncodeChannelListEntry(now, nowBytes);
        EXPECT_TRUE(std::equal(std::begin(wasBytes), std::end(wasBytes), nowBytes)) << "channel " << id;
    }

    CAN_COMMS_SETUP kept = m_record;
    {
        // This import starts from the dictionary that Cancel has just restored, so it finds the
        // same spare channels free.
        TFormCommsSetup form(nullptr, nullptr, &doc.Document, 0, &kept);
        import(form);
        form.ButtonOkClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    // After OK the document itself holds the new names, and the record passed in holds the
    // channels.
    EXPECT_EQ(names(doc.Channels(), kept), (std::vector<std::string> {"Rpm", "Coolant", "Oil"}));
    CHANNEL_LIST_ENTRY coolant;
    ASSERT_TRUE(doc.Channels().TryGetChannel(kept.GetEntry(1).GetReceivedChannel(), coolant));
    EXPECT_NE(coolant.UserDefined, 0);
}

// Messages past a full compound template are named, a few to a line, so
// that a large file's report stays one that can be read.
TEST_F(FormCanDatabase, MessagesPastAFullTemplateAreNamedAFewToALine)
{
    dbctest::ShippedDictionaryDocument doc;
    CAN_COMMS_SETUP record = m_record;
    TFormCommsSetup form(nullptr, nullptr, &doc.Document, 0, &record);
    std::string text;
    // 36 messages for a template that holds 16: M0 to M15 are imported, and the other 20 are named
    // in lines of 8, 8 and 4.
    for (int m = 0; m < 16 + 20; ++m)
        text += "BO_ " + std::to_string(0x200 + m) + " M" + std::to_string(m) + ": 8 Ecu\n SG_ S" + std::to_string(m)
                + " : 7|8@0+ (1,0) [0|255] \"\" X\n";
    DialogScript dialogs;
    QString report;
    dialogs.File(Put("many.dbc", text)).Choose([](TFormCanDatabaseImport&) {}).Report(&report);
    form.ButtonImportDatabaseClick();
    const QString full = QStringLiteral(": all 16 messages of the compound template are in use");
    EXPECT_EQ(report, QStringLiteral("Imported 16 signals of 16 messages.\nNot imported:\n"
                                     "M16, M17, M18, M19, M20, M21, M22, M23")
                          + full + QStringLiteral("\nM24, M25, M26, M27, M28, M29, M30, M31") + full
                          + QStringLiteral("\nM32, M33, M34, M35") + full);
}

// A signal that only a coarser channel holds is shown with its warning
// before OK, and one whose raw values no free channel holds is shown
// unticked with its reason; the report lists both; the chooser's model is
// a sound Qt item model.
TEST_F(FormCanDatabase, TheChooserShowsCoarserChannelsAndRawValuesNoChannelHoldsBeforeOk)
{
    dbctest::ShippedDictionaryDocument doc;
    CAN_COMMS_SETUP record = m_record;
    TFormCommsSetup form(nullptr, nullptr, &doc.Document, 0, &record);
    // On this dictionary Rpm fits its channel. Tiny has steps of 0.001 where the channel has 0.01,
    // so it loses detail but can be taken. Serial reaches 4294967295, which is 429496729500 in
    // steps of 0.01 and past 2147483647, so it cannot.
    const std::string path = Put("fine.dbc", "BO_ 1280 Engine: 8 Ecu\n"
                                             " SG_ Rpm : 5|14@0+ (1,0) [0|16000] \"rpm\" X\n"
                                             " SG_ Tiny : 23|8@0+ (0.001,0) [0|0.255] \"\" X\n"
                                             " SG_ Serial : 39|32@0+ (1,0) [0|4294967295] \"\" X\n");
    const QString warning = QStringLiteral("its resolution 0.001 is finer than the channel's steps of 0.01");
    const QString past = QStringLiteral("its raw values 0 to 4294967295 reach 429496729500 in the channel's steps of "
                                        "0.01, past a 32-bit channel's raw values (-2147483648 to 2147483647)");
    DialogScript dialogs;
    QString report;
    dialogs.File(path)
        .Choose([&](TFormCanDatabaseImport& chooser) {
            // Declared before the tester, so the handler is in place from the tester's first check
            // and is removed after the tester has gone.
            const ModelFaults faults;
            // In Warning mode the tester logs what it finds instead of ending the program, and the
            // handler collects it.
            QAbstractItemModelTester tester(chooser.TreeSignals->model(),
                                            QAbstractItemModelTester::FailureReportingMode::Warning);
            const ChooserRow engine = MessageRow(chooser, 0);
            EXPECT_EQ(engine.Text(4), QStringLiteral("1 signal cannot be taken"));
            EXPECT_EQ(engine.Text(5), QStringLiteral("1 signal into a coarser channel"));
            EXPECT_EQ(engine.Child(0).Text(5), QString());
            EXPECT_EQ(engine.Child(1).Text(5), warning);
            // Still ticked: it is imported, with the warning.
            EXPECT_EQ(engine.Child(1).CheckState(), Qt::Checked);
            const ChooserRow serial = engine.Child(2);
            EXPECT_EQ(serial.Text(4), past);
            EXPECT_EQ(serial.CheckState(), Qt::Unchecked);
            EXPECT_FALSE(serial.Flags() & Qt::ItemIsUserCheckable);
            chooser.Tick(0, 0, false);
            // One signal is cleared and then the whole message ticked, while the tester watches
            // the model's change signals. Rpm and Tiny end up chosen; Serial stays out.
            chooser.Tick(0, -1, true);
            EXPECT_EQ(chooser.Chosen().size(), 2u);
            EXPECT_EQ(ModelFaults::Faults(), std::vector<std::string> {});
        })
        .Report(&report);
    form.ButtonImportDatabaseClick();
    EXPECT_TRUE(report.startsWith(QStringLiteral("Imported 2 signals of 1 message.\n"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Imported into a coarser channel:\nEngine.Tiny: ") + warning))
        << report.toStdString();
    // Unticked, it is not imported: the chooser said why.
    EXPECT_FALSE(report.contains(QStringLiteral("Engine.Serial"))) << report.toStdString();
    EXPECT_EQ(ListTexts(form, 0), (std::vector<QString> {QStringLiteral("Rpm"), QStringLiteral("Tiny")}));
}

// The report box is as wide as its longest line, within the screen's work
// area (a longer line wraps, never cut behind a scroll bar sideways), and as
// high as its lines, as they wrap, where that fits.
TEST_F(FormCanDatabase, TheReportBoxIsWideEnoughForItsLinesWithinTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Names whose notes fit a line, wrap, and wrap to more lines than the
    // box holds by their count alone.
    const struct {
        // The count of x's added to each signal name. One short name must fit on a line; a name of
        // more than 400 letters must wrap; four of those need more lines than there are notes.
        int nameLength;
        int signalCount;
    } cases[] = {{30, 1}, {400, 1}, {400, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.signalCount) + " of " + std::to_string(c.nameLength));
        CAN_COMMS_SETUP record = m_record;
        TFormCommsSetup form(nullptr, nullptr, &m_doc.Document, 0, &record);
        // Each note says the name the channel gets instead.
        std::string text = "BO_ 1280 Engine: 8 Ecu\n";
        std::vector<std::string> names;
        for (int n = 0; n < c.signalCount; ++n) {
            names.push_back("Signal" + std::to_string(n) + std::string(static_cast<std::size_t>(c.nameLength), 'x'));
            // Start bits 7, 15, 23 and 31: one byte for each signal, so they do not overlap.
            text += " SG_ " + names.back() + " : " + std::to_string(7 + 8 * n) + "|8@0+ (1,0) [0|255] \"\" X\n";
        }
        DialogScript dialogs;
        QString report;
        int widest = 0;
        QSize box;
        QSize memo;
        bool inside = false;
        // -1 is no valid result here, so the checks for 0 below fail if the report was not looked
        // at.
        int sideways = -1;
        int below = -1;
        int noteLines = 0;
        dialogs.File(Put("long.dbc", text))
            .Choose([](TFormCanDatabaseImport&) {})
            .Report(&report, [&](TFormMemoMessageBox& shown) {
                // Measured line by line in the memo's own font, before any wrapping.
                for (const QString& line : shown.MemoMessage->toPlainText().split(QLatin1Char('\n')))
                    widest = std::max(widest, shown.MemoMessage->fontMetrics().horizontalAdvance(line));
                // The seam gets the box before it is shown, so the step shows it itself to have
                // the window laid out and its sizes real.
                shown.show();
                box = shown.frameGeometry().size();
                memo = shown.MemoMessage->size();
                inside = shown.rect().contains(shown.MemoMessage->geometry());
                // Lets pending layout events run before the scroll bars are read; a maximum of 0
                // means there is nothing to scroll to.
                QCoreApplication::processEvents();
                sideways = shown.MemoMessage->horizontalScrollBar()->maximum();
                below = shown.MemoMessage->verticalScrollBar()->maximum();
                // A block is one line of the text however often it wraps, so the last block is the
                // last signal's note, and its layout tells how many lines it takes on the screen.
                const QTextBlock note = shown.MemoMessage->document()->lastBlock();
                EXPECT_TRUE(note.text().contains(QString::fromStdString(names.back())));
                noteLines = note.layout() != nullptr ? note.layout()->lineCount() : 0;
                shown.hide();
            });
        form.ButtonImportDatabaseClick();
        // Makes sure the long names really reached the report; without them the size checks would
        // prove nothing.
        for (const std::string& name : names)
            ASSERT_TRUE(report.contains(QString::fromStdString(name))) << report.toStdString();
        EXPECT_TRUE(inside) << "the box shows its whole list";
        EXPECT_EQ(sideways, 0) << "a line is cut behind the scroll bar";
        EXPECT_EQ(below, 0) << "the few lines are not all in sight";
        EXPECT_LE(box.width(), area.width());
        EXPECT_LE(box.height(), area.height());
        // The short name needs a memo wider than its longest line and no wrap. The long ones are
        // wider than the screen's work area, so the box has to come within 40 pixels of that width
        // and wrap the note.
        if (c.nameLength == 30) {
            EXPECT_GT(widest, 374);
            EXPECT_GT(memo.width(), widest) << "the longest line is cut";
            EXPECT_EQ(noteLines, 1);
        } else {
            EXPECT_GT(widest, area.width());
            EXPECT_GT(box.width(), area.width() - 40) << "as wide as the screen allows";
            EXPECT_GE(noteLines, 2) << "the note wraps";
        }
    }
}

} // namespace
