/*
 * Checks the fixed answers of the KVR logger's traits class, the registration of its discovery
 * service types and the renaming of channels in math expressions. The registration tests swap the
 * provider that hands out the discovery registry and put the earlier one back at the end, so the
 * order of set, register and restore matters to later tests. The rename tests build expressions
 * with MakeExpression, pass them to RenameChannelInExpressions and compare the text, the cached
 * output name and the compiled code.
 */
#include "device/dash_logger_traits.h"
#include "device/discovery_service_registry.h"
#include "device/kvr/dev_wft.h"
#include "device/kvr/rename_channel_in_expressions.h"
#include "foundation/missing_wiring.h"
#include "maths/math_expression.h"
#include "platform/exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(KvrTraits, ConstantsOfTheKvrLogger)
{
    EXPECT_EQ(Dev_WFT::GetFileLetter(), "K");
    QString description;
    QString mask;
    Dev_WFT::GetOldFileFilter(description, mask);
    EXPECT_EQ(description, "*.K10 ... *.K16");
    EXPECT_EQ(mask, "*.K10;*.K11;*.K12;*.K13;*.K14;*.K15;*.K16");
    EXPECT_EQ(Dev_WFT::GetSingleInstanceName(), "OneInstance-KvrmanagerExe");
    EXPECT_EQ(Dev_WFT::GetConfigBlockTag(), "WFT");
    EXPECT_EQ(Dev_WFT::GetDeviceName(), "WFT");
    EXPECT_EQ(Dev_WFT::GetDefaultLogMemory(), "1024");
    EXPECT_FALSE(Dev_WFT::HasBuiltInDisplay());
    EXPECT_TRUE(CanSearchPeripheralDevices());
    EXPECT_EQ(GetKvrHardwareType(), 6);
    EXPECT_EQ(GetPeripheralSearchId(), 0x0E);
}

TEST(KvrTraits, FamilyIdsOfEveryKind)
{
    EXPECT_EQ(Dev_WFT::GetFamilyId(), 2);
    EXPECT_EQ(Dev_RQV3::GetFamilyId(), 3);
    EXPECT_EQ(Dev_HQV3::GetFamilyId(), 4);
    EXPECT_EQ(Dev_NQV3::GetFamilyId(), 6);
}

TEST(KvrTraits, SlaveHardwareTypesInOfferOrder)
{
    const std::vector<std::int16_t> types = Dev_WFT::GetSlaveHardwareTypes();
    EXPECT_EQ(types, (std::vector<std::int16_t> {0, 3, 2, 8, 10, 1, 7, 4, 5}));
    // GetKvrHardwareType returns 6, so the logger does not offer its own type as a slave. The
    // tests of the older device format expect the same two types, 6 and 9, to be refused as
    // connected devices.
    EXPECT_EQ(std::count(types.begin(), types.end(), 6), 0);
    EXPECT_EQ(std::count(types.begin(), types.end(), 9), 0);
}

TEST(KvrTraits, ConnectionTypesAreFilledOnce)
{
    const std::vector<eCONNECTION_TYPES>& first = Dev_WFT::GetConnectionTypes();
    const std::vector<eCONNECTION_TYPES>& second = Dev_WFT::GetConnectionTypes();
    // Equal addresses show that both calls return one shared vector. A second fill would leave
    // four entries in it and fail the next check.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second, (std::vector<eCONNECTION_TYPES> {CONNECTION_TYPE_CAN, CONNECTION_TYPE_IP}));
    EXPECT_EQ(static_cast<int>(second[1]), 3);
}

TEST(KvrTraits, LoggingRatesAllowedBesides4000)
{
    EXPECT_FALSE(Dev_WFT::IsLoggingRateAllowed(4000));
    for (int rate : {5000, 2500, 1, 2000})
        EXPECT_TRUE(Dev_WFT::IsLoggingRateAllowed(rate)) << rate;
}

TEST(KvrTraits, DiscoveryServiceTypesAppendBehindExistingEntries)
{
    // An entry is there beforehand to show that the call adds behind it and does not clear the
    // caller's list.
    std::vector<std::string> types {"_other._tcp"};
    EXPECT_TRUE(Dev_WFT::GetDiscoveryServiceTypes(types));
    EXPECT_EQ(types, (std::vector<std::string> {"_other._tcp", "_quarn-gw-can._udp", "_quarn-0E._udp"}));
}

class CRecordingDiscovery : public IDiscoveryServiceRegistry {
public:
    void AddServiceType(const std::string& serviceType) override { Added.push_back(serviceType); }
    std::vector<std::string> Added;
};

// RecordingDiscovery takes no arguments, so it reaches the test's local registry through this
// pointer. It must be set before the provider runs, because the provider dereferences it.
CRecordingDiscovery* g_discovery = nullptr;
int g_discoveryRequests = 0;

IDiscoveryServiceRegistry& RecordingDiscovery()
{
    ++g_discoveryRequests;
    return *g_discovery;
}

IDiscoveryServiceRegistry& FailingDiscovery()
{
    throw std::runtime_error("discovery library missing");
}

