/*
 * Builds the about box against fake firmware sources and a scratch registry, then compares its
 * rows, labels and dialog result with expected values. The fixture keeps the registry in a
 * temporary folder and stores an installed version before its tests. A test first writes the files
 * or strings it needs and only then constructs the form, because the constructor fills the rows.
 * Two tests near the end use the program's own loaders instead; their file names are shared
 * between processes, so both hold a lock file meanwhile.
 */
#include "app/shell/about_box.h"

#include "app/controls/std_controls.h"
#include "display/display_module_firmware_services.h"
#include "app/shell/firmware_services.h"
#include "comms/device_comms.h"
#include "firmware/main_form_firmware_helper.h"
#include "foundation/device_family.h"
#include "foundation/file_utils.h"
#include "foundation/registry_keys.h"
#include "foundation/version_info.h"
#include "platform/ansi_text.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/srecord_writer.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLockFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <map>

#include <unistd.h>

namespace {

const char* const kFileNotFound = "(File not found)";

// Firmware files with names of this test process, so that runs side by side
// never see each other's files in the program's folder.
std::string ProcessFileName(const std::string& name)
{
    // With process id 4711, "dm.bin" becomes "about-test-4711-dm.bin".
    return "about-test-" + std::to_string(getpid()) + "-" + name;
}

std::string InProgramFolder(const std::string& name)
{
    return AppendPathName(GetApplicationDirectory(), name);
}

// The loaders' own file names beside the program, which ctest's processes
// share: the tests that write them and the one that needs them absent take
// turns.
class HexNamesBesideProgram {
public:
    HexNamesBesideProgram() : m_lock(AnsiToUnicode(InProgramFolder("about-box-hex-names.lock")))
    {
        // Waits up to a minute for another process to finish its turn. This has to be an EXPECT,
        // since the ASSERT macros return from the function and cannot be used in a constructor.
        // QLockFile's destructor gives the lock back.
        EXPECT_TRUE(m_lock.tryLock(60000));
    }

private:
    QLockFile m_lock;
};

// The loaders' HEX files read as their first line of text, standing in for
// the firmware subsystem.
class FakeFirmware : public IFirmwareServices, public IDisplayModuleFirmwareServices {
public:
    // The setter hands back the services it replaces; they are kept so that the destructor can
    // reinstall them.
    FakeFirmware() : m_previousDm(SetDisplayModuleFirmwareServices(this)) {}
    ~FakeFirmware() override
    {
        SetDisplayModuleFirmwareServices(m_previousDm);
        for (const std::string& path : m_written)
            QFile::remove(AnsiToUnicode(path));
    }

    std::string GetHexFileName(FirmwareLoaderKind kind) override
    {
        // A loader kind that is not in the map makes at() throw std::out_of_range instead of
        // yielding an empty name.
        static const std::map<FirmwareLoaderKind, std::string> names = {
            {FirmwareLoaderKind::RQV3, "rqv3.hex"}, {FirmwareLoaderKind::RQV2, "rqv2.hex"},
            {FirmwareLoaderKind::NQV, "nqv.hex"},   {FirmwareLoaderKind::GEX, "gex.hex"},
            {FirmwareLoaderKind::ZGEX, "zgex.hex"}};
        return ProcessFileName(names.at(kind));
    }
    // Fails alike for a file that is absent and for one whose first line is blank, so both rows
    // read "(File not found)".
    bool FindVersionInFile(FirmwareLoaderKind kind, const std::string& path, std::string& version) override
    {
        // Pins the path the box passes in: the program's folder joined with the name given out
        // above.
        EXPECT_EQ(path, InProgramFolder(GetHexFileName(kind)));
        QFile file(AnsiToUnicode(path));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // Only the first line counts: "RQV2 4.05\n:10000000\n" gives "RQV2 4.05".
        version = file.readLine().trimmed().toStdString();
        return !version.empty();
    }
    std::string GetDisplayModuleFirmwareFileName() override { return ProcessFileName("dm.bin"); }

