#include "comms/commsexception.h"
#include "comms/dash_comms.h"
#include "comms/form_no_comms_connection.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/memory_areas.h"
#include "comms/usb_gateway_driver.h"

#include "tests/comms/fake_discovery.h"
#include "tests/discovery/static_device_records.h"
#include "tests/comms/comms_test_support.h"
#include "tests/comms/fake_can_interface.h"
#include "tests/simlogger/fake_d2xx.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_net_server.h"
#include "tests/simlogger/sim_pipe_driver.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using kvrtest::RecordingTransport;

std::unique_ptr<CGatewayToLocalCommsProtocol> PipeTransport(simlogger::SimLogger& logger)
{
    auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new simlogger::SimPipeDriver(logger), 3);
    transport->SetPause([&logger](int ms) { logger.AdvanceTime(ms); });
    return transport;
}

std::string Failure(std::uint8_t flags)
{
    try {
        CDashComms comms(flags, nullptr, {});
    } catch (const CCommsException& e) {
        EXPECT_EQ(e.Kind(), 0);
        EXPECT_EQ(e.Code(), 1);
        return e.Text();
    }
    return "connected";
}

// Every route of the logger's comms, each with nothing behind it unless the
// test puts a logger there.
struct DashCommsTest : ::testing::Test {
    ~DashCommsTest() override { CGatewayDriver_FT_Win32_Persist().UnloadDriverLibrary(); }

    simlogger::FakeD2xx usb;
    kvrtest::FakeCanLayer can;
    kvrtest::InstalledConnections connections;
    kvrtest::QuietReporter reporter;
};

TEST_F(DashCommsTest, OnlyCanAndIpConnectionsConnect)
{
    EXPECT_EQ(Failure(0), "No connection type has been specified.");
    connections.Use(std::make_unique<CCANDeviceConnectionInfo>(false));
    EXPECT_EQ(Failure(kDashCommsInteractive), "No connection type has been specified.");
    EXPECT_EQ(usb.Loads, 0);
    EXPECT_TRUE(can.Calls.empty());
}

TEST_F(DashCommsTest, LoggerBehindTheUsbToCanInterface)
{
    simlogger::SimLoggerOptions options;
    options.usbToCan = true;
    options.serial = 760;
    simlogger::SimLogger logger(options);
    usb.Devices = {{"56536", "KVR Gateway", &logger}};
    connections.Use(std::make_unique<CCANDeviceConnectionInfo>(true));
    CDashComms comms(kDashCommsRememberIdentity, nullptr, {});
    EXPECT_EQ(comms.GetDeviceName(), "KVR");
    EXPECT_EQ(comms.GetSerialNumber(), 760u);
    EXPECT_TRUE(comms.IsExpectedDeviceType());
    EXPECT_EQ(comms.GetDescription(), "CAN Interface (0x340,0x210 bus 0) via USB to KVR Gateway");
    EXPECT_FALSE(comms.IsDifferentDevice());
    std::string version;
    EXPECT_TRUE(comms.GetFirmwareVersionText(&version));
    EXPECT_EQ(version, "1.23");
    EXPECT_TRUE(can.Calls.empty());
}

TEST_F(DashCommsTest, LoggerBehindTheCanCable)
{
    simlogger::SimLogger logger;
    can.Logger = &logger;
    connections.Use(std::make_unique<CCANDeviceConnectionInfo>(true));
    CDashComms comms(0, nullptr, {});
    EXPECT_EQ(comms.GetDescription(), "CAN Cable to KVR1 (0x340, 0x210)");
    EXPECT_EQ(comms.GetSerialNumber(), logger.Options().serial);
    // Over CAN configuration memory is erased in whole blocks.
    EXPECT_EQ(comms.EraseFlash(MemoryArea::Configuration, 0, 100000), 2 * 65536);
}

TEST_F(DashCommsTest, QuietModeTriesOnceWithoutAWindow)
{
    can.Present = false;
    connections.Use(std::make_unique<CCANDeviceConnectionInfo>(true));
    reporter.Quiet = true;
    EXPECT_EQ(Failure(kDashCommsInteractive), "Unable to find a USB or CAN connection to the device.");
    EXPECT_EQ(usb.Loads, 1);
}

