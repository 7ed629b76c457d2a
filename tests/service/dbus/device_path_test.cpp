// A device's object path: every byte but letters and digits as `_` and two
// hex digits, an empty part as `_`, and read back to the same type and name.
#include "service/dbus/discovery_bus_object.h"

#include <gtest/gtest.h>

namespace {

TEST(DevicePath, EscapesEveryOtherByteAndReadsBack)
{
    struct Case {
        QString type;
        QString name;
        QString path;
    };
    const QString prefix = QStringLiteral("/org/quarn/Discovery2/device/");
    const Case cases[] = {
        {"_quarn-0E._udp", "0E:4321", prefix + "_5fquarn_2d0E_2e_5fudp/0E_3a4321"},
        {"_quarn-0E._udp", "", prefix + "_5fquarn_2d0E_2e_5fudp/_"},
        {"t", "KVR 5002/can_0", prefix + "t/KVR_205002_2fcan_5f0"},
        {"t", QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac"), prefix + "t/Caf_c3_a9_20_e2_82_ac"},
        {"t", "_", prefix + "t/_5f"},
        {"t", "az09AZ", prefix + "t/az09AZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(qrn::bus::DevicePath(c.type, c.name).toStdString(), c.path.toStdString());
        QString type;
        QString name;
        ASSERT_TRUE(qrn::bus::ParseDevicePath(c.path, &type, &name));
        EXPECT_EQ(type.toStdString(), c.type.toStdString());
        EXPECT_EQ(name.toStdString(), c.name.toStdString());
    }
}

} // namespace
