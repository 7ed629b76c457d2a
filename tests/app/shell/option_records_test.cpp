/*
 * Checks how the option records pack their settings into registry values and read them back. The
 * fixture keeps the registry in a temporary folder, and the tests write a raw value, load a
 * record, check its fields, save it and read the raw value again, which ties both directions to
 * the same bits. The telemetry record holds a folder instead of flags and falls back to a default
 * that the user or machine hive can override. Instance() loads a record once and keeps it for the
 * life of the process, so its test needs to be the first user of those instances.
 */
#include "app/shell/option_records.h"

#include "foundation/registry_keys.h"
#include "platform/system_folders.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

class OptionRecords : public ::testing::Test {
protected:
    // The hive files lie in m_dir, so m_dir is declared first: it exists before the hives open and
    // is removed after they are closed.
    OptionRecords() : m_scope({m_dir.filePath("user.db"), m_dir.filePath("machine.db")}) {}

    // Opens the key anew for each call, so the value is checked in the registry itself and not
    // through a record under test.
    static void WriteAppValue(const char* name, int value)
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.WriteInteger(name, value);
    }
    static int ReadAppValue(const char* name)
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        return reg.ReadInteger(name);
    }

    QTemporaryDir m_dir;
    CScopedRegistryHives m_scope;
};

// Hives whose user file cannot be opened: the application key is out of reach.
class InaccessibleUserHive {
public:
    // The user hive is given the path of a folder where a file is expected, so it cannot be
    // opened. The machine hive gets a normal file name.
    InaccessibleUserHive() : m_scope({m_dir.path(), m_dir.filePath("machine.db")}) {}

private:
    QTemporaryDir m_dir;
    CScopedRegistryHives m_scope;
};

} // namespace

TEST_F(OptionRecords, ChannelFileOptionsBits)
{
    struct Case { int stored; bool read, write; };
    // Bit 0 is the read flag and bit 1 the write flag. 0xFC has both clear and the six bits above
    // them set, so it loads as false and false and is saved as 0xFC & 0x3 = 0.
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {0xFC, false, false}};
    for (const Case& c : cases) {
        WriteAppValue("ChannelFileOptions", c.stored);
        ChannelFileOptions options;
        ASSERT_TRUE(options.Load()) << c.stored;
        EXPECT_EQ(options.ReadUserChannels, c.read) << c.stored;
        EXPECT_EQ(options.WriteUserChannels, c.write) << c.stored;
        options.Save();
        EXPECT_EQ(ReadAppValue("ChannelFileOptions"), c.stored & 0x3) << "other bits are written as 0";
    }
}

TEST_F(OptionRecords, LoggingRetrieveOptionsBitsAndMode)
{
    struct Case { int stored; bool engine, telltales; int mode; int saved; };
    // Bit 0 is the engine log, bit 1 the tell-tales, 0x100 asks and 0x200 never clears; with
    // neither mode bit the mode is always clear. 0x301 has both mode bits, so it loads as always
    // clear and is saved as 0x001. 0xC0F0 has none of the known bits and is saved as 0.
    const Case cases[] = {
        {0x301, true, false, LoggingRetrieveOptions::ClearAlways, 0x001}, // both mode bits: always clear
        {0x100, false, false, LoggingRetrieveOptions::ClearAsk, 0x100},
        {0x202, false, true, LoggingRetrieveOptions::ClearNever, 0x202},
        {0x003, true, true, LoggingRetrieveOptions::ClearAlways, 0x003},
        {0xC0F0, false, false, LoggingRetrieveOptions::ClearAlways, 0},
    };
    for (const Case& c : cases) {
        WriteAppValue("LoggingRetrieveOptions", c.stored);
        LoggingRetrieveOptions options;
        ASSERT_TRUE(options.Load()) << c.stored;
        EXPECT_EQ(options.ClearEngineLog, c.engine) << c.stored;
        EXPECT_EQ(options.ClearTelltales, c.telltales) << c.stored;
        EXPECT_EQ(options.ClearLoggedData, c.mode) << c.stored;
        options.Save();
        EXPECT_EQ(ReadAppValue("LoggingRetrieveOptions"), c.saved) << c.stored;
    }

    LoggingRetrieveOptions options;
    options.ClearEngineLog = true;
    options.ClearTelltales = true;
    options.ClearLoggedData = LoggingRetrieveOptions::ClearNever;
    options.Save();
    // 0x200 for never clear, plus 2 for the tell-tales and 1 for the engine log, makes 0x203,
    // which is 515.
    EXPECT_EQ(ReadAppValue("LoggingRetrieveOptions"), 515);
}

