#include "config/comms_device_type_list.h"
#include "config/device_type_text.h"

#include "foundation/registry_keys.h"
#include "platform/exception.h"
#include "platform/registry.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Values = std::vector<std::pair<QString, QString>>;

// Fresh settings hives whose machine hive holds the device type lists the
// test writes.
class DeviceTypeHive : public ::testing::Test {
protected:
    DeviceTypeHive()
        : m_paths{m_dir.filePath("user.db"), m_dir.filePath("machine.db")}, m_scope(m_paths)
    {
    }
    ~DeviceTypeHive() override
    {
        GetAsyncDeviceTypeList().SetEntries({});
        GetCanDeviceTypeList().SetEntries({});
    }

    void WriteList(const char* subkey, const Values& values)
    {
        CMachineHiveWriter writer(m_paths);
        writer.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(writer.OpenKey(QString::fromStdString(GetAppKeyPath()) + "\\" + subkey, true));
        for (const auto& [name, data] : values)
            writer.WriteString(name, data);
    }

    // The message of the load of the subkey, empty when it loads.
    std::string LoadMessage(CommsDeviceTypeList& list, const char* subkey)
    {
        try {
            list.LoadFromRegistry(subkey);
        } catch (const Exception& e) {
            return e.Message().toStdString();
        }
        return {};
    }

private:
    QTemporaryDir m_dir;

protected:
    RegistryHivePaths m_paths;

private:
    CScopedRegistryHives m_scope;
};

} // namespace