TEST_F(DashCommsTest, WaitWindowKeepsTryingUntilCancel)
{
    can.Present = false;
    connections.Use(std::make_unique<CCANDeviceConnectionInfo>(true));
    QString shownMessage;
    int looks = 0;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<TFormNoCommsConnection*>(widget);
            // Seen several times: the loop keeps it up between attempts.
            if (!window || !window->isVisible() || ++looks < 5)
                continue;
            watcher.stop();
            shownMessage = window->LabelError->text();
            EXPECT_EQ(window->windowTitle(), QStringLiteral("Opening connection"));
            EXPECT_EQ(window->LabelAction->text(), QStringLiteral("Attempting to connect to the device"));
            window->grab().save(kvrtest::ArtefactPath(QStringLiteral("no_comms_connection.png")));
            window->ButtonCancel->click();
        }
    });
    watcher.start();
    EXPECT_EQ(Failure(kDashCommsInteractive), "Failed to get a USB or CAN connection to the device.");
    EXPECT_EQ(shownMessage, QStringLiteral("Unable to find a USB or CAN connection to the device."));
    EXPECT_EQ(looks, 5);
}

// A modal window blocks every window that is not its own: the wait window
// opened under one must be its child, or its Cancel takes no click.
TEST_F(DashCommsTest, WaitWindowUnderAModalWindowIsItsChildAndUsable)
{
    can.Present = false;
    connections.Use(std::make_unique<CCANDeviceConnectionInfo>(true));
    QDialog modal;
    bool underModal = false;
    bool usable = false;
    bool seen = false;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<TFormNoCommsConnection*>(widget);
            if (!window || !window->isVisible())
                continue;
            watcher.stop();
            seen = true;
            for (QWidget* up = window->parentWidget(); up; up = up->parentWidget())
                underModal = underModal || up == &modal;
            usable = window->isEnabled() && window->ButtonCancel->isEnabled();
            window->ButtonCancel->click();
        }
    });
    std::string failure;
    QTimer::singleShot(0, &modal, [&] {
        watcher.start();
        failure = Failure(kDashCommsInteractive);
        modal.reject();
    });
    modal.exec();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(underModal);
    EXPECT_TRUE(usable);
    EXPECT_EQ(failure, "Failed to get a USB or CAN connection to the device.");
}

TEST(DashCommsMemory, ConfigurationEraseOverCanGoesInBlocks)
{
    struct Case {
        int area;
        int length;
        std::vector<std::pair<std::uint32_t, int>> erases;
    };
    const Case cases[] = {
        {16, 100000, {{0x100, 65536}, {0x100 + 65536, 65536}}},
        {0, 65536, {{0x100, 65536}}},
        {16, 0, {{0x100, 65536}}},
        {17, 100000, {{0x100, 100000}}},
    };
    for (const Case& c : cases) {
        auto transport = std::make_unique<RecordingTransport>();
        RecordingTransport* raw = transport.get();
        CDashComms comms(std::move(transport), 0, nullptr, {});
        int expected = 0;
        for (const auto& erase : c.erases)
            expected += erase.second;
        EXPECT_EQ(comms.EraseFlash(c.area, 0x100, c.length), expected);
        std::vector<std::pair<std::uint32_t, int>> erases;
        for (const auto& call : raw->Calls) {
            if (call.op == 'e') {
                EXPECT_EQ(call.area, c.area);
                erases.emplace_back(call.offset, call.length);
            }
        }
        EXPECT_EQ(erases, c.erases) << c.area << " " << c.length;
    }
    // A definition without an erase block erases nothing.
    DeviceFamilyInfo noBlocks = GetDeviceDefinition();
    noBlocks.EraseBlock = 0;
    CDashComms comms(std::make_unique<RecordingTransport>(), 0, &noBlocks, {});
    EXPECT_EQ(comms.EraseFlash(16, 0, 1000), 0);
}

