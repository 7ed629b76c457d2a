#include "commssetup/windows/form_can_database_import.h"
#include "commssetup/windows/form_comms_setup.h"

#include "app/controls/toggle_list_box.h"
#include "app/dialogs/dialog_seam.h"
#include "channels/dictionary/channel_list.h"
#include "comms/dbc_reader.h"
#include "tests/commssetup/can_database_fixture.h"
#include "tests/commssetup/test_form_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Answers the file dialog and the chooser of each click in turn.
class DialogScript : public IDialogSeam {
public:
    DialogScript() : m_previous(SetDialogSeam(this)) {}
    ~DialogScript() override
    {
        SetDialogSeam(m_previous);
        EXPECT_TRUE(m_steps.empty()) << "a scripted dialog was not shown";
    }
    DialogScript& File(const std::string& path)
    {
        m_steps.push_back([path](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            files.selectFile(QString::fromStdString(path));
            return int(QDialog::Accepted);
        });
        return *this;
    }
    DialogScript& Choose(std::function<void(TFormCanDatabaseImport&)> choose)
    {
        m_steps.push_back([choose](QDialog& dialog) {
            auto& chooser = dynamic_cast<TFormCanDatabaseImport&>(dialog);
            choose(chooser);
            return int(QDialog::Accepted);
        });
        return *this;
    }
    int Exec(QDialog& dialog) override
    {
        if (m_steps.empty()) {
            ADD_FAILURE() << "unscripted dialog " << dialog.objectName().toStdString();
            return QDialog::Rejected;
        }
        auto step = std::move(m_steps.front());
        m_steps.pop_front();
        return step(dialog);
    }

private:
    IDialogSeam* m_previous;
    std::deque<std::function<int(QDialog&)>> m_steps;
};

const char* const kTwoMessages = "BU_: Ecu\n"
                                 "BO_ 1280 Engine: 8 Ecu\n"
                                 " SG_ Rpm : 7|16@0+ (1,0) [0|65535] \"rpm\" Logger\n"
                                 " SG_ Coolant : 23|8@0- (0.5,-40) [-104|23.5] \"C\" Logger\n"
                                 " SG_ Spare : 28|4@0+ (1,0) [0|15] \"\" Logger\n"
                                 "BO_ 1281 Chassis: 8 Ecu\n"
                                 " SG_ Oil : 7|8@0+ (4,0) [0|1020] \"kPa\" Logger\n"
                                 "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 1000;\n"
                                 "BA_ \"GenMsgCycleTime\" BO_ 1280 20;\n";

class FormCanDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_record.SetDeviceType(commstest::kCanReceive);
        m_record.SetName("Engine");
        m_record.SetReceiveTimeout(100);
    }
    std::string Put(const std::string& name, const std::string& text)
    {
        const std::string path = m_folder.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string Path(const std::string& name) const
    {
        return m_folder.filePath(QString::fromStdString(name)).toStdString();
    }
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
    dialogs.File(path).Choose([](TFormCanDatabaseImport& chooser) {
        ASSERT_EQ(chooser.TreeSignals->topLevelItemCount(), 2);
        const QTreeWidgetItem* engine = chooser.TreeSignals->topLevelItem(0);
        EXPECT_EQ(engine->text(0), QStringLiteral("Engine"));
        EXPECT_EQ(engine->text(1), QStringLiteral("Ecu"));
        EXPECT_EQ(engine->text(2), QStringLiteral("500"));
        EXPECT_EQ(engine->text(3), QStringLiteral("20 ms"));
        EXPECT_EQ(engine->child(0)->text(0), QStringLiteral("Rpm  7|16@0+ [rpm]"));
        EXPECT_EQ(engine->checkState(0), Qt::Checked);
        chooser.resize(640, 400);
        EXPECT_TRUE(chooser.grab().save(kvrtest::ArtefactPath(QStringLiteral("can-database-import.png"))));
        // Leaving one signal out makes its message partly ticked.
        chooser.Tick(0, 1, false);
        EXPECT_EQ(engine->checkState(0), Qt::PartiallyChecked);
    });
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.ButtonImportDatabaseClick();
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("Imported 2 signals of 2 messages.\n\nNot imported:\n"
                             "Engine.Spare: not on a byte boundary: its lowest bit is bit 1 of byte 3, "
                             "and an entry's mask starts at bit 0 of a byte"));
    EXPECT_TRUE(form.ChannelsChanged());
    EXPECT_TRUE(form.RadioButtonCompound->isChecked());
    EXPECT_EQ(form.StringGridIdentifiers->item(0, 2)->text(), QStringLiteral("0500"));
    EXPECT_EQ(form.StringGridIdentifiers->item(1, 2)->text(), QStringLiteral("0501"));
    EXPECT_EQ(form.StringGridIdentifiers->item(1, 3)->text(), QStringLiteral("07FF"));
    EXPECT_EQ(ListTexts(form, 0), std::vector<QString> {QStringLiteral("Rpm")});
    EXPECT_EQ(ListTexts(form, 1), std::vector<QString> {QStringLiteral("Oil")});

    form.ButtonOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(m_record.IsCompound());
    EXPECT_EQ(m_record.GetChannelCount(0), 1);
    EXPECT_EQ(m_record.GetEntry(16).GetMultiplier(), 4);
}

