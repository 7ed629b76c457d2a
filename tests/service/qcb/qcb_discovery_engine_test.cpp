#include "service/qcb/interface_manager.h"
#include "tests/service/engine/fake_backend.h"
#include "tests/service/qcb/support/fake_usb.h"

#include <gtest/gtest.h>

#include <thread>

namespace qrntest::qcb {
namespace {

using namespace std::chrono_literals;

QCB::Manager::IManager* MakeQuickManager(QCB::Manager::IDiscovery* sink, std::uint8_t bitrate)
{
    QCB::Manager::ManagerSettings settings;
    settings.period = 5ms;
    return QCB::Manager::CreateInterfaceManager(sink, bitrate, settings);
}

// The engine with the real interface manager over three fake interfaces,
// each with a device announcing itself.
class QCBEngineTest : public FakeEngineTest {
protected:
    void SetUp() override
    {
        for (std::uint8_t port = 1; port <= 3; ++port) {
            FakeUsbDevice interface;
            interface.ports = {port};
            interfaces.push_back(usb.Attach(std::move(interface)));
        }
        Announce();
        QCB::Manager::SetCreateManagerFunction(&MakeQuickManager);
        FakeEngineTest::SetUp();
    }
    void TearDown() override
    {
        FakeEngineTest::TearDown();
        QCB::Manager::SetCreateManagerFunction(nullptr);
    }
    void Announce()
    {
        for (std::size_t i = 0; i < interfaces.size(); ++i) {
            const simlogger::SimCanDevice can = AnnouncingCanDevice(0x0E, std::uint16_t(1001 + i));
            usb.With(interfaces[i], [&](CQcbDevice& side) { return side.Logger().AddCanDevice(can); });
        }
    }
    // True once the sink holds that many records, within the bound.
    bool WaitRecords(std::size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (m_engine->GetQCBDevices().Count() < count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    CFakeUsb usb;
    std::vector<std::shared_ptr<FakeUsbDevice>> interfaces;
};

TEST_F(QCBEngineTest, DisablingWhileInterfacesReportNeverDeadlocksAndWithdrawsEverything)
{
    for (int round = 0; round < 100; ++round) {
        m_engine->EnableQCBDiscovery(true);
        ASSERT_TRUE(m_engine->IsQCBManagerRunning());
        // Every interface and its device reported; the CAN threads report
        // their removals while the disable runs.
        ASSERT_TRUE(WaitRecords(6)) << "round " << round << " holds " << m_engine->GetQCBDevices().Count();
        m_engine->EnableQCBDiscovery(false);
        ASSERT_FALSE(m_engine->IsQCBManagerRunning());
        // The same interfaces every round: their handles wrap through 0.
        ASSERT_EQ(m_engine->GetQCBDevices().Count(), 0u) << "round " << round;
    }
    int groups = -1;
    OnEngine([&] {
        groups = int(m_fake->groups.size());
        return true;
    });
    EXPECT_EQ(groups, 0);
}

} // namespace
} // namespace qrntest::qcb