TEST(DashCommsMemory, OverTheLocalGateway)
{
    simlogger::SimLogger logger;
    auto transport = PipeTransport(logger);
    CGatewayToLocalCommsProtocol* gateway = transport.get();
    CDashComms comms(std::move(transport), kDashCommsRememberIdentity, nullptr, {});
    // Set before the identity was read, so the shared handle survives.
    EXPECT_TRUE(gateway->GetTraits() & GW_TRAIT_KEEP_HANDLE);
    EXPECT_GT(logger.Requests().size(), 0u);

    logger.ClearRequests();
    EXPECT_EQ(comms.EraseFlash(MemoryArea::Configuration, 0, 100000), 100000);
    int erases = 0;
    for (const auto& r : logger.Requests())
        erases += r.command == 5;
    EXPECT_EQ(erases, 1);

    // Data checksums are left out for the configuration areas only.
    std::vector<std::uint8_t> buffer(64);
    struct Case {
        char op;
        int area;
        bool noCrc;
    };
    for (const Case c : {Case{'r', 16, true}, Case{'r', 17, false}, Case{'R', 13, true}, Case{'r', 11, false}}) {
        logger.ClearRequests();
        if (c.op == 'r')
            comms.Read(buffer.data(), 64, c.area, 0);
        else
            comms.ReadSwapped(buffer.data(), 64, c.area, 0);
        ASSERT_FALSE(logger.Requests().empty());
        EXPECT_EQ(logger.Requests().front().noDataCrc, c.noCrc) << c.area;
        EXPECT_EQ(logger.Requests().front().area, c.area);
    }

    // The remembered identity tells another device apart.
    EXPECT_FALSE(comms.IsDifferentDevice());
    logger.Area(MemoryArea::SerialNumber)[3] ^= 0x02;
    EXPECT_TRUE(comms.IsDifferentDevice());
}

TEST(DashCommsIdentity, FirmwareVersionAndDeviceType)
{
    struct Case {
        const char* identification;
        bool found;
        const char* version;
    };
    const Case cases[] = {
        {"KVR V1.23 build 4", true, "1.23"},
        {"  kvr v2.0b x\t", true, "2.0b"},
        {"KVR V1.23", false, ""},
        {"KVR V", false, ""},
        {"NQV V1.0 x", false, ""},
    };
    for (const Case& c : cases) {
        simlogger::SimLoggerOptions options;
        options.identification = c.identification;
        simlogger::SimLogger logger(options);
        CDashComms comms(PipeTransport(logger), 0, nullptr, {});
        std::string version = "unchanged";
        EXPECT_EQ(comms.GetFirmwareVersionText(&version), c.found) << c.identification;
        if (c.found) {
            EXPECT_EQ(version, c.version);
        }
        EXPECT_FALSE(comms.GetFirmwareVersionText(nullptr));
    }
    for (const auto& [id, expected] : {std::pair{0x0E123456u, true}, std::pair{0x0D000102u, false}}) {
        simlogger::SimLoggerOptions options;
        options.deviceId = id;
        simlogger::SimLogger logger(options);
        CDashComms comms(PipeTransport(logger), 0, nullptr, {});
        EXPECT_EQ(comms.IsExpectedDeviceType(), expected) << std::hex << id;
    }
}

// The logger on loopback TCP, found through device records whose gateway
// properties the test may change.
struct NetworkDashComms : ::testing::Test {
    explicit NetworkDashComms() : server(simlogger::SimLoggerOptions{2718}) {}

    void PublishTcpRecord(const std::string& from, const std::string& to)
    {
        std::istringstream lines(server.StaticDeviceRecords());
        std::string line;
        std::string records;
        while (std::getline(lines, line)) {
            if (line.find("_quarn-0E._udp name=KVR") == std::string::npos)
                continue;
            if (!from.empty())
                line.replace(line.find(from), from.size(), to);
            // The tuning reads the logger's IPv6 record (it never picks
            // IPv4); the driver, looking among "_quarn-0E._udp", connects
            // over TCP.
            if (line.find("address=::1") != std::string::npos)
                line.replace(0, line.find(' '), "service=_quarn-gw-can._udp");
            records += line + "\n";
        }
        discovery.devices = kvrtest::StaticDevices(records);
        auto ip = std::make_unique<CIPDeviceConnectionInfo>();
        ip->SetSerialNumber(2718);
        connections.list.Clear();
        connections.Use(std::move(ip));
    }