TEST_F(OptionRecords, NotificationOptionsCarryEachFlagInItsBit)
{
    struct Case { bool surplus, tooMuch; int stored; };
    const Case cases[] = {{true, false, 1}, {false, true, 2}, {true, true, 3}, {false, false, 0}};
    for (const Case& c : cases) {
        NotificationOptions options;
        options.WarnSurplusDevices = c.surplus;
        options.WarnTooMuchLogging = c.tooMuch;
        options.Save();
        EXPECT_EQ(ReadAppValue("NotificationOptions"), c.stored);
        NotificationOptions loaded;
        // Both fields start out as the opposite of what was stored, so the checks pass only if
        // Load really sets them.
        loaded.WarnSurplusDevices = !c.surplus;
        loaded.WarnTooMuchLogging = !c.tooMuch;
        ASSERT_TRUE(loaded.Load());
        EXPECT_EQ(loaded.WarnSurplusDevices, c.surplus);
        EXPECT_EQ(loaded.WarnTooMuchLogging, c.tooMuch);
    }
}

TEST_F(OptionRecords, AbsentOrUnreadableValuesKeepTheDefaults)
{
    // Runs three times, once for each way a value can be out of reach. Load must return false each
    // time and leave the fields at what the constructor set.
    auto expectDefaults = [](const char* why) {
        ChannelFileOptions channels;
        EXPECT_FALSE(channels.Load()) << why;
        EXPECT_TRUE(channels.ReadUserChannels && channels.WriteUserChannels) << why;
        LoggingRetrieveOptions logging;
        EXPECT_FALSE(logging.Load()) << why;
        EXPECT_FALSE(logging.ClearEngineLog || logging.ClearTelltales) << why;
        EXPECT_EQ(logging.ClearLoggedData, LoggingRetrieveOptions::ClearAsk) << why;
        NotificationOptions notes;
        EXPECT_FALSE(notes.Load()) << why;
        EXPECT_TRUE(notes.WarnSurplusDevices && notes.WarnTooMuchLogging) << why;
    };
    expectDefaults("absent");

    {
        TRegistry reg;
        OpenAppUserKey(reg);
        // The text "3" would be valid as a number, yet a value stored as a string must not be
        // converted.
        for (const char* name : {"ChannelFileOptions", "LoggingRetrieveOptions", "NotificationOptions"})
            reg.WriteString(name, "3");
    }
    expectDefaults("not integers");

    // From here on the hives of this object replace those of the fixture, so even the string
    // values just written cannot be reached.
    InaccessibleUserHive inaccessible;
    expectDefaults("key not accessible");
}

TEST_F(OptionRecords, SavingToAnInaccessibleKeyRaises)
{
    InaccessibleUserHive inaccessible;
    // Each entry saves a freshly made record with its defaults, so the exception comes from the
    // key and not from the contents.
    const std::function<void()> saves[] = {
        [] { ChannelFileOptions().Save(); },
        [] { LoggingRetrieveOptions().Save(); },
        [] { NotificationOptions().Save(); },
    };
    for (const auto& save : saves) {
        try {
            save();
            ADD_FAILURE() << "saved without a key";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Cannot access application registry key");
        }
    }
    // Telemetry options behave differently: a key that cannot be opened is passed over and the
    // caller gets no exception.
    TelemetryOptions telemetry;
    telemetry.MetadataPath = "/data/meta";
    EXPECT_NO_THROW(telemetry.Save());
}

TEST_F(OptionRecords, InstancesAreLoadedOnFirstUse)
{
    // Has to come before the first Instance() call below. Each value differs from the defaults
    // (write on, ask, surplus warning on), so a record that was never loaded would be noticed.
    WriteAppValue("ChannelFileOptions", 1);
    WriteAppValue("LoggingRetrieveOptions", 0x200);
    WriteAppValue("NotificationOptions", 2);
    EXPECT_FALSE(ChannelFileOptions::Instance().WriteUserChannels);
    EXPECT_EQ(LoggingRetrieveOptions::Instance().ClearLoggedData, LoggingRetrieveOptions::ClearNever);
    EXPECT_FALSE(NotificationOptions::Instance().WarnSurplusDevices);
    EXPECT_EQ(&ChannelFileOptions::Instance(), &ChannelFileOptions::Instance());
    EXPECT_EQ(&TelemetryOptions::Instance(), &TelemetryOptions::Instance());

    // Later registry changes are not read again.
    WriteAppValue("ChannelFileOptions", 3);
    EXPECT_FALSE(ChannelFileOptions::Instance().WriteUserChannels);
}