    // A failed ASSERT leaves only this function, not the calling test. The content reaches the
    // disk when the local QFile is destroyed, so a form built after the call sees it whole.
    void Write(const std::string& name, const std::string& content)
    {
        const std::string path = InProgramFolder(name);
        QFile file(AnsiToUnicode(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path;
        file.write(content.c_str());
        // Noted only once the file could be opened; the destructor removes what is listed here.
        m_written.push_back(path);
    }

private:
    IDisplayModuleFirmwareServices* m_previousDm;
    std::vector<std::string> m_written;
};

class FakeFirmwareHelper : public IMainFormFirmwareHelper {
public:
    std::string GetUpgradeFileName() override { return "kvr-upgrade.pkg"; }
    std::string GetPackageVersion() override { return packageVersion; }
    bool UpgradeFirmware(QWidget*) override
    {
        ADD_FAILURE() << "the about box upgrades nothing";
        return false;
    }

    // Empty unless a test sets it, and the box then shows the package as not found.
    std::string packageVersion;
};

// Writes to the machine hive in force at the time of the call, so a CScopedRegistryHives must
// already exist.
void WriteMachineAppString(const char* name, const QString& value)
{
    CMachineHiveWriter reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(AnsiToUnicode(GetAppKeyPath()), true));
    reg.WriteString(QString::fromLatin1(name), value);
}

class AboutBoxTest : public ::testing::Test {
protected:
    AboutBoxTest()
        : m_scope({m_dir.filePath("user.db"), m_dir.filePath("machine.db")})
    {
    }
    void SetUp() override { WriteMachineAppString("Install Version", QStringLiteral("1.7.3")); }

    static QStringList Column(const TFormAbout& form, int column)
    {
        QStringList texts;
        for (int i = 0; i < form.TLvSupportedDevices->topLevelItemCount(); ++i)
            texts << form.TLvSupportedDevices->topLevelItem(i)->text(column);
        return texts;
    }
    // The expected first column in display order. Tests index into it: the package is row 0, rqv3
    // 1, rqv2 2, nqv 3, the display module 4, gex 5 and zgex 6.
    QStringList Captions() const
    {
        QStringList captions{QStringLiteral("kvr-upgrade.pkg")};
        for (const char* name : {"rqv3.hex", "rqv2.hex", "nqv.hex", "dm.bin", "gex.hex", "zgex.hex"})
            captions << AnsiToUnicode(ProcessFileName(name));
        return captions;
    }

