#pragma once

#include "tests/service/support/child_process.h"
#include "tests/service/support/private_bus.h"

#include <gtest/gtest.h>

#include <memory>

namespace qrntest {

inline const QString kBusName = QStringLiteral("org.quarn.Discovery2");

// The built program as a child of the test, on the test's own bus.
inline std::unique_ptr<CChildProcess> StartService(const CPrivateBus& bus, const QStringList& arguments = {})
{
    return std::make_unique<CChildProcess>(QStringLiteral(QRN_DISCOVERY_PROGRAM), arguments, bus.ChildEnvironment(),
                                           bus.Folder());
}

// The system bus policy made for a user and the clients' group, in the bus's folder.
QString WritePolicy(const QString& folder, const QString& user, const QString& group = QStringLiteral("quarn"));
QString CurrentUserName();

class SessionServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_bus.IsRunning()); }

    CPrivateBus m_bus{CPrivateBus::Type::Session};
};

} // namespace qrntest
