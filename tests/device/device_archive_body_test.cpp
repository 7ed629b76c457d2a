#include "device_test_fakes.h"
#include "device_test_types.h"

#include "foundation/file_exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace devicetest;

namespace {

std::string Counted(const std::string& text)
{
    std::ostringstream out(std::ios::binary);
    WriteStreamString(out, text);
    return out.str();
}

TEST(DeviceArchiveBody, SettingsAndPinsRoundTrip)
{
    CRqv3MainUnit source;
    source.SetSerialNumber(40000);
    source.SetCanBus(1);
    source.SetDiagnosticChannel(7675);
    source.SetName("Dash");
    source.SetBaseAddress(252);
    source.SetBusBaseId(1, 0x640);
    source.SetBusBaseId(5, -2);
    AddInput(source, 4, 44, 444)->ChannelId = 12;
    AddOutput(source, 0);

    CRqv3MainUnit target;
    const std::string bytes = SaveAndLoadBody(source, target);
    EXPECT_TRUE(target.IsEqual(&source));
    EXPECT_EQ(target.GetBaseAddress(), 252u);
    EXPECT_EQ(target.GetBusBaseId(5), -2);
    EXPECT_EQ(target.GetParent(), nullptr);
    // A root's parent record is the null pointer text.
    EXPECT_NE(bytes.find(Counted("NULL_PTR")), std::string::npos);
}

TEST(DeviceArchiveBody, LoadedPinsBelongToTheLoadingDevice)
{
    CJ444Device source;
    AddInput(source, 1)->Device = nullptr; // stored with a null device record
    AddOutput(source, 0);
    CJ444Device target;
    SaveAndLoadBody(source, target);
    ASSERT_EQ(target.GetPins().size(), 2u);
    for (IDevicePin* pin : target.GetPins())
        EXPECT_EQ(pin->GetDevice(), &target);
}

TEST(DeviceArchiveBody, VersionOneHasNoBaseAddress)
{
    CJ444Device source;
    source.SetBaseAddress(248);
    source.SetName("Exp");
    CJ444Device target;
    SaveAndLoadBody(source, target, 1);
    EXPECT_EQ(target.GetBaseAddress(), 0u);
    EXPECT_EQ(target.GetName(), "Exp");
}

// A main unit's body with no pins and no slaves, and the given bus list.
std::string MainUnitBody(const std::vector<std::uint16_t>& busIds, std::int32_t pinCount = 0)
{
    std::ostringstream out(std::ios::binary);
    WriteStreamString(out, "NULL_PTR");
    WriteStreamUShort(out, 1);
    WriteStreamUShort(out, 0);
    WriteStreamShort(out, 0);
    WriteStreamString(out, "M");
    WriteStreamDWord(out, 0);
    WriteStreamInt(out, pinCount);
    WriteStreamInt(out, 0);
    WriteStreamInt(out, static_cast<std::int32_t>(busIds.size()));
    for (std::uint16_t id : busIds)
        WriteStreamUShort(out, id);
    return out.str();
}

void LoadBody(IQuarnDevice& device, const std::string& body)
{
    std::istringstream in(body, std::ios::binary);
    qrn::CArchiveImpl<std::string> archive(nullptr, &in);
    CurrentArchive = &archive;
    try {
        device.Load(in, 2);
    } catch (...) {
        CurrentArchive = nullptr;
        throw;
    }
    CurrentArchive = nullptr;
}

TEST(DeviceArchiveBody, StoredBusListsOfOtherLengths)
{
    CKvrMainUnit shortList;
    shortList.SetBusBaseId(4, 1);
    LoadBody(shortList, MainUnitBody({0x700, 0x710}));
    EXPECT_EQ(shortList.GetBusBaseIds(), (std::vector<std::int16_t> {0x700, 0x710, 0x600, 0x600, 0x600, 0x600}));

    CKvrMainUnit longList;
    LoadBody(longList, MainUnitBody({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(longList.GetBusBaseIds(), (std::vector<std::int16_t> {1, 2, 3, 4, 5, 6}));

    CRqv3MainUnit empty;
    AddInput(empty, 3);
    LoadBody(empty, MainUnitBody({}, -5)); // a negative pin count reads nothing
    EXPECT_TRUE(empty.GetPins().empty());
    EXPECT_EQ(empty.GetBusBaseIds(), std::vector<std::int16_t>(6, 0x600));
}

TEST(DeviceArchiveBody, TruncatedOrOversizedListsFail)
{
    CKvrMainUnit device;
    std::string body = MainUnitBody({1, 2, 3});
    body.resize(body.size() - 1);
    EXPECT_THROW(LoadBody(device, body), EFileFormat);

    CRqv3MainUnit pins;
    EXPECT_THROW(LoadBody(pins, MainUnitBody({}, 1000000)), EFileFormat);
}

} // namespace