    // Declared before m_scope because the hive paths are built from it. Destruction runs the other
    // way round, so the hives are given up before the folder is deleted.
    QTemporaryDir m_dir;
    CScopedRegistryHives m_scope;
    FakeFirmware firmware;
    FakeFirmwareHelper helper;
};

TEST_F(AboutBoxTest, WithoutFirmwareFilesAllSevenRowsSayFileNotFound)
{
    TFormAbout form(nullptr, &helper, firmware);
    EXPECT_EQ(Column(form, 0), Captions());
    // Comparing whole lists checks the number of rows as well as their texts.
    EXPECT_EQ(Column(form, 1), QStringList(7, QString::fromLatin1(kFileNotFound)));
    EXPECT_EQ(form.TLvSupportedDevices->headerItem()->text(0), QStringLiteral("Firmware"));
    EXPECT_EQ(form.TLvSupportedDevices->headerItem()->text(1), QStringLiteral("Version"));
    EXPECT_EQ(form.TLvSupportedDevices->columnWidth(0), 100);
}

TEST_F(AboutBoxTest, FoundFirmwareShowsItsVersion)
{
    helper.packageVersion = "3.2.1";
    firmware.Write(ProcessFileName("rqv2.hex"), "RQV2 4.05\n:10000000\n");
    firmware.Write(ProcessFileName("zgex.hex"), "ZGEX 1.12\n");
    firmware.Write(ProcessFileName("nqv.hex"), ""); // holds no version
    TFormAbout form(nullptr, &helper, firmware);
    // Rows 2 and 6 show the first line of their files. Row 3 has a file, but an empty one, and so
    // reads the same as rows 1, 4 and 5, which have none.
    EXPECT_EQ(Column(form, 1), (QStringList{"3.2.1", kFileNotFound, "RQV2 4.05", kFileNotFound, kFileNotFound,
                                            kFileNotFound, "ZGEX 1.12"}));
}

// The display module's version comes from the registry, not from its file. The file alone turns
// row 4 from "(File not found)" into "(Unknown)", and the stored string then replaces that with
// "2.14".
TEST_F(AboutBoxTest, DisplayModuleFileWithoutAStoredVersionIsUnknown)
{
    firmware.Write(ProcessFileName("dm.bin"), "binary");
    {
        TFormAbout form(nullptr, &helper, firmware);
        EXPECT_EQ(Column(form, 1)[4], QStringLiteral("(Unknown)"));
    }
    WriteMachineAppString("Display Module Version", QStringLiteral("2.14"));
    // A second form is needed, as the first one read its versions while it was being constructed.
    TFormAbout form(nullptr, &helper, firmware);
    EXPECT_EQ(Column(form, 1)[4], QStringLiteral("2.14"));
}

// The counterpart of the test above: the file is the precondition, and a version left in the
// registry does not stand in for it.
TEST_F(AboutBoxTest, StoredDisplayModuleVersionIsNotShownWithoutItsFile)
{
    WriteMachineAppString("Display Module Version", QStringLiteral("2.14"));
    TFormAbout form(nullptr, &helper, firmware);
    EXPECT_EQ(Column(form, 1)[4], QString::fromLatin1(kFileNotFound));
}

TEST_F(AboutBoxTest, LabelsShowTheProgramAndItsVersions)
{
    TFormAbout form(nullptr, &helper, firmware);
    form.show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form.isVisible(); }));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("About"));
    const struct {
        const char* name;
        QString text;
    } labels[] = {
        {"LabelAppName", QGuiApplication::applicationDisplayName()},
        {"LabelProductVersion", QStringLiteral("1.7.3")},
        {"LabelBuildNumber", AnsiToUnicode(GetFileVersionText())},
        {"LabelCopyright", AnsiToUnicode(GetLegalCopyrightText())},
        {"LabelWebLink", QStringLiteral("www.quarn.example")},
        {"LabelProductVersionCaption", QStringLiteral("Product Version :")},
        {"LabelBuildCaption", QStringLiteral("Build :")},
    };
    // Labels are looked up by object name, so renaming one in the form fails here. The ASSERT
    // stops the test before a null label is used.
    for (const auto& l : labels) {
        auto* label = form.findChild<QLabel*>(QString::fromLatin1(l.name));
        ASSERT_NE(label, nullptr) << l.name;
        EXPECT_EQ(label->text(), l.text) << l.name;
    }
    // The comparison in the loop would also hold for two empty texts, so the build number is
    // checked for content separately.
    EXPECT_FALSE(form.LabelBuildNumber->text().isEmpty());
    EXPECT_EQ(form.LabelWebLink->cursor().shape(), Qt::PointingHandCursor);
    for (const char* name : {"PanelBorder", "PanelBackground", "Image1", "TLvSupportedDevices", "Button1"})
        EXPECT_NE(form.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(form.Button1->text(), QStringLiteral("Close"));
    EXPECT_TRUE(form.Button1->isDefault());
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("about_box.png"))));
}

TEST_F(AboutBoxTest, BuildTextFromTheVersionResourceWinsOverTheConfigurationVersion)
{
    EXPECT_EQ(TFormAbout::BuildText("1.7.0.42"), "1.7.0.42");
    const std::uint16_t configVersion = GetDeviceDefinition().ConfigVersion;
    // With no version resource the configuration version is multiplied by ten before formatting.
    // The last decimal digit is the third part and the one before it the second, so the factor
    // makes the third part 0: a configuration version of 17 would become 170 and read "1.7.0".
    EXPECT_EQ(TFormAbout::BuildText(""), FormatFirmwareVersion(static_cast<std::uint16_t>(configVersion * 10)));
    EXPECT_EQ(FormatFirmwareVersion(170), "1.7.0");
    EXPECT_EQ(FormatFirmwareVersion(1234), "12.3.4");
    EXPECT_EQ(FormatFirmwareVersion(5), "0.0.5");
}

TEST_F(AboutBoxTest, PictureIsCentredInItsPanelOfItsTopLeftColour)
{
    TFormAbout form(nullptr, &helper, firmware);
    const QImage logo = TFormAbout::BrandLogoAbout();
    EXPECT_EQ(form.Image1->size(), logo.size());
    const QSize panel = form.PanelBackground->size();
    // The picture must be smaller than the panel both ways, otherwise the offsets below would be
    // zero or negative and centring would prove nothing.
    ASSERT_LT(logo.width(), panel.width());
    ASSERT_LT(logo.height(), panel.height());
    // Integer division drops a half pixel: a panel 101 wide with a picture 50 wide puts it at 25.
    EXPECT_EQ(form.Image1->pos(), QPoint((panel.width() - logo.width()) / 2, (panel.height() - logo.height()) / 2));
    EXPECT_EQ(form.PanelBackground->palette().color(QPalette::Window), logo.pixelColor(0, 0));
}

