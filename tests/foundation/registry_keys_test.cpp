/*
 * Runs the registry key helpers against hive files in a temporary directory: key path texts,
 * opening routines, the search for version keys, and saving and restoring a window's placement.
 * Tests on the shared fixture start with fresh hives and put machine keys in place through a
 * separate writer before they call a routine. Raised exceptions are turned into texts, so a
 * failure is compared like any other value. The placement tests share one list of value names, and
 * their arrays of numbers follow its order.
 */
#include "foundation/registry_keys.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Fresh user and machine hives for the life of the fixture.
class FreshHives {
public:
    FreshHives() : m_scope({m_dir.filePath("user.db"), m_dir.filePath("machine.db")}) {}

private:
    // Must stay declared before m_scope. It is built first because the scope is given paths inside
    // it, and destroyed last, so the directory outlives the scope that uses it.
    QTemporaryDir m_dir;
    CScopedRegistryHives m_scope;
};

// Googletest builds a new fixture object for each test, so keys written by one test are not there
// for the next.
class RegistryKeys : public ::testing::Test {
    FreshHives m_hives;
};

// Creates the keys in the machine hive, with any parents that are missing. A failed ASSERT_TRUE
// returns from this function only: the remaining keys are skipped, but the calling test carries
// on.
void CreateMachineKeys(const QStringList& keys)
{
    CMachineHiveWriter admin;
    admin.SetRootKey(HKEY_LOCAL_MACHINE);
    for (const QString& key : keys)
        ASSERT_TRUE(admin.OpenKey(key, true)) << key.toStdString();
}

// Returns the message of the Exception that the action raises. When nothing is raised it returns a
// text that no test expects, so a missing exception shows up as an ordinary mismatch. Exceptions
// of other types pass through.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message().toStdString();
    }
    return "(nothing raised)";
}

} // namespace

TEST(RegistryKeyPaths, Texts)
{
    EXPECT_EQ(GetSettingsVersion(), "1.7");
    EXPECT_EQ(GetAppVersionKey(), "1.7");
    EXPECT_EQ(GetAppKeyPath(), "\\Software\\Quarn\\KVR Manager\\1.7");
    EXPECT_EQ(GetProductKeyPath("W5"), "\\Software\\Quarn\\W5");
    EXPECT_EQ(GetVersionKeyPath("W5", "1.1"), "\\Software\\Quarn\\W5\\1.1");
}

