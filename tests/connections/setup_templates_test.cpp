/*
 * Saves a device's connection setup to a template file, loads it into another device through the
 * connections form, and checks the bytes, the receiving device and the messages shown. The fixture
 * puts two J444 devices, Front and Rear, into the document before it builds the form. A test picks
 * a device by its tree text, which also makes it the target of the next command, and the file
 * dialog is answered by a scripted path. Loads that are refused or clash must leave the device
 * equal to a clone taken beforehand.
 */
#include "connections/form_connections.h"

#include "app/channels/kvr_channel_services.h"
#include "app/files/file_manager.h"
#include "device/pins_manager.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"
#include "tests/connections/dialog_turns.h"
#include "tests/connections/pin_fixture.h"
#include "tests/support/scripted_prompts.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

using conntest::DialogTurns;
using conntest::PinFixture;

// Binary mode keeps the bytes unchanged, so offsets and sizes can be compared exactly. A file that
// cannot be opened gives an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads in the host's byte order; memcpy allows an unaligned offset. The caller must make sure
// that at + 4 lies within the bytes.
std::int32_t Int32At(const std::string& bytes, std::size_t at)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The one text expected for every refused load, whether the device type, version, tag, length or
// the file itself is at fault.
const QString kIncompatible = QStringLiteral(
    "Incompatible device type.\r\n\r\nThe connection setup template is not compatible with this device type.");

class SetupTemplatesTest : public ::testing::Test {
protected:
    SetupTemplatesTest()
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        // Done before the form is built, so that values left under this key by an earlier run
        // cannot influence it.
        reg.DeleteKey(QStringLiteral("Connections Form"));
        Front = Fixture.J444;
        Front->SetName("Front");
        Front->SetSerialNumber(3);
        Rear = Fixture.Add(4);
        Rear->SetName("Rear");
        Rear->SetSerialNumber(9);
        Rear->SetCanBus(1);
        Rear->SetBaseAddress(0x110);
        // The devices above are fully set up first, because the form's tree is searched by their
        // names and types.
        form = std::make_unique<TFormKVRConnections>(nullptr, &Fixture.Document);
        form->show();
    }
    ~SetupTemplatesTest() override { form->reject(); }

    // Finds the device by its exact tree text at any depth and makes it current. The item carries
    // the device pointer as an integer under UserRole. When nothing matches, the test is marked
    // failed, the selection stays as it was and null is returned.
    IQuarnDevice* Working(const QString& text)
    {
        const QList<QTreeWidgetItem*> found = form->TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty()) {
            ADD_FAILURE() << text.toStdString();
            return nullptr;
        }
        form->TreeView1->setCurrentItem(found.front());
        return reinterpret_cast<IQuarnDevice*>(found.front()->data(0, Qt::UserRole).value<quintptr>());
    }
    std::string Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
    // Runs the command with the file dialog answered by the path.
    void Run(void (TFormKVRConnections::*command)(), const std::string& path, QString* title = nullptr)
    {
        // The answer is queued before the command runs, since the command opens the file dialog
        // itself and returns only after it closes.
        DialogTurns turns;
        turns.ThenA<TFormFileManager>([path, title](TFormFileManager& files) {
            if (title)
                *title = files.windowTitle();
            files.FileName = path;
            return int(QDialog::Accepted);
        });
        ((*form).*command)();
    }
    void Save(const QString& device, const std::string& path, QString* title = nullptr)
    {
        Working(device);
        Run(&TFormKVRConnections::SaveSetupTemplate, path, title);
    }
    void Load(const QString& device, const std::string& path, QString* title = nullptr)
    {
        Working(device);
        Run(&TFormKVRConnections::LoadSetupTemplate, path, title);
    }
    static IInputPin* Input(IQuarnDevice* device, std::uint16_t index)
    {
        return InterfaceOf<IPinsManager>(device)->GetInputPinByIndex(index);
    }

    kvrtest::ScriptedPrompts prompts;
    KvrChannelWindowsScope services;
    PinFixture Fixture;
    IQuarnDevice* Front;
    IQuarnDevice* Rear;
    QTemporaryDir dir;
    // Declared last so that it is destroyed first, while the document it was given a pointer to
    // still exists.
    std::unique_ptr<TFormKVRConnections> form;
};