TEST_F(AboutBoxTest, WebLinkOpensTheSiteInRedAndRestoresItsColour)
{
    QList<QUrl> opened;
    // The lambda refers to the form that is still being constructed. That works because it uses
    // the form only when the link is clicked. The red is checked in here because it lasts just as
    // long as the opener runs.
    TFormAbout form(nullptr, &helper, firmware, [&](const QUrl& url) {
        opened << url;
        EXPECT_EQ(form.LabelWebLink->palette().color(QPalette::WindowText), QColor(Qt::red));
        return true;
    });
    // Has to be read before the click, to have something to compare the restored colour with.
    const QColor normal = form.LabelWebLink->palette().color(QPalette::WindowText);
    form.LabelWebLinkClick();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("http://www.quarn.example/"))});
    EXPECT_EQ(form.LabelWebLink->palette().color(QPalette::WindowText), normal);
}

TEST_F(AboutBoxTest, WebLinkThatCannotOpenTellsTheUser)
{
    TFormAbout form(nullptr, &helper, firmware, [](const QUrl&) { return false; });
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.LabelWebLinkClick();
    EXPECT_TRUE(prompts.Last().Text.startsWith(QStringLiteral("Unable to start internet browser.\n\n")));
    // Longer than the fixed opening, so some further text must follow the blank line.
    EXPECT_GT(prompts.Last().Text.size(), QStringLiteral("Unable to start internet browser.\n\n").size());
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
}

// QDialog by itself answers Escape with Rejected. This box has to end with Accepted both ways, so
// each way gets a form of its own with a fresh result.
TEST_F(AboutBoxTest, CloseAndEscapeEndWithOk)
{
    for (bool escape : {false, true}) {
        TFormAbout form(nullptr, &helper, firmware);
        form.show();
        ASSERT_TRUE(kvrtest::WaitFor([&] { return form.isVisible(); }));
        if (escape) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // sendEvent delivers the key before it returns and does not take ownership, so the
            // event may live on the stack and the form can be checked at once.
            QApplication::sendEvent(&form, &press);
        } else {
            form.Button1->click();
        }
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Accepted) << escape;
    }
}

TEST_F(AboutBoxTest, WithoutAMachineSettingsFileTheBoxOpensWithoutTheInstalledVersion)
{
    QTemporaryDir other;
    // Puts new, empty hives in front of the fixture's, which hides the "1.7.3" stored by SetUp.
    CScopedRegistryHives empty({other.filePath("user.db"), other.filePath("machine.db")});
    TFormAbout form(nullptr, &helper, firmware);
    EXPECT_EQ(form.LabelProductVersion->text(), QString());
    // Opening the box must only read: it may not create the machine file as a side effect.
    EXPECT_FALSE(QFileInfo::exists(other.filePath("machine.db")));
}

// Here the machine hive exists but holds neither version string. The product version then reads
// "(Unknown)", whereas without a machine file it stays empty.
TEST_F(AboutBoxTest, WithoutTheMachinesApplicationKeyTheVersionsAreUnknown)
{
    firmware.Write(ProcessFileName("dm.bin"), "display");
    QTemporaryDir other;
    CScopedRegistryHives elsewhere({other.filePath("user.db"), other.filePath("machine.db")});
    {
        CMachineHiveWriter admin;
        admin.SetRootKey(HKEY_LOCAL_MACHINE);
        // Opening with true creates the key, and with it the hive. The inner block closes the
        // writer before the form reads.
        ASSERT_TRUE(admin.OpenKey("\\Software\\Quarn", true));
    }
    TFormAbout form(nullptr, &helper, firmware);
    EXPECT_EQ(form.LabelProductVersion->text(), QStringLiteral("(Unknown)"));
    EXPECT_FALSE(form.LabelBuildNumber->text().isEmpty());
    EXPECT_EQ(Column(form, 0), Captions());
    EXPECT_EQ(Column(form, 1)[4], QStringLiteral("(Unknown)"));
}

