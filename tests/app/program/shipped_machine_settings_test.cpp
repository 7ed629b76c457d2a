// The machine settings the program is installed with hold one comms device
// type for every kind the comms setup tells apart, and the product version.
#include "comms/device_comms.h"
#include "config/comms_device_type_list.h"
#include "platform/registry.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Kind {
    const char* what;
    bool ecu;
    bool telemetry;
    bool expander;
    bool transmit;
};

// The value of the first type of the list with exactly these flags; 0 when none.
short TypeOfKind(const CommsDeviceTypeList& list, const Kind& kind)
{
    for (const auto& [value, type] : list.GetMap())
        if (type.is_ecu == kind.ecu && type.is_telemetry == kind.telemetry &&
            type.is_async_expander == kind.expander && type.is_transmit_message == kind.transmit)
            return value;
    return 0;
}

} // namespace

TEST(ShippedMachineSettings, HoldEveryKindOfCommsDeviceType)
{
    QTemporaryDir dir;
    CScopedRegistryHives hives({dir.filePath("user.db"), QString::fromUtf8(KVR_MACHINE_SETTINGS_PATH)});
    ASSERT_NO_THROW(LoadCommsDeviceTypeLists());
    const CommsDeviceTypeList& serial = GetAsyncDeviceTypeList();
    const CommsDeviceTypeList& can = GetCanDeviceTypeList();

    const Kind serialKinds[] = {{"receiving ECU", true, false, false, false},
                                {"transmitting", false, false, false, true},
                                {"telemetry ECU", true, true, false, false},
                                {"telemetry", false, true, false, false}};
    for (const Kind& kind : serialKinds)
        EXPECT_NE(TypeOfKind(serial, kind), 0) << kind.what;
    EXPECT_TRUE(serial.IsTelemetryEcu(TypeOfKind(serial, serialKinds[2])));
    EXPECT_TRUE(serial.IsTelemetryNonEcu(TypeOfKind(serial, serialKinds[3])));

    const Kind canKinds[] = {{"receiving", false, false, false, false},
                             {"transmitting", false, false, false, true},
                             {"serial expander", false, false, true, false},
                             {"telemetry", false, true, false, false}};
    for (const Kind& kind : canKinds) {
        const short value = TypeOfKind(can, kind);
        EXPECT_NE(value, 0) << kind.what;
        EXPECT_TRUE(value != 7 && value != 18) << kind.what << " is one of the fast receiving types";
    }
    // The two types that may receive fast are receiving ones.
    for (short fast : {short(7), short(18)}) {
        ASSERT_EQ(can.GetMap().count(fast), 1u) << fast;
        EXPECT_FALSE(can.IsTransmitMessage(fast) || can.IsTelemetry(fast) || can.IsAsyncExpander(fast)) << fast;
    }
    GetAsyncDeviceTypeList().SetEntries({});
    GetCanDeviceTypeList().SetEntries({});
}

// The About box's product version is the installed one: the settings file
// names the version it was built with.
TEST(ShippedMachineSettings, NameTheInstalledProductVersion)
{
    QTemporaryDir dir;
    CScopedRegistryHives hives({dir.filePath("user.db"), QString::fromUtf8(KVR_MACHINE_SETTINGS_PATH)});
    EXPECT_EQ(GetInstallVersion(), KVR_EXPECTED_VERSION);
}