TEST_F(RegistryKeys, OpeningRoutines)
{
    // Root, access and path are what the routine must leave in the registry object; failure is the
    // message it must raise when the key cannot be opened. The paths have no leading backslash
    // because CurrentPath gives none, although GetAppKeyPath and its relatives return one.
    struct Case {
        const char* routine;
        std::function<void(TRegistry&)> open;
        HKEY root;
        REGSAM access;
        QString path;
        std::string failure;
    };
    const std::string vendor = "Cannot access vendor registry key";
    const std::string app = "Cannot access application registry key";
    const std::vector<Case> cases = {
        {"OpenVendorUserKey", OpenVendorUserKey, HKEY_CURRENT_USER, KEY_ALL_ACCESS, "Software\\Quarn", vendor},
        {"OpenVendorMachineKey", OpenVendorMachineKey, HKEY_LOCAL_MACHINE, KEY_READ, "Software\\Quarn", vendor},
        {"OpenAppUserKey", OpenAppUserKey, HKEY_CURRENT_USER, KEY_ALL_ACCESS, "Software\\Quarn\\KVR Manager\\1.7", app},
        {"OpenAppUserKeyWrap", OpenAppUserKeyWrap, HKEY_CURRENT_USER, KEY_ALL_ACCESS,
         "Software\\Quarn\\KVR Manager\\1.7", app},
        {"OpenAppMachineKey", OpenAppMachineKey, HKEY_LOCAL_MACHINE, KEY_READ, "Software\\Quarn\\KVR Manager\\1.7",
         app},
        {"OpenAppUserSubKey", [](TRegistry& r) { OpenAppUserSubKey(r, "1.6"); }, HKEY_CURRENT_USER, KEY_ALL_ACCESS,
         "Software\\Quarn\\KVR Manager\\1.6", app},
        {"OpenAppMachineSubKey", [](TRegistry& r) { OpenAppMachineSubKey(r, "1.6"); }, HKEY_LOCAL_MACHINE,
         KEY_READ, "Software\\Quarn\\KVR Manager\\1.6", app},
        {"OpenProductUserKey", OpenProductUserKey, HKEY_CURRENT_USER, KEY_ALL_ACCESS, "Software\\Quarn\\KVR Manager",
         app},
        {"OpenProductKey machine", [](TRegistry& r) { OpenProductKey(r, HKEY_LOCAL_MACHINE, "W5"); },
         HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS, "Software\\Quarn\\W5", app},
        {"OpenVersionKey user", [](TRegistry& r) { OpenVersionKey(r, HKEY_CURRENT_USER, "W5", "1.1"); },
         HKEY_CURRENT_USER, KEY_ALL_ACCESS, "Software\\Quarn\\W5\\1.1", app},
        {"OpenVersionKey machine", [](TRegistry& r) { OpenVersionKey(r, HKEY_LOCAL_MACHINE, "W5", "1.1"); },
         HKEY_LOCAL_MACHINE, KEY_READ, "Software\\Quarn\\W5\\1.1", app},
    };

    // The user's keys are created; without a machine hive the machine's open
    // empty when only read.
    for (const Case& c : cases) {
        TRegistry reg;
        // A key is opened first, so a routine that did nothing would leave the path at Software
        // and fail the comparison below.
        ASSERT_TRUE(reg.OpenKey("\\Software", true));
        // In the table only OpenProductKey asks for full access to a machine key. Without a
        // machine hive that request is refused, while the read-only ones succeed.
        if (c.root == HKEY_LOCAL_MACHINE && c.access != KEY_READ) {
            EXPECT_EQ(MessageOf([&] { c.open(reg); }), c.failure) << c.routine;
            continue;
        }
        c.open(reg);
        EXPECT_EQ(reg.CurrentPath(), c.path) << c.routine;
        if (c.root == HKEY_LOCAL_MACHINE) {
            EXPECT_TRUE(reg.GetValueNames().isEmpty()) << c.routine;
        }
    }
    // A machine hive that is there must hold the machine's keys.
    CreateMachineKeys({"\\Software"});
    for (const Case& c : cases) {
        TRegistry reg;
        // With a key open beforehand, HasOpenKey being false afterwards shows that the failed
        // routine let go of the earlier key and did not leave the caller working in it.
        ASSERT_TRUE(reg.OpenKey("\\Software", true));
        if (c.root == HKEY_LOCAL_MACHINE) {
            EXPECT_EQ(MessageOf([&] { c.open(reg); }), c.failure) << c.routine;
            EXPECT_FALSE(reg.HasOpenKey()) << c.routine;
        } else {
            c.open(reg);
            EXPECT_EQ(reg.CurrentPath(), c.path) << c.routine;
        }
    }
    // Only the deepest keys are listed. Their parents come into being with them, and the cases for
    // Software\Quarn and Software\Quarn\W5 depend on that.
    CreateMachineKeys({"\\Software\\Quarn\\KVR Manager\\1.7", "\\Software\\Quarn\\KVR Manager\\1.6",
                       "\\Software\\Quarn\\W5\\1.1"});
    for (const Case& c : cases) {
        TRegistry reg;
        c.open(reg);
        EXPECT_EQ(reg.RootKey(), c.root) << c.routine;
        EXPECT_EQ(reg.Access(), c.access) << c.routine;
        EXPECT_EQ(reg.CurrentPath(), c.path) << c.routine;
    }

    // The user's key takes the settings written through it.
    TRegistry writer;
    OpenAppUserKey(writer);
    writer.WriteInteger("Probe", 3);
    // The writer still has the key open here, so a value must be visible to a second registry
    // object without the first one closing.
    TRegistry reader;
    OpenAppUserKey(reader);
    EXPECT_EQ(reader.ReadInteger("Probe"), 3);
}