TEST_F(FormCanDatabase, AMessageOfAnIdentifierHeldIsReplacedOnlyWhenTheUserSaysSo)
{
    const std::string path = Put("ecu.dbc", kTwoMessages);
    for (const int answer : {IDNO, IDYES}) {
        CAN_COMMS_SETUP record = m_record;
        TFormCommsSetup form(nullptr, nullptr, &m_doc.Document, 0, &record);
        {
            DialogScript dialogs;
            dialogs.File(path).Choose([](TFormCanDatabaseImport& chooser) { chooser.Tick(1, -1, false); });
            kvrtest::ScriptedPrompts prompts;
            prompts.Then(IDOK);
            form.ButtonImportDatabaseClick();
        }
        ASSERT_FALSE(form.RadioButtonCompound->isChecked()) << "one message makes a single message";
        ASSERT_EQ(ListTexts(form, 0).size(), 2u);

        DialogScript dialogs;
        dialogs.File(path).Choose([](TFormCanDatabaseImport& chooser) { chooser.Tick(1, -1, false); });
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(answer).Then(IDOK);
        form.ButtonImportDatabaseClick();
        ASSERT_EQ(prompts.Asked().size(), 2u);
        EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("The template already receives a message with the identifier "
                                                          "500.\n\nReplace it with the message Engine of the CAN "
                                                          "database ?"));
        EXPECT_EQ(prompts.Asked()[0].Flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        if (answer == IDNO) {
            EXPECT_TRUE(prompts.Last().Text.contains(
                QStringLiteral("Engine: the template's message of this identifier was kept")));
            EXPECT_EQ(ListTexts(form, 0), (std::vector<QString> {QStringLiteral("Rpm"), QStringLiteral("Coolant")}));
        } else {
            EXPECT_TRUE(prompts.Last().Text.startsWith(QStringLiteral("Imported 2 signals of 1 messages.")));
            // The replaced message's channels were given back and taken again.
            EXPECT_EQ(ListTexts(form, 0), (std::vector<QString> {QStringLiteral("Rpm"), QStringLiteral("Coolant")}));
        }
    }
}

TEST_F(FormCanDatabase, ABrokenFileImportsNothingAndSaysWhere)
{
    TFormCommsSetup form(nullptr, nullptr, &m_doc.Document, 0, &m_record);
    const std::string path = Put("cut.dbc", "BO_ 1280 Engine: 8 Ecu\n SG_ Rpm : 7|16@0+ (1,0) [0|65535] \"rpm");
    DialogScript dialogs;
    dialogs.File(path);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.ButtonImportDatabaseClick();
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("'") + QString::fromStdString(path)
                  + QStringLiteral("' is not a CAN database that can be read.\n"
                                   "Line 2: the text that starts here does not end\n\nNothing was imported."));
    EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(form.MessageSize(0), 0);
    EXPECT_FALSE(form.ChannelsChanged());
}