// A row whose source raises says why in its place; the box still opens and
// shows the rest, and without fakes the loaders are the program's own.
TEST(AboutBoxFailingRowsTest, EachRowSaysWhyItHasNoVersion)
{
    class RaisingHelper : public IMainFormFirmwareHelper {
    public:
        std::string GetUpgradeFileName() override
        {
            throw Exception(QStringLiteral("Finding the firmware upgrade package failed."));
        }
        // Must not show up anywhere: the name is what raises, and its message takes the version's
        // place.
        std::string GetPackageVersion() override { return "1.0"; }
        bool UpgradeFirmware(QWidget*) override { return false; }
    };
    // Needs a name to live until the end of the test; an unnamed temporary would give the turn
    // back at once.
    const HexNamesBesideProgram turn;
    QTemporaryDir dir;
    CScopedRegistryHives hives({dir.filePath("user.db"), dir.filePath("machine.db")});
    WriteMachineAppString("Install Version", QStringLiteral("1.7.3"));
    RaisingHelper helper;
    TFormAbout form(nullptr, &helper);
    form.show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form.isVisible(); }));
    EXPECT_EQ(form.LabelProductVersion->text(), QStringLiteral("1.7.3"));

    const QString missing = QString::fromLatin1(kFileNotFound);
    // Row 0 has no caption because asking for its name raised. The display module row keeps its
    // caption and carries the message in its version cell only.
    const std::pair<QString, QString> rows[] = {
        {QString(), QStringLiteral("Finding the firmware upgrade package failed.")},
        {QStringLiteral("rqv3.hex"), missing},
        {QStringLiteral("rqv2.hex"), missing},
        {QStringLiteral("nqv.hex"), missing},
        {QStringLiteral("dm.bin"), QStringLiteral("The display module firmware update is not installed.")},
        {QStringLiteral("gex.hex"), missing},
        {QStringLiteral("zgex.hex"), missing},
    };
    // Checked first, since topLevelItem returns null for a row that does not exist.
    ASSERT_EQ(form.TLvSupportedDevices->topLevelItemCount(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
        EXPECT_EQ(form.TLvSupportedDevices->topLevelItem(i)->text(0), rows[i].first) << i;
        EXPECT_EQ(form.TLvSupportedDevices->topLevelItem(i)->text(1), rows[i].second) << i;
    }
    form.Button1->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// The loaders themselves read the HEX files beside the program: the only test
// of this folder that writes these names there.
TEST_F(AboutBoxTest, RealLoadersShowTheVersionsInTheHexFiles)
{
    const HexNamesBesideProgram turn;
    // There is deliberately no nqv.hex, so row 3 has to report a missing file among loaders that
    // succeed.
    const std::map<std::string, std::string> files = {
        {"rqv3.hex", kvrtest::SRecordImage(0x100000, kvrtest::VersionedFirmware("RQV3 V", "5.21"))},
        {"rqv2.hex", kvrtest::SRecordImage(0x20000, kvrtest::VersionedFirmware("RQV2 V", "4.05"))},
        {"gex.hex", kvrtest::SRecordImage(0x0, kvrtest::VersionedFirmware("GEX V", "2.05"))},
        {"zgex.hex", kvrtest::SRecordImage(0x0, kvrtest::VersionedFirmware("ZGEX V", "3.10"))},
    };
    for (const auto& [name, text] : files) {
        QFile file(AnsiToUnicode(InProgramFolder(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.c_str());
    }
    TFormAbout form(nullptr, &helper, ProgramFirmwareServices());
    // The rows are filled by now, so the files can go before the first check, and a failing one
    // leaves nothing behind.
    for (const auto& [name, text] : files)
        QFile::remove(AnsiToUnicode(InProgramFolder(name)));
    const QStringList captions = Column(form, 0);
    const QStringList versions = Column(form, 1);
    ASSERT_EQ(captions.size(), 7);
    // Rows 0 and 4 are left out, as the fixture's fakes are still in place for them.
    const std::pair<int, std::pair<const char*, const char*>> rows[] = {
        {1, {"rqv3.hex", "5.21"}}, {2, {"rqv2.hex", "4.05"}}, {3, {"nqv.hex", kFileNotFound}},
        {5, {"gex.hex", "2.05"}},  {6, {"zgex.hex", "3.10"}}};
    for (const auto& [row, expected] : rows) {
        EXPECT_EQ(captions[row], QString::fromLatin1(expected.first)) << row;
        EXPECT_EQ(versions[row], QString::fromLatin1(expected.second)) << row;
    }
}

} // namespace