TEST_F(RegistryKeys, FindInstalledVersionKey)
{
    struct Case {
        QStringList subKeys;
        QString expected;
    };
    // In these cases the answer is the last subkey in text order that reads as a number other than
    // zero and is not the current version, 1.7. So 1.9 wins over 1.10 and is accepted although it
    // is above 1.7, while Backup, 0 and 0.0 never count. With nothing left the answer is empty.
    const Case cases[] = {
        {{"1.5", "1.6", "1.7"}, "1.6"},
        {{"10.0", "9.0"}, "9.0"}, // sorted as texts, so 9.0 comes last
        {{"1.7", "Backup"}, ""},
        {{"1.7"}, ""},
        {{"0", "0.0", "1.7"}, ""},
        {{"Backup", "1.6", "1.7"}, "1.6"},
        {{"1.10", "1.9", "1.7"}, "1.9"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        // Lies within the fixture's own hives and lasts for one case, so the subkeys of earlier
        // rows cannot affect the answer.
        FreshHives hives;
        QStringList keys;
        for (const QString& name : c.subKeys)
            keys << "\\Software\\Quarn\\KVR Manager\\" + name;
        CreateMachineKeys(keys);
        EXPECT_EQ(FindInstalledVersionKey(), c.expected) << c.subKeys.join(',').toStdString();
    }

    // Without a product key on the machine; the user's versions do not count.
    FreshHives hives;
    TRegistry user;
    ASSERT_TRUE(user.OpenKey("\\Software\\Quarn\\KVR Manager\\1.6", true));
    EXPECT_EQ(FindInstalledVersionKey(), "");
}

TEST_F(RegistryKeys, FindDiscoveryVersionKey)
{
    // The same object serves all three calls. It must come back closed after each failure, and
    // open on the version key after the success.
    TRegistry reg;
    EXPECT_EQ(MessageOf([&] { FindDiscoveryVersionKey(reg); }), "Cannot access application registry key");
    EXPECT_FALSE(reg.HasOpenKey());

    // The Discovery key now exists, but its one subkey is not a version. That must raise the same
    // message as a missing key.
    CreateMachineKeys({"\\Software\\Quarn\\Discovery\\Backup"});
    EXPECT_EQ(MessageOf([&] { FindDiscoveryVersionKey(reg); }), "Cannot access application registry key");
    EXPECT_FALSE(reg.HasOpenKey());

    // Here 2.0 exists only as the parent of Sub, and it still counts. Backup is also still present
    // and sorts after 2.0 as a text, so taking simply the last subkey would give the wrong answer.
    CreateMachineKeys({"\\Software\\Quarn\\Discovery\\1.0", "\\Software\\Quarn\\Discovery\\2.0\\Sub"});
    EXPECT_EQ(FindDiscoveryVersionKey(reg), "2.0");
    EXPECT_EQ(reg.RootKey(), HKEY_LOCAL_MACHINE);
    EXPECT_EQ(reg.CurrentPath(), "Software\\Quarn\\Discovery\\2.0");
}

namespace {

// The tests pair these names with arrays of numbers by index: 0 is Flags, 1 is ShowCmd, and 6 to 9
// are the edges of the rectangle. The loops run over exactly ten entries, so the list, the arrays
// and the loop limits must change together.
const char* const kPlacementValues[] = {"Flags", "ShowCmd", "MinPosX", "MinPosY", "MaxPosX",
                                        "MaxPosY", "Left",    "Top",     "Right",   "Bottom"};

// Takes a position relative to the primary work area and gives the rectangle in screen
// coordinates. The stored edges are relative to the work area, so the expected numbers hold
// wherever a panel lies: with a work area starting at (0, 25), position (100, 120) is (100, 145)
// on the screen.
QRect OnWorkArea(int left, int top, int width, int height)
{
    return QRect(PrimaryWorkArea().topLeft() + QPoint(left, top), QSize(width, height));
}

} // namespace

TEST_F(RegistryKeys, WindowPlacementRoundTrip)
{
    QWidget window;
    window.setGeometry(OnWorkArea(100, 120, 300, 200));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn\\KVR Manager\\1.7\\Some Form", true));
    SaveWindowPlacement(reg, &window);

    // Right is 100 + 300 = 400 and Bottom is 120 + 200 = 320. The stored edges lie just past the
    // rectangle, unlike QRect::right(), which would give 399.
    const int expected[] = {0, int(SW_SHOWNORMAL), -1, -1, -1, -1, 100, 120, 400, 320};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(reg.ReadInteger(kPlacementValues[i]), expected[i]) << kPlacementValues[i];
    // Shows that nothing beyond the ten values was stored, and that the names come back in the
    // order of the list.
    EXPECT_EQ(reg.GetValueNames(), QStringList(std::begin(kPlacementValues), std::end(kPlacementValues)));

    WINDOWPLACEMENT placement;
    ASSERT_TRUE(ReadWindowPlacement(reg, placement));
    // The length is not among the stored values, so it cannot have come from the registry.
    EXPECT_EQ(placement.length, WINDOWPLACEMENT_LENGTH);
    EXPECT_EQ(placement.rcNormalPosition.right, 400);

    // Starts with another place and size, so the final geometry can only come from the stored
    // values.
    QWidget other;
    other.setGeometry(OnWorkArea(10, 10, 50, 50));
    ASSERT_TRUE(RestoreWindowPlacement(reg, &other));
    EXPECT_EQ(other.geometry(), OnWorkArea(100, 120, 300, 200));
    EXPECT_FALSE(other.isMaximized());
}

TEST_F(RegistryKeys, MaximisedWindowKeepsItsNormalRectangle)
{
    QWidget window;
    window.setGeometry(OnWorkArea(50, 60, 320, 240));
    // The state is set after the geometry, so the window has a normal rectangle to go back to.
    window.setWindowState(Qt::WindowMaximized);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn\\Form", true));
    SaveWindowPlacement(reg, &window);
    EXPECT_EQ(reg.ReadInteger("ShowCmd"), int(SW_SHOWMAXIMIZED));
    // Left is 50 and Bottom is 60 + 240 = 300, so the normal rectangle is stored and not the area
    // of the maximised window.
    EXPECT_EQ(reg.ReadInteger("Left"), 50);
    EXPECT_EQ(reg.ReadInteger("Bottom"), 300);

    QWidget other;
    ASSERT_TRUE(RestoreWindowPlacement(reg, &other));
    EXPECT_TRUE(other.isMaximized());
    EXPECT_EQ(other.normalGeometry(), OnWorkArea(50, 60, 320, 240));
}

TEST_F(RegistryKeys, PlacementBeyondAnyScreenIsNotRestored)
{
    // Stored values come from outside: a rectangle no screen could hold, or
    // whose width does not fit an int, leaves the window where it was.
    struct Case {
        const char* what;
        int left, top, right, bottom;
    };
    // The first width is 2147483647 + 32000, and the second is 100 + 2147483648; both exceed the
    // largest int. The last row has an ordinary width of 100 but begins at 33554432, so a check of
    // the size alone would let it through. The int minimum is written as a subtraction because
    // 2147483648 itself does not fit an int.
    const Case cases[] = {
        {"width past the int range", -32000, 0, 2147483647, 100},
        {"left at the int minimum", -2147483647 - 1, 0, 100, 100},
        {"height past the int range", 0, -2147483647 - 1, 100, 2147483647},
        {"far past every screen", 1 << 25, 0, (1 << 25) + 100, 100},
    };
    for (const Case& c : cases) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn\\Form", true));
        const int values[] = {0, 1, -1, -1, -1, -1, c.left, c.top, c.right, c.bottom};
        for (int i = 0; i < 10; ++i)
            reg.WriteInteger(kPlacementValues[i], values[i]);
        QWidget window;
        window.setGeometry(OnWorkArea(10, 20, 30, 40));
        EXPECT_FALSE(RestoreWindowPlacement(reg, &window)) << c.what;
        EXPECT_EQ(window.geometry(), OnWorkArea(10, 20, 30, 40)) << c.what;
    }
}