TEST_F(SetupTemplatesTest, TheFileIsOneDeviceBlock)
{
    QString title;
    Save(QStringLiteral("Front (J444)"), Path("front.qrncst"), &title);
    EXPECT_EQ(title, QStringLiteral("Save Connection Setup Template"));
    const std::string bytes = ReadAll(Path("front.qrncst"));
    // The header takes 16 + 240 = 256 bytes, and the checks below index into it, so a shorter file
    // must stop the test here.
    ASSERT_GT(bytes.size(), 256u);
    // The explicit length keeps the two trailing zeros, which a plain C string would lose.
    EXPECT_EQ(bytes.substr(0, 8), std::string("GEXNET\0\0", 8));
    EXPECT_EQ(Int32At(bytes, 8), 118);
    // The header stores the length of the whole file, itself included.
    EXPECT_EQ(Int32At(bytes, 12), static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(bytes.substr(16, 12), std::string("gexnet info\0", 12));
    EXPECT_EQ(Int32At(bytes, 16 + 64), 1);
    EXPECT_EQ(bytes[16 + 68], 0);
    EXPECT_EQ(bytes[16 + 69], 0);
    EXPECT_EQ(bytes[16 + 70], 0x1A);
    EXPECT_EQ(bytes.substr(16 + 71, 240 - 71), std::string(240 - 71, '\0'));
    EXPECT_TRUE(prompts.Asked().empty());
}

TEST_F(SetupTemplatesTest, AnExpanderTemplateCopiesTheSetupButNotTheIdentity)
{
    IQuarnDevice* front = Working(QStringLiteral("Front (J444)"));
    IInputPin* pin = Input(front, 2);
    pin->SetChannelId(conntest::kTemperatureChannel);
    ASSERT_TRUE(CCalibrationFactory::Instance()->CreateDefaultForPin(pin));
    pin->GetCalibration()->SetName("Probe");
    pin->SetChannelDefault(44);
    front->SetDiagnosticChannel(8911);
    // The template has no channel on pin 5, so this one must be gone after the load: loading
    // replaces the pins and does not merge them.
    Input(Working(QStringLiteral("Rear (J444)")), 5)->SetChannelId(conntest::kUnitlessChannel);
    Save(QStringLiteral("Front (J444)"), Path("front.qrncst"));
    // The template's base address must not clash with the source's.
    front->SetBaseAddress(0x130);

    QString title;
    Load(QStringLiteral("Rear (J444)"), Path("front.qrncst"), &title);
    EXPECT_EQ(title, QStringLiteral("Select Connection Setup Template"));
    EXPECT_TRUE(prompts.Asked().empty());
    IQuarnDevice* rear = Working(QStringLiteral("Rear (J444)"));
    ASSERT_NE(rear, nullptr);
    EXPECT_EQ(rear->GetName(), "Rear");
    EXPECT_EQ(rear->GetSerialNumber(), 9);
    EXPECT_EQ(rear->GetCanBus(), 1);
    // The base address belongs to the setup, unlike name, serial number and bus: Rear gives up
    // 0x110 for the 0x0F0 Front had when it was saved.
    EXPECT_EQ(rear->GetBaseAddress(), 0x0F0u);
    EXPECT_EQ(rear->GetDiagnosticChannel(), 8911);
    // Device, parent and config links must lead to the form's working copy and the document, not
    // to anything used while reading the file.
    EXPECT_EQ(rear->GetParent(), form->WorkingCopy());
    EXPECT_EQ(rear->GetConfig(), &Fixture.Document);
    IInputPin* copied = Input(rear, 2);
    EXPECT_EQ(copied->GetChannelId(), conntest::kTemperatureChannel);
    EXPECT_EQ(copied->GetChannelDefault(), 44);
    ASSERT_NE(copied->GetCalibration(), nullptr);
    EXPECT_EQ(copied->GetCalibration()->GetName(), "Probe");
    EXPECT_EQ(copied->GetDevice(), rear);
    EXPECT_EQ(Input(rear, 5)->GetChannelId(), 0);
    // The old channel left, the template's came.
    const int level = Fixture.Document.GetIdentLevel() - 1;
    EXPECT_EQ(Fixture.Document.GetRemovedIdents(level).count(conntest::kUnitlessChannel), 1u);
    // An exact match: the diagnostic channel counts as added just like the pin's channel, and
    // nothing else may appear.
    EXPECT_EQ(Fixture.Document.GetAddedIdents(level),
              (IdentSet {conntest::kTemperatureChannel, 8911}));
    // The pin lists show the loaded pins.
    bool listed = false;
    QTreeWidget* inputs = form->PinListView(TFormKVRConnections::InputList);
    for (int i = 0; i < inputs->topLevelItemCount(); ++i)
        listed |= inputs->topLevelItem(i)->text(3) == QStringLiteral("Oil Temp [C]");
    EXPECT_TRUE(listed);
}

TEST_F(SetupTemplatesTest, ATemplateClashingWithAnotherDeviceIsUndone)
{
    Save(QStringLiteral("Front (J444)"), Path("front.qrncst"));
    IQuarnDevice* rear = Working(QStringLiteral("Rear (J444)"));
    // The clone has no parent, so the test owns it and releases it through Destroy.
    const std::unique_ptr<IQuarnDevice, void (*)(IQuarnDevice*)> before(rear->Clone(nullptr),
                                                                        [](IQuarnDevice* d) { d->Destroy(); });
    prompts.Then(IDOK);
    // Front still sits on 0x0F0, the address in the template, so Rear would become a duplicate and
    // has to return to 0x110.
    Load(QStringLiteral("Rear (J444)"), Path("front.qrncst"));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Duplicate Entry"));
    EXPECT_TRUE(rear->IsEqual(before.get()));
    EXPECT_EQ(rear->GetBaseAddress(), 0x110u);
}

TEST_F(SetupTemplatesTest, RefusedFilesLeaveTheDeviceAsItWas)
{
    Save(QStringLiteral("(GEX)"), Path("gex.qrncst"));
    Save(QStringLiteral("Front (J444)"), Path("front.qrncst"));
    std::string old = ReadAll(Path("front.qrncst"));
    // Byte 8 is the low byte of the version number, so this turns 118 into 117 and leaves the rest
    // intact.
    old[8] = 117;
    WriteAll(Path("v117.qrncst"), old);
    WriteAll(Path("short.qrncst"), old.substr(0, 200));
    std::string tag = ReadAll(Path("front.qrncst"));
    tag[0] = 'X';
    WriteAll(Path("tag.qrncst"), tag);
    const std::string body = ReadAll(Path("front.qrncst"));
    // Header and tag stay intact, but the stored length is now 40 bytes more than the file holds.
    WriteAll(Path("cut.qrncst"), body.substr(0, body.size() - 40));

    IQuarnDevice* rear = Working(QStringLiteral("Rear (J444)"));
    // Gives Rear a setting it could lose, so that the comparison with the clone would notice a
    // partial load.
    Input(rear, 1)->SetChannelId(conntest::kUnitlessChannel);
    const std::unique_ptr<IQuarnDevice, void (*)(IQuarnDevice*)> before(rear->Clone(nullptr),
                                                                        [](IQuarnDevice* d) { d->Destroy(); });
    // One clone serves all rounds because no refused file may change Rear. The last name is never
    // written, which covers a file that does not exist.
    for (const char* name : {"gex.qrncst", "v117.qrncst", "short.qrncst", "tag.qrncst", "cut.qrncst",
                             "missing.qrncst"}) {
        prompts.Then(IDOK);
        Load(QStringLiteral("Rear (J444)"), Path(name));
        EXPECT_EQ(prompts.Last().Text, kIncompatible) << name;
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Load Setup Template"));
        EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
        EXPECT_TRUE(rear->IsEqual(before.get())) << name;
    }
    // Version 118 of the same file is taken.
    old[8] = 118;
    WriteAll(Path("v118.qrncst"), old);
    // Moves Front off 0x0F0; otherwise this valid template would be turned down as a duplicate
    // address.
    Working(QStringLiteral("Front (J444)"))->SetBaseAddress(0x130);
    // The refusals above have already been recorded, so a silent load is shown by the count not
    // growing.
    const std::size_t asked = prompts.Asked().size();
    Load(QStringLiteral("Rear (J444)"), Path("v118.qrncst"));
    EXPECT_EQ(prompts.Asked().size(), asked);
    EXPECT_EQ(rear->GetBaseAddress(), 0x0F0u);
}

TEST_F(SetupTemplatesTest, AFailedWriteIsReported)
{
    prompts.Then(IDOK);
    // The folder does not exist inside the temporary directory, so the file cannot be created.
    Save(QStringLiteral("(GEX)"), Path("no-such-folder/gex.qrncst"));
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Failed to save setup template.\r\n\r\nAn unexpected error occurred."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Save Setup Template"));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
}

TEST_F(SetupTemplatesTest, ThePeripheralMenuRunsTheCommands)
{
    Working(QStringLiteral("(GEX)"));
    QMenu* menu = form->DeviceMenu();
    ASSERT_EQ(menu, form->PopupMenuSlaveConnections);
    QAction* save = nullptr;
    QAction* load = nullptr;
    // Actions are found by text, not position. QAction::text() keeps the ampersand of the
    // shortcut, so it is part of the comparison.
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("&Save Setup Template..."))
            save = action;
        if (action->text() == QStringLiteral("&Load Setup Template..."))
            load = action;
    }
    ASSERT_NE(save, nullptr);
    ASSERT_NE(load, nullptr);
    {
        DialogTurns turns;
        // One cancelled dialog for each command; cancelling must end it without a message.
        turns.ThenA<TFormFileManager>([](TFormFileManager&) { return int(QDialog::Rejected); });
        turns.ThenA<TFormFileManager>([](TFormFileManager&) { return int(QDialog::Rejected); });
        save->trigger();
        load->trigger();
    }
    EXPECT_TRUE(prompts.Asked().empty());
}

} // namespace