TEST_F(OptionRecords, DefaultMetadataFolder)
{
    const std::string common = CommonAppDataFolder() + "/Quarn/W5/MetaData";
    EXPECT_EQ(TelemetryOptions::GetDefaultMetadataPath(), common);
    // The built-in default follows XDG_DATA_HOME, so that variable has to be set in the
    // environment of the test. cleanPath removes things like a trailing slash before the
    // comparison.
    EXPECT_EQ(common, QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME")).toStdString() + "/Quarn/W5/MetaData");

    // Adds the sources one at a time, weakest first: the built-in folder, then the machine value,
    // then the user value. A user value that is an integer or an empty string is passed over and
    // the machine value holds.
    CMachineHiveWriter admin;
    admin.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(admin.OpenKey("\\Software\\Quarn\\W5\\1.1\\Directories", true));
    admin.WriteString("MetaCacheFolder", "/srv/telemetry/meta");
    EXPECT_EQ(TelemetryOptions::GetDefaultMetadataPath(), "/srv/telemetry/meta");

    TRegistry user;
    ASSERT_TRUE(user.OpenKey("\\Software\\Quarn\\W5\\1.1\\Directories", true));
    user.WriteInteger("MetaCacheFolder", 7);
    EXPECT_EQ(TelemetryOptions::GetDefaultMetadataPath(), "/srv/telemetry/meta") << "an unreadable user value";
    user.WriteString("MetaCacheFolder", "");
    EXPECT_EQ(TelemetryOptions::GetDefaultMetadataPath(), "/srv/telemetry/meta") << "an empty user value";
    user.WriteString("MetaCacheFolder", "/home/me/meta");
    EXPECT_EQ(TelemetryOptions::GetDefaultMetadataPath(), "/home/me/meta");
}

TEST_F(OptionRecords, MetadataFolderChoice)
{
    TelemetryOptions options;
    // Load succeeds with nothing stored, unlike the flag records. An empty MetadataPath stands for
    // the default folder.
    ASSERT_TRUE(options.Load());
    EXPECT_EQ(options.MetadataPath, "");
    const std::string def = options.DefaultMetadataPath;
    ASSERT_FALSE(def.empty());
    EXPECT_EQ(options.GetMetadataPath(), def);

    struct Case { std::string typed; std::string stored; };
    // Typing the default, with or without a slash at the end, is stored as empty. The choice then
    // goes on following the default should that change later.
    const Case cases[] = {
        {def, ""},
        {def + "/", ""},
        {"/srv/other", "/srv/other"},
        {"", ""},
    };
    for (const Case& c : cases) {
        options.SetMetadataPath(c.typed);
        EXPECT_EQ(options.MetadataPath, c.stored) << c.typed;
    }

    options.SetMetadataPath("/srv/other");
    EXPECT_EQ(options.GetMetadataPath(), "/srv/other");
    options.Save();
    TelemetryOptions loaded;
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.MetadataPath, "/srv/other");

    // Going back to the default must also undo the folder saved above. The "stale" text shows that
    // Load overwrites the field with the empty value.
    options.SetMetadataPath(def);
    options.Save();
    TelemetryOptions cleared;
    cleared.MetadataPath = "stale";
    ASSERT_TRUE(cleared.Load());
    EXPECT_EQ(cleared.MetadataPath, "");
    EXPECT_EQ(cleared.GetMetadataPath(), def);
}

TEST_F(OptionRecords, MetadataFolderDifferingInCaseIsAnotherFolder)
{
    TelemetryOptions options;
    // The default is set by hand to get a known spelling. The same path in lower case is kept as a
    // choice of its own, because the comparison respects case.
    options.DefaultMetadataPath = "/home/me/Quarn/W5/MetaData";
    options.SetMetadataPath("/home/me/quarn/w5/metadata");
    EXPECT_EQ(options.MetadataPath, "/home/me/quarn/w5/metadata");
}