TEST(KvrTraits, RegistersTheFamilysServiceTypesInOrder)
{
    CRecordingDiscovery discovery;
    g_discovery = &discovery;
    g_discoveryRequests = 0;
    const DiscoveryServiceRegistryProvider previous = SetDiscoveryServiceRegistryProvider(&RecordingDiscovery);
    Dev_WFT::RegisterDiscoveryServiceTypes();
    // Provider and pointer are put back while the local registry still exists, so no later
    // registration can reach a dead object.
    SetDiscoveryServiceRegistryProvider(previous);
    g_discovery = nullptr;
    EXPECT_EQ(discovery.Added, (std::vector<std::string> {"_quarn-gw-can._udp", "_quarn-0E._udp"}));
    EXPECT_GE(g_discoveryRequests, 1);
}

TEST(KvrTraits, RegistrationPassesOnWhatTheManagerRaises)
{
    const DiscoveryServiceRegistryProvider previous = SetDiscoveryServiceRegistryProvider(&FailingDiscovery);
    EXPECT_THROW(Dev_WFT::RegisterDiscoveryServiceTypes(), std::runtime_error);
    // A null provider is the unwired state. The earlier provider stays in previous until the end
    // of the test.
    SetDiscoveryServiceRegistryProvider(nullptr);
    // Unwired, the registration is a fault of the program's start-up, named
    // as such, never a message for the user nor a pretended registration.
    try {
        Dev_WFT::RegisterDiscoveryServiceTypes();
        ADD_FAILURE() << "registration without a discovery client succeeded";
    } catch (const EMissingWiring& e) {
        EXPECT_NE(std::string(e.what()).find("SetDiscoveryServiceRegistryProvider"), std::string::npos) << e.what();
    }
    SetDiscoveryServiceRegistryProvider(previous);
}

using Expression = CMathExpressionExt<Dev_WFT>;

// Gives the output channel, the code and its length recognisable values, so a test can tell that a
// rename left them alone.
Expression MakeExpression(const std::string& text, const std::string& cachedName = {})
{
    Expression expression;
    expression.SetText(text);
    expression.OutputChannel.ID = 42;
    expression.Code = {301, 5, 0};
    expression.CodeLength = 3;
    expression.OutputChannelName = cachedName;
    return expression;
}

TEST(RenameChannelInExpressions, RenamesQuotedReferencesOnly)
{
    struct Case {
        std::string text, oldName, newName, expected;
    };
    // The quotes are part of the match, which is why 'AA' and a bare A stay. Case counts, so 'a'
    // stays too. In 'A''A' the two references touch without sharing a quote, and both are
    // replaced.
    const std::vector<Case> cases {
        {"'A' + 'AA' * 'A'", "A", "AB", "'AB' + 'AA' * 'AB'"},
        // The new name holds the old one in quotes: each old reference is
        // replaced once and the rename ends.
        {"'A' - 'A'", "A", "x'A'y", "'x'A'y' - 'x'A'y'"},
        {"'A''A'", "A", "B", "'B''B'"},
        {"A + 'a' + 'Speed'", "A", "B", "A + 'a' + 'Speed'"},
        {"'Oil Temp' > 100", "Oil Temp", "Oil T", "'Oil T' > 100"},
        {"", "A", "B", ""},
    };
    for (const Case& c : cases) {
        std::list<Expression> expressions {MakeExpression(c.text)};
        RenameChannelInExpressions(expressions, c.oldName, c.newName);
        EXPECT_EQ(expressions.front().Text, c.expected) << c.text;
    }
}

TEST(RenameChannelInExpressions, CachedNamesAndCodeAcrossTheList)
{
    // Text and cached name are handled apart. The cached name is emptied when it equals the old
    // name exactly, whatever the text holds, and the text is renamed whatever the cached name is.
    std::list<Expression> expressions {
        MakeExpression("'Speed' * 2", "Old"),
        MakeExpression("'Rpm' / 2", "Old"), // no reference, cached name still cleared
        MakeExpression("'Old' + 1", "old"), // differs in case: kept
        MakeExpression("'Old'", ""),
    };
    RenameChannelInExpressions(expressions, "Old", "New");
    auto it = expressions.begin();
    EXPECT_EQ(it->Text, "'Speed' * 2");
    EXPECT_EQ(it->OutputChannelName, "");
    ++it;
    EXPECT_EQ(it->Text, "'Rpm' / 2");
    EXPECT_EQ(it->OutputChannelName, "");
    ++it;
    EXPECT_EQ(it->Text, "'New' + 1");
    EXPECT_EQ(it->OutputChannelName, "old");
    ++it;
    EXPECT_EQ(it->Text, "'New'");
    EXPECT_EQ(it->OutputChannelName, "");
    for (const Expression& expression : expressions) {
        // Neither the compiled code nor the output channel is touched.
        EXPECT_EQ(expression.Code, (std::vector<std::int16_t> {301, 5, 0}));
        EXPECT_EQ(expression.CodeLength, 3);
        EXPECT_EQ(expression.OutputChannel.ID, 42);
    }

    std::list<Expression> none;
    RenameChannelInExpressions(none, "Old", "New");
    EXPECT_TRUE(none.empty());
}

} // namespace
