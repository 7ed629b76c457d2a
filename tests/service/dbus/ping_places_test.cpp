// The ping places' share between users, taken and freed as the bus object
// does on its thread, without any ping run: whatever the users before it
// hold, the next user finds a place, and users that keep pinging end up
// with equal shares.
#include "service/dbus/ping_calls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

using qrn::bus::CPingCalls;

namespace {

class PingPlacesTest : public ::testing::Test {
protected:
    // The user takes places over as many of its connections as it needs
    // until one is refused, at most `wanted`; the number taken.
    int TakeAll(std::uint32_t user, int wanted = 1000)
    {
        int taken = 0;
        for (int connection = 0; taken < wanted; ++connection) {
            const QString client = QStringLiteral(":%1.%2").arg(user).arg(connection);
            int onThis = 0;
            for (; onThis < CPingCalls::kPerClient && taken < wanted; ++onThis, ++taken) {
                std::shared_ptr<const qrn::CWaitableEvent> cancel;
                const std::uint64_t ping = m_pings.Take(client, user, &cancel);
                if (ping == 0)
                    return taken;
                EXPECT_TRUE(cancel);
                m_held[user].push_back(ping);
            }
        }
        return taken;
    }

    // The user's oldest ping is answered.
    void EndOldest(std::uint32_t user)
    {
        auto& held = m_held[user];
        ASSERT_FALSE(held.empty());
        EXPECT_TRUE(m_pings.Ended(held.front()));
        held.pop_front();
    }

    int Held(std::uint32_t user) { return int(m_held[user].size()); }

    CPingCalls m_pings;
    std::map<std::uint32_t, std::deque<std::uint64_t>> m_held;
};

TEST_F(PingPlacesTest, EachUserInTurnGetsHalfOfWhatIsLeftAndTheServiceNeverFills)
{
    // Each takes all it can: half of the free places, the last free one
    // kept for nobody.
    const std::vector<int> shares{16, 8, 4, 2, 1, 0, 0};
    for (std::uint32_t user = 0; user < shares.size(); ++user)
        EXPECT_EQ(TakeAll(100 + user), shares[user]) << user;
    // The first user's places stay its own, and one freed comes back to it
    // only while it leaves as many free.
    EXPECT_EQ(Held(100), 16);
    EndOldest(100);
    EXPECT_EQ(TakeAll(100), 0);
    EXPECT_EQ(TakeAll(105), 1);
}

TEST_F(PingPlacesTest, UsersThatKeepPingingSettleOnEqualSharesWithRoomForAnother)
{
    // Three users in turn: one ping of theirs ends, and they take what they
    // may, the first starting with every place it could hold.
    for (std::uint32_t user : {1u, 2u, 3u})
        TakeAll(user);
    for (int round = 0; round < 40; ++round) {
        for (std::uint32_t user : {1u, 2u, 3u}) {
            EndOldest(user);
            TakeAll(user);
        }
    }
    for (std::uint32_t user : {1u, 2u, 3u})
        EXPECT_EQ(Held(user), CPingCalls::kInAll / 4) << user;
    EXPECT_GT(TakeAll(4, 1), 0);
}

} // namespace
