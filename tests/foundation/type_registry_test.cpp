#include "tests/foundation/archive_test_model.h"

#include "foundation/serialization_exception.h"
#include "foundation/type_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace archivetest;

namespace {

// An entry that records what it was asked and creates leaf devices for one
// class name only.
class CRecordingEntry : public qrn::CTypeRegistry {
public:
    CRecordingEntry(const std::string& name, std::string creates, std::vector<std::string>& log)
        : qrn::CTypeRegistry(name), m_creates(std::move(creates)), m_log(log)
    {
    }
    qrn::CPersistent<std::string>* CreateObject() override
    {
        m_log.push_back(GetName() + "()");
        return m_creates == GetName() ? new CTestLeafDevice() : nullptr;
    }
    qrn::CPersistent<std::string>* CreateObject(const std::string& className) override
    {
        m_log.push_back(GetName() + "(" + className + ")");
        return m_creates == className ? new CTestLeafDevice() : nullptr;
    }

private:
    std::string m_creates;
    std::vector<std::string>& m_log;
};

std::unique_ptr<qrn::CPersistent<std::string>> Take(qrn::CPersistent<std::string>* object)
{
    return std::unique_ptr<qrn::CPersistent<std::string>>(object);
}

class TypeRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WarmUpFactories();
        PersistentRegistry().Clear();
    }
    void TearDown() override { PersistentRegistry().Clear(); }
};

TEST_F(TypeRegistryTest, EntriesLinkNewestFirstAndUnlinkWhenDestroyed)
{
    qrn::CTypeRegistry* before = TypeRegistryHead;
    std::vector<std::string> log;
    {
        CRecordingEntry a("A", "", log);
        CRecordingEntry b("B", "", log);
        EXPECT_EQ(TypeRegistryHead, &b);
        EXPECT_EQ(b.GetNext(), &a);
        EXPECT_EQ(a.GetNext(), before);
    }
    EXPECT_EQ(TypeRegistryHead, before);
}

TEST_F(TypeRegistryTest, EntryNamedLikeTheClassIsAskedFirstThenEveryEntryByClassName)
{
    std::vector<std::string> log;
    CRecordingEntry other("Other", "", log);
    CRecordingEntry creator("Creator", "CLeaf", log);
    CRecordingEntry named("CLeaf", "", log);

    auto object = Take(FindTypeAndCreate("id-1", "CLeaf"));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetId(), "id-1");
    EXPECT_EQ(PersistentRegistry().Find("id-1"), object.get());
    EXPECT_EQ(log, (std::vector<std::string>{"CLeaf()", "CLeaf(CLeaf)", "Creator(CLeaf)"}));
}

TEST_F(TypeRegistryTest, EntryOwnObjectWins)
{
    std::vector<std::string> log;
    CRecordingEntry named("CLeaf", "CLeaf", log);
    auto object = Take(FindTypeAndCreate("id-2", "CLeaf"));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"CLeaf()"}));
}

TEST_F(TypeRegistryTest, NoEntryCreatingTheClassRaisesTypeNotFound)
{
    std::vector<std::string> log;
    CRecordingEntry entry("Entry", "CLeaf", log);
    try {
        FindTypeAndCreate("id-3", "CUnknown");
        FAIL() << "created";
    } catch (const qrn::CSerializationException& e) {
        EXPECT_EQ(e.Message(), "Type not found.");
    }
    EXPECT_EQ(PersistentRegistry().Count(), 0u);
}

TEST_F(TypeRegistryTest, InterfaceEntryCreatesThroughTheFactoryWithEmptyId)
{
    auto& entry = qrn::CAllowPersistence<ITestDevice>::Instance();
    EXPECT_EQ(&entry, &qrn::CAllowPersistence<ITestDevice>::Instance());
    EXPECT_EQ(entry.GetName(), "ITestDevice");
    // No prototype carries the interface's own name.
    EXPECT_EQ(entry.CreateObject(), nullptr);

    auto object = Take(entry.CreateObject(kBusDeviceClass));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetClassName(), kBusDeviceClass);
    EXPECT_EQ(object->GetId(), "");
    EXPECT_EQ(entry.CreateObject("CUnknown"), nullptr);
}

} // namespace