TEST_F(FormCanDatabase, ExportWritesTheTemplatesMessagesAndTransmittingTemplatesHaveNone)
{
    TFormCommsSetup form(nullptr, nullptr, &m_doc.Document, 0, &m_record);
    {
        DialogScript dialogs;
        dialogs.File(Put("ecu.dbc", kTwoMessages)).Choose([](TFormCanDatabaseImport&) {});
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        form.ButtonImportDatabaseClick();
    }
    const std::string exported = Path("out.dbc");
    {
        DialogScript dialogs;
        dialogs.File(exported);
        form.ButtonExportDatabaseClick();
    }
    std::ifstream in(exported, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const DbcReading reading = ReadDbcText(text.str());
    ASSERT_TRUE(reading.Parsed()) << reading.Error;
    ASSERT_EQ(reading.Database.Messages.size(), 2u);
    EXPECT_EQ(reading.Database.Messages[0].Id, 0x500u);
    EXPECT_EQ(reading.Database.Messages[0].Name, "Engine_500");
    ASSERT_EQ(reading.Database.Messages[0].Signals.size(), 2u);
    EXPECT_EQ(reading.Database.Messages[0].Signals[1].Name, "Coolant");
    EXPECT_EQ(reading.Database.Messages[0].Signals[1].Offset, -40);
    EXPECT_EQ(reading.Database.Messages[1].Signals[0].Unit, "kPa");

    CAN_COMMS_SETUP transmit;
    transmit.SetDeviceType(commstest::kCanTransmit);
    TFormCommsSetup sender(nullptr, nullptr, &m_doc.Document, 0, &transmit);
    EXPECT_FALSE(sender.ButtonImportDatabase->isEnabled());
    EXPECT_FALSE(sender.ButtonExportDatabase->isEnabled());
    RS232_COMMS_SETUP serial;
    TFormCommsSetup port(&serial, nullptr, &m_doc.Document, 1, nullptr);
    EXPECT_FALSE(port.ButtonImportDatabase->isVisibleTo(&port));
}

// The channels an import renames are the dictionary's only once the window
// ends with OK; Cancel gives the dictionary back as it was. On a fresh
// installation's dictionary, whose spare user channels the import takes.
TEST_F(FormCanDatabase, CancelGivesTheRenamedChannelsBackAndOkKeepsThem)
{
    dbctest::ShippedDictionaryDocument doc;
    const ChannelList before(doc.Channels());
    const std::string path = Put("ecu.dbc", kTwoMessages);
    const auto import = [&](TFormCommsSetup& form) {
        DialogScript dialogs;
        dialogs.File(path).Choose([](TFormCanDatabaseImport&) {});
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        form.ButtonImportDatabaseClick();
        EXPECT_TRUE(prompts.Last().Text.startsWith(QStringLiteral("Imported 3 signals of 2 messages.")))
            << prompts.Last().Text.toStdString();
        EXPECT_EQ(ListTexts(form, 0), (std::vector<QString> {QStringLiteral("Rpm"), QStringLiteral("Coolant")}));
        EXPECT_EQ(ListTexts(form, 1), std::vector<QString> {QStringLiteral("Oil")});
    };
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
        const std::vector<std::string> spares = names(before, form.WorkingCan());
        EXPECT_EQ(spares,
                  (std::vector<std::string> {"User Rotational Speed 1", "User Temperature 1", "User Pressure 1"}));
        form.ButtonCancel->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(names(doc.Channels(), form.WorkingCan()), spares);
    }
    EXPECT_TRUE(cancelled == m_record);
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
        TFormCommsSetup form(nullptr, nullptr, &doc.Document, 0, &kept);
        import(form);
        form.ButtonOkClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(names(doc.Channels(), kept), (std::vector<std::string> {"Rpm", "Coolant", "Oil"}));
    CHANNEL_LIST_ENTRY coolant;
    ASSERT_TRUE(doc.Channels().TryGetChannel(kept.GetEntry(1).GetReceivedChannel(), coolant));
    EXPECT_NE(coolant.UserDefined, 0);
}

} // namespace