TEST(DeviceTypeText, CommaTextSplitsOnCommasAndBlanksOutsideQuotes)
{
    EXPECT_EQ(SplitCommaText("enum_value=3, is_ecu=1"), (std::vector<std::string>{"enum_value=3", "is_ecu=1"}));
    EXPECT_EQ(SplitCommaText("a b,,c"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(SplitCommaText("\"name=A \"\"B\"\"\",x=1"), (std::vector<std::string>{"name=A \"B\"", "x=1"}));
    EXPECT_EQ(SplitCommaText("  "), std::vector<std::string>{});

    const std::vector<std::string> items = SplitCommaText("IS_ECU=2 is_ecu=0 enum=5");
    EXPECT_EQ(CommaTextValue(items, "is_ecu"), "2");
    EXPECT_EQ(CommaTextValue(items, "enum_value"), std::nullopt);
}

TEST(DeviceTypeText, IntegersAreDecimalOrHexadecimal)
{
    const std::pair<const char*, std::optional<long long>> cases[] = {
        {"18", 18},         {"-5", -5},      {"$1F", 31},          {"0x1f", 31},       {"0X10", 16},
        {"$FFFFFFFF", -1},  {"65537", 65537}, {"2147483647", 2147483647}, {"2147483648", std::nullopt},
        {"-2147483648", -2147483647LL - 1}, {"abc", std::nullopt}, {"", std::nullopt}, {"$", std::nullopt},
        {"12a", std::nullopt}, {"1 ", std::nullopt}, {"$1FFFFFFFF", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseIntegerText(text), expected) << text;
}

TEST_F(DeviceTypeHive, ListIsReadInValueOrderWithItsFlags)
{
    WriteList(kCanDeviceListKey, {{"Telemetry ECU", "enum_value=$12, is_ecu=1, is_telemetry=2"},
                                  {"Receiver", "ENUM_VALUE=65537"},
                                  {"Transmitter", "enum_value=0x7 is_transmit_message=1 is_ecu=x"},
                                  {"Expander", "\"enum_value=9\" is_async_expander=-1 note=\"a b\""}});
    CommsDeviceTypeList& list = GetCanDeviceTypeList();
    ASSERT_EQ(LoadMessage(list, kCanDeviceListKey), "");
    std::vector<short> values;
    for (const auto& [value, type] : list.GetMap())
        values.push_back(value);
    EXPECT_EQ(values, (std::vector<short>{1, 7, 9, 18}));
    EXPECT_EQ(list.GetMap().at(1).name, "Receiver");
    EXPECT_EQ(list.GetMap().at(18).name, "Telemetry ECU");

    EXPECT_TRUE(list.IsEcu(18));
    EXPECT_TRUE(list.IsTelemetry(18));
    EXPECT_TRUE(list.IsTelemetryEcu(18));
    EXPECT_FALSE(list.IsTelemetryNonEcu(18));
    EXPECT_TRUE(list.IsTransmitMessage(7));
    EXPECT_FALSE(list.IsEcu(7)) << "a letter is false";
    EXPECT_TRUE(list.IsAsyncExpander(9));
    for (short absent : {short(0), short(2), short(-1)}) {
        EXPECT_FALSE(list.IsEcu(absent) || list.IsTelemetry(absent) || list.IsAsyncExpander(absent) ||
                     list.IsTransmitMessage(absent) || list.IsTelemetryEcu(absent) || list.IsTelemetryNonEcu(absent));
    }
    EXPECT_FALSE(list.IsEcu(1) || list.IsTelemetry(1) || list.IsAsyncExpander(1) || list.IsTransmitMessage(1));
}

TEST_F(DeviceTypeHive, TelemetryNonEcuIsATelemetryDeviceThatIsNoEcu)
{
    WriteList(kAsyncDeviceListKey, {{"Radio", "enum_value=4,is_telemetry=1"}});
    CommsDeviceTypeList& list = GetAsyncDeviceTypeList();
    ASSERT_EQ(LoadMessage(list, kAsyncDeviceListKey), "");
    EXPECT_TRUE(list.IsTelemetryNonEcu(4));
    EXPECT_FALSE(list.IsTelemetryEcu(4));
}

TEST_F(DeviceTypeHive, BrokenEntriesAreNamedInTheMessage)
{
    struct Case {
        const char* data;
        const char* message; // after "CANDeviceList: Device entry Bad"
    };
    const Case cases[] = {
        {"enum_value=0", " has no enum_value"},     {"is_ecu=1", " has no enum_value"},
        {"enum_value=abc", " has no enum_value"},   {"enum_value=-3", " has no enum_value"},
        {"enum_value=40000", " has no enum_value"}, {"enum_value=5", " has duplicated enum_value"},
        {"enum_value=65541", " has duplicated enum_value"},
    };
    for (const Case& c : cases) {
        CMachineHiveWriter writer(m_paths);
        writer.SetRootKey(HKEY_LOCAL_MACHINE);
        writer.DeleteKey(QString::fromStdString(GetAppKeyPath()) + "\\" + kCanDeviceListKey);
        WriteList(kCanDeviceListKey, {{"Good", "enum_value=5"}, {"Bad", c.data}, {"Later", "enum_value=6"}});
        CommsDeviceTypeList& list = GetCanDeviceTypeList();
        EXPECT_EQ(LoadMessage(list, kCanDeviceListKey), std::string("CANDeviceList: Device entry Bad") + c.message)
            << c.data;
        // What was read before the failing entry stays.
        EXPECT_EQ(list.GetMap().size(), 1u) << c.data;
        EXPECT_EQ(list.GetMap().count(5), 1u) << c.data;
    }
}

TEST_F(DeviceTypeHive, MissingOrEmptyListsFail)
{
    CommsDeviceTypeList& list = GetAsyncDeviceTypeList();
    list.SetEntries({{.EnumValue = 3, .Name = {}}});
    EXPECT_EQ(LoadMessage(list, kAsyncDeviceListKey), "Unable to open registry key AsyncDeviceList");
    EXPECT_TRUE(list.IsEmpty()) << "the list is emptied first";

    WriteList(kAsyncDeviceListKey, {});
    WriteList(kCanDeviceListKey, {{"CAN", "enum_value=2"}});
    EXPECT_EQ(LoadMessage(list, kAsyncDeviceListKey), "AsyncDeviceList: Unable to read device type list no values present.");

    // The CAN list is not read when the serial one fails.
    GetCanDeviceTypeList().SetEntries({{.EnumValue = 40, .Name = {}}});
    try {
        LoadCommsDeviceTypeLists();
        ADD_FAILURE() << "loaded without a serial list";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().toStdString(), "AsyncDeviceList: Unable to read device type list no values present.");
    }
    EXPECT_EQ(GetCanDeviceTypeList().GetMap().count(40), 1u);
    EXPECT_EQ(GetCanDeviceTypeList().GetMap().count(2), 0u);

    WriteList(kAsyncDeviceListKey, {{"Serial", "enum_value=1"}});
    EXPECT_NO_THROW(LoadCommsDeviceTypeLists());
    EXPECT_EQ(GetCanDeviceTypeList().GetMap().count(2), 1u);
    EXPECT_EQ(GetAsyncDeviceTypeList().GetMap().count(1), 1u);
}

TEST_F(DeviceTypeHive, ValueOfAnotherTypeFailsTheRead)
{
    WriteList(kAsyncDeviceListKey, {{"Serial", "enum_value=1"}});
    CMachineHiveWriter writer(m_paths);
    writer.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(writer.OpenKey(QString::fromStdString(GetAppKeyPath()) + "\\" + kAsyncDeviceListKey, false));
    writer.WriteInteger("Number", 3);
    EXPECT_THROW(GetAsyncDeviceTypeList().LoadFromRegistry(kAsyncDeviceListKey), ERegistryException);
}