    simlogger::SimNetServer server;
    kvrtest::FakeDiscovery discovery;
    kvrtest::InstalledConnections connections;
};

TEST_F(NetworkDashComms, LoggerOverTcpFoundThroughTheStaticRecords)
{
    PublishTcpRecord("", "");
    CDashComms comms(kDashCommsRememberIdentity, nullptr, {});
    EXPECT_EQ(comms.GetSerialNumber(), 2718u);
    EXPECT_EQ(comms.GetCopyrightText(), "KVR V1.23 build 4");
    EXPECT_NE(comms.GetDescription().find("TCP/IP v4 127.0.0.1:"), std::string::npos) << comms.GetDescription();
    auto* gateway = dynamic_cast<CGatewayCommsProtocol*>(comms.GetTransport());
    ASSERT_NE(gateway, nullptr);
    EXPECT_EQ(gateway->GetMaxOutstanding(), 20);
    EXPECT_TRUE(gateway->GetTraits() & GW_TRAIT_KEEP_HANDLE);
    EXPECT_GT(server.TcpAccepts(), 0);
}

TEST_F(NetworkDashComms, AnnouncedSizesAreBoundedToWhatTheProtocolCarries)
{
    PublishTcpRecord("gw_overlap=20 gw_set=1024 gw_examine=1024", "gw_overlap=256 gw_set=65274 gw_examine=70000");
    CCommsFactorySettings settings;
    settings.ipMaxOutstanding = 32;
    {
        CDashComms tuner(std::make_unique<RecordingTransport>(), 0, nullptr, {});
        tuner.ApplyIpGatewayTuning("2718", settings);
    }
    EXPECT_EQ(settings.ipMaxOutstanding, 255);
    EXPECT_EQ(settings.ipMaxWriteBlock, 65273);
    EXPECT_EQ(settings.ipMaxReadBlock, 65273);

    CDashComms comms(0, nullptr, {});
    auto* gateway = dynamic_cast<CGatewayCommsProtocol*>(comms.GetTransport());
    ASSERT_NE(gateway, nullptr);
    EXPECT_EQ(gateway->GetMaxOutstanding(), 255);
    EXPECT_EQ(gateway->GetMaxReadBlockSize(), 65273);
    std::vector<std::uint8_t> data(200000);
    ASSERT_EQ(comms.Read(data.data(), 200000, simlogger::kAreaLogging, 0), 200000);
    const simlogger::Bytes expected = server.WithLogger([](simlogger::SimLogger& logger) {
        return simlogger::Bytes(logger.Area(simlogger::kAreaLogging).begin(),
                                logger.Area(simlogger::kAreaLogging).begin() + 200000);
    });
    EXPECT_TRUE(std::equal(data.begin(), data.end(), expected.begin()));
}

TEST_F(NetworkDashComms, ZeroOrMissingPropertiesKeepTheDefaults)
{
    PublishTcpRecord("gw_overlap=20 gw_set=1024 gw_examine=1024", "gw_overlap=0 gw_examine=512");
    CCommsFactorySettings settings;
    settings.ipMaxOutstanding = 32;
    settings.ipMaxWriteBlock = 1024;
    settings.ipMaxReadBlock = 1024;
    CDashComms tuner(std::make_unique<RecordingTransport>(), 0, nullptr, {});
    tuner.ApplyIpGatewayTuning("2718", settings);
    EXPECT_EQ(settings.ipMaxOutstanding, 32);
    EXPECT_EQ(settings.ipMaxWriteBlock, 1024);
    EXPECT_EQ(settings.ipMaxReadBlock, 512);
    // Another serial number is not this logger.
    settings.ipMaxReadBlock = 1024;
    tuner.ApplyIpGatewayTuning("2719", settings);
    EXPECT_EQ(settings.ipMaxReadBlock, 1024);
}

} // namespace