TEST_F(RegistryKeys, IncompletePlacementIsNotRestored)
{
    struct Case {
        const char* what;
        std::function<void(TRegistry&)> spoil;
    };
    // Each row spoils one value of a set that the round trip test restores, so the refusal can
    // only come from that value. A text is refused even when it spells the right number, as "120"
    // does for Top.
    const Case cases[] = {
        {"Bottom missing", [](TRegistry& r) { r.DeleteValue("Bottom"); }},
        {"Flags missing", [](TRegistry& r) { r.DeleteValue("Flags"); }},
        {"Top written as a text", [](TRegistry& r) { r.WriteString("Top", "120"); }},
    };
    for (const Case& c : cases) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn\\Form", true));
        const int values[] = {0, 1, -1, -1, -1, -1, 100, 120, 400, 320};
        for (int i = 0; i < 10; ++i)
            reg.WriteInteger(kPlacementValues[i], values[i]);
        c.spoil(reg);

        QWidget window;
        window.setGeometry(OnWorkArea(10, 20, 30, 40));
        EXPECT_FALSE(RestoreWindowPlacement(reg, &window)) << c.what;
        EXPECT_EQ(window.geometry(), OnWorkArea(10, 20, 30, 40)) << c.what;

        WINDOWPLACEMENT placement;
        // A marker that no stored value equals: a failed read must not have written the show
        // command into the caller's structure.
        placement.showCmd = 99;
        EXPECT_FALSE(ReadWindowPlacement(reg, placement)) << c.what;
        EXPECT_EQ(placement.showCmd, 99u) << c.what;
    }
}
