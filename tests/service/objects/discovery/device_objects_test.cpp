// Devices, their locations and interfaces, the devices collection and the
// announce object, over the fake route.
#include "tests/service/objects/discovery/discovery_objects_fixture.h"

#include "service/objects/enum_variant.h"

#include <cstring>
#include <functional>

using namespace qrn;
using namespace qrn::com;
using namespace qrntest;

namespace {

// Takes over the reference that a getter has already added for its caller, so the holder releases
// it once and adds none of its own.
template <typename T>
CRef<T> Adopted(T* object)
{
    return CRef<T>::Adopt(object);
}

// Borrows the device without taking a reference. A temporary holder in the call is enough, as it
// lives to the end of the full expression.
std::wstring NameOf(IQrnDiscoveryServiceDevice* device)
{
    std::wstring name;
    EXPECT_EQ(device->get_Name(&name), S_OK);
    return name;
}

// An address does not give its location itself; the text comes from its interface object, which is
// released on return.
std::wstring LocationOf(IQrnDiscoveryServiceDeviceAddress* address)
{
    IQrnDiscoveryServiceDeviceInterface* interface = nullptr;
    EXPECT_EQ(address->get_Interface(&interface), S_OK);
    const auto held = Adopted(interface);
    std::wstring location;
    EXPECT_EQ(held->get_Location(&location), S_OK);
    return location;
}

// A device "dev" with the locations 12:1 (never answered) and 15:0 (resolved).
class DeviceObjectsTest : public DiscoveryObjectsTest {
protected:
    // The base fixture goes first because MakeService needs its engine. Interface 15 is browsed
    // before 12, so a list in key order can be told from one in order of arrival.
    void SetUp() override
    {
        DiscoveryObjectsTest::SetUp();
        m_service = MakeService();
        ASSERT_EQ(m_service->AddServiceType(kWideType), S_OK);
        Browse(mdns::kBrowseNew, "dev", 15, 0);
        Browse(mdns::kBrowseNew, "dev", 12, 1);
        const mdns::Address address = Ipv4(192, 0, 2, 9);
        ASSERT_TRUE(Answer("dev", 15, 0, &address, 5001, {"k=v", "a=b"}));
    }
    void TearDown() override
    {
        // The service is let go while the fixture still holds the engine it was made on.
        m_service = {};
        DiscoveryObjectsTest::TearDown();
    }

    CRef<IQrnDiscoveryServiceDevice> Device(const wchar_t* name = L"dev")
    {
        IQrnDiscoveryServiceDevice* device = nullptr;
        EXPECT_EQ(m_service->get_Device(kWideType, name, &device), S_OK);
        return Adopted(device);
    }
    // The list is reached through the second device interface, which has to be asked for with
    // QueryInterface.
    CRef<IQrnDiscoveryServiceDeviceAddresses> Addresses()
    {
        void* asked = nullptr;
        // The device from Device() is released at the end of this statement. The pointer in asked
        // carries a reference of its own, which the next line adopts.
        EXPECT_EQ(Device()->QueryInterface(IID_IQrnDiscoveryServiceDevice2, &asked), S_OK);
        const auto device = Adopted(static_cast<IQrnDiscoveryServiceDevice2*>(asked));
        IQrnDiscoveryServiceDeviceAddresses* addresses = nullptr;
        EXPECT_EQ(device->get_Addresses(&addresses), S_OK);
        return Adopted(addresses);
    }
    CRef<IQrnDiscoveryServiceDevices> Devices()
    {
        IQrnDiscoveryServiceDevices* devices = nullptr;
        EXPECT_EQ(m_service->get_Devices(&devices), S_OK);
        return Adopted(devices);
    }

    CRef<CComDiscoveryService> m_service;
};

TEST_F(DeviceObjectsTest, LocationsComeInKeyOrderAndAreFoundByTheirText)
{
    const auto addresses = Addresses();
    std::int32_t count = 0;
    ASSERT_EQ(addresses->get_Count(&count), S_OK);
    ASSERT_EQ(count, 2);
    IQrnDiscoveryServiceDeviceAddress* first = nullptr;
    // 12:1 comes first although 15:0 was seen before it.
    ASSERT_EQ(addresses->get_Index(0, &first), S_OK);
    EXPECT_EQ(LocationOf(Adopted(first).Get()), L"12:1");

    IQrnDiscoveryServiceDeviceAddress* item = nullptr;
    ASSERT_EQ(addresses->get_Item(L"15:0", &item), S_OK);
    const auto found = Adopted(item);
    EXPECT_EQ(LocationOf(found.Get()), L"15:0");
    std::wstring txt;
    EXPECT_EQ(found->get_Properties(&txt), S_OK);
    EXPECT_EQ(txt, L"\"k=v\" \"a=b\"");
    // The text has to match the whole location as it is written out. "15" and "15:" lack the
    // protocol, "15:0:0" has a part too many, and "0xf:0" names interface 15 in hexadecimal, yet
    // is not found either.
    for (const wchar_t* text : {L"15", L"15:", L"15:0:0", L"0xf:0", L"", static_cast<const wchar_t*>(nullptr)}) {
        IQrnDiscoveryServiceDeviceAddress* missing = nullptr;
        EXPECT_EQ(addresses->get_Item(text, &missing), E_FAIL) << (text ? ToUtf8(text) : "null");
        EXPECT_EQ(missing, nullptr);
    }
}

TEST_F(DeviceObjectsTest, AnUnresolvedFirstLocationGivesItsRecordAsItStandsAndNoProperties)
{
    const auto device = Device();
    CQrnDiscoveryDeviceAddress record;
    // Set to a value that the call has to overwrite, so the zero checked below is known to come
    // from get_Address.
    record.m_family = 99;
    ASSERT_EQ(device->get_Address(&record), S_OK);
    EXPECT_EQ(record.m_family, 0);
    EXPECT_EQ(record.m_port, 0);
    std::wstring properties = L"untouched";
    // The device speaks through its first location, 12:1, which has no answer. The properties of
    // 15:0 are not used in its place, and the caller's string is left alone.
    EXPECT_EQ(device->get_Properties(&properties), E_FAIL);
    EXPECT_EQ(properties, L"untouched");

    const auto addresses = Addresses();
    IQrnDiscoveryServiceDeviceAddress* unresolved = nullptr;
    ASSERT_EQ(addresses->get_Index(0, &unresolved), S_OK);
    const auto address = Adopted(unresolved);
    VARIANT_BOOL valid = VARIANT_TRUE;
    EXPECT_EQ(address->get_Valid(&valid), S_OK);
    EXPECT_EQ(valid, VARIANT_FALSE);
    CQrnDiscoveryDeviceAddress untouched;
    untouched.m_port = 77;
    // The same unresolved location answers differently here: the device's get_Address succeeds
    // with an empty record, while the address object's own fails and leaves the record as it was.
    EXPECT_EQ(address->get_Address(&untouched), E_FAIL);
    EXPECT_EQ(untouched.m_port, 77);
    std::wstring txt = L"x";
    // This also differs from the device, whose get_Properties fails for the same location.
    EXPECT_EQ(address->get_Properties(&txt), S_OK);
    EXPECT_EQ(txt, L"");

    IQrnDiscoveryServiceDeviceAddress* resolved = nullptr;
    ASSERT_EQ(addresses->get_Index(1, &resolved), S_OK);
    const auto second = Adopted(resolved);
    EXPECT_EQ(second->get_Valid(&valid), S_OK);
    EXPECT_EQ(valid, VARIANT_TRUE);
    ASSERT_EQ(second->get_Address(&record), S_OK);
    EXPECT_EQ(record.m_family, 2);
    EXPECT_EQ(record.m_port, 5001);
    // The address bytes stand in the order they are written: C0 00 02 09 is 192.0.2.9.
    EXPECT_EQ(std::memcmp(record.m_addr, "\xC0\x00\x02\x09", 4), 0);
    EXPECT_EQ(record.m_interface, 15);
}

TEST_F(DeviceObjectsTest, TheFirstLocationResolvedGivesTheDevicesPropertiesAndAddress)
{
    // Answers the location that is first in key order. The device now reports port 6000 and
    // interface 12 from it, although 15:0 was resolved earlier with port 5001.
    const mdns::Address address = Ipv4(192, 0, 2, 10);
    ASSERT_TRUE(Answer("dev", 12, 1, &address, 6000, {"x=1"}));
    const auto device = Device();
    std::wstring properties;
    EXPECT_EQ(device->get_Properties(&properties), S_OK);
    EXPECT_EQ(properties, L"\"x=1\"");
    CQrnDiscoveryDeviceAddress record;
    ASSERT_EQ(device->get_Address(&record), S_OK);
    EXPECT_EQ(record.m_port, 6000);
    EXPECT_EQ(record.m_interface, 12);
    std::wstring text;
    EXPECT_EQ(device->get_ServiceType(&text), S_OK);
    EXPECT_EQ(text, kWideType);
    EXPECT_EQ(device->get_Domain(&text), S_OK);
    EXPECT_EQ(text, L"local");
}

TEST_F(DeviceObjectsTest, AnUnknownDeviceFailsAndWritesNothing)
{
    // A marker that is compared and not followed. It shows that a failed get_Device leaves the
    // caller's pointer as it was, where get_Index of the collections sets it to null.
    auto* untouched = reinterpret_cast<IQrnDiscoveryServiceDevice*>(0x1);
    IQrnDiscoveryServiceDevice* device = untouched;
    EXPECT_EQ(m_service->get_Device(kWideType, L"nobody", &device), E_FAIL);
    EXPECT_EQ(m_service->get_Device(L"_other._udp", L"dev", &device), E_FAIL);
    EXPECT_EQ(device, untouched);
    // A device that leaves fails the members that ask the engine.
    const auto held = Device();
    // Both locations have to go before the device leaves. The object held from before still knows
    // its name, but get_Address has to find the device in the engine and fails.
    Browse(mdns::kBrowseRemove, "dev", 15, 0);
    Browse(mdns::kBrowseRemove, "dev", 12, 1);
    EXPECT_EQ(NameOf(held.Get()), L"dev");
    CQrnDiscoveryDeviceAddress record;
    EXPECT_EQ(held->get_Address(&record), E_FAIL);
}

TEST_F(DeviceObjectsTest, TheInterfaceObjectDescribesWhereTheLocationWasSeen)
{
    IQrnDiscoveryServiceDeviceAddress* found = nullptr;
    // The list is released at the end of this statement; the address found in it stays valid
    // through its own reference.
    ASSERT_EQ(Addresses()->get_Item(L"12:1", &found), S_OK);
    IQrnDiscoveryServiceDeviceInterface* made = nullptr;
    ASSERT_EQ(Adopted(found)->get_Interface(&made), S_OK);
    const auto interface = Adopted(made);
    std::wstring name;
    EXPECT_EQ(interface->get_Name(&name), S_OK);
    EXPECT_EQ(name, L"dev");
    IQrnProperties* list = nullptr;
    ASSERT_EQ(interface->get_Properties(&list), S_OK);
    const auto properties = Adopted(list);
    // The first two are there whether the system has such an interface or not.
    std::vector<std::pair<std::wstring, std::wstring>> values;
    std::int32_t count = 0;
    ASSERT_EQ(properties->get_Count(&count), S_OK);
    for (std::int32_t i = 0; i < count; ++i) {
        IQrnProperty* property = nullptr;
        ASSERT_EQ(properties->get_Index(i, &property), S_OK);
        const auto held = Adopted(property);
        std::wstring key;
        Variant value;
        held->get_Name(&key);
        held->get_Value(&value);
        EXPECT_EQ(value.Type(), VT_BSTR);
        values.emplace_back(key, value.AsString());
    }
    // Stops the test here when the list is too short, before values[0] and values[1] are read.
    ASSERT_GE(values.size(), 2u);
    EXPECT_EQ(values[0], (std::pair<std::wstring, std::wstring>{L"loc", L"12:1"}));
    EXPECT_EQ(values[1].first, L"family");
}

// The limit counts "dev" from SetUp too: "dev" and many-0 to many-126 make 128, and many-127 to
// many-129 are left out. With the two devices of the other type the list holds 130 of the 133
// browsed.
TEST_F(DeviceObjectsTest, TheDevicesListHoldsAtMost128PerTypeGroupedByType)
{
    ASSERT_EQ(m_service->AddServiceType(L"_b._udp"), S_OK);
    // One device of the second type arrives before the many and one after. Both still land behind
    // the first type, at 128 and 129, so arrival order across types does not count.
    Browse(mdns::kBrowseNew, "b-first", 1, 0, "_b._udp");
    for (int i = 0; i < 130; ++i)
        Browse(mdns::kBrowseNew, "many-" + std::to_string(i), 1, 0);
    Browse(mdns::kBrowseNew, "b-second", 1, 0, "_b._udp");
    const auto devices = Devices();
    std::int32_t count = 0;
    ASSERT_EQ(devices->get_Count(&count), S_OK);
    ASSERT_EQ(count, 130);
    std::vector<std::wstring> names;
    for (std::int32_t i = 0; i < count; ++i) {
        IQrnDiscoveryServiceDevice* device = nullptr;
        ASSERT_EQ(devices->get_Index(i, &device), S_OK);
        names.push_back(NameOf(Adopted(device).Get()));
    }
    EXPECT_EQ(names[0], L"dev");
    EXPECT_EQ(names[1], L"many-0");
    EXPECT_EQ(names[127], L"many-126");
    EXPECT_EQ(names[128], L"b-first");
    EXPECT_EQ(names[129], L"b-second");
}

TEST_F(DeviceObjectsTest, DevicesOutliveTheirServiceObjectAndStopAskingIt)
{
    const auto collection = Devices();
    IQrnDiscoveryServiceDevice* listed = nullptr;
    ASSERT_EQ(collection->get_Index(0, &listed), S_OK);
    const auto fromCollection = Adopted(listed);
    const auto fromDevice = Device();
    // One whose collection has already gone.
    IQrnDiscoveryServiceDevice* orphan = nullptr;
    // The collection is a temporary and is released at the end of this statement, which leaves the
    // device without it.
    ASSERT_EQ(Devices()->get_Index(0, &orphan), S_OK);
    const auto fromReleasedCollection = Adopted(orphan);

    // First shows what works while the service is there: get_Address succeeds. Its failure in the
    // second loop is then due to the service going and not to the unresolved location.
    for (IQrnDiscoveryServiceDevice* device : {fromCollection.Get(), fromDevice.Get(), fromReleasedCollection.Get()}) {
        std::wstring properties;
        EXPECT_EQ(device->get_Properties(&properties), E_FAIL); // the first location has none yet
        CQrnDiscoveryDeviceAddress record;
        EXPECT_EQ(device->get_Address(&record), S_OK);
    }
    // Gives up the fixture's reference to the service while the devices and the collection are
    // still held. TearDown later clears the same member again, which does no harm.
    m_service = {};
    for (IQrnDiscoveryServiceDevice* device : {fromCollection.Get(), fromDevice.Get(), fromReleasedCollection.Get()}) {
        EXPECT_EQ(NameOf(device), L"dev");
        std::wstring properties;
        EXPECT_EQ(device->get_Properties(&properties), E_FAIL);
        CQrnDiscoveryDeviceAddress record;
        EXPECT_EQ(device->get_Address(&record), E_FAIL);
        void* asked = nullptr;
        // Asking the device for its other interface needs no service, so it still succeeds; only
        // the call for the addresses fails.
        ASSERT_EQ(device->QueryInterface(IID_IQrnDiscoveryServiceDevice2, &asked), S_OK);
        const auto second = Adopted(static_cast<IQrnDiscoveryServiceDevice2*>(asked));
        IQrnDiscoveryServiceDeviceAddresses* addresses = nullptr;
        EXPECT_EQ(second->get_Addresses(&addresses), E_FAIL);
    }
    std::int32_t count = 0;
    // The collection keeps the list it was made with, so it can still be counted.
    EXPECT_EQ(collection->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);
}

TEST_F(DeviceObjectsTest, ObjectCases)
{
    const auto devices = Devices();
    const auto addresses = Addresses();
    IQrnDiscoveryServiceAnnounce* made = nullptr;
    ASSERT_EQ(m_service->get_Announce(&made), S_OK);
    const auto announce = Adopted(made);

    // Starts as a value other than null, so that a null afterwards must have been written by the
    // call.
    auto* notNull = reinterpret_cast<IQrnDiscoveryServiceDevice*>(0x1);
    IQrnDiscoveryServiceDevice* device = notNull;
    auto* notNullAddress = reinterpret_cast<IQrnDiscoveryServiceDeviceAddress*>(0x1);
    IQrnDiscoveryServiceDeviceAddress* address = notNullAddress;
    IObject* enumerator = nullptr;
    IQrnProperties* properties = nullptr;
    // The call runs first and resultIsNull then looks at the variable it wrote to. Both capture
    // the test's locals by reference, so the cases share them and depend on their order.
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
        HRESULT expected;
        std::function<bool()> resultIsNull;
    };
    // An index equal to the count is the first one out of range: 1 for the single device, 2 for
    // the two addresses. These cases set the marker again because the case before has left null in
    // it.
    const Case cases[] = {
        {"devices _NewEnum", [&] { return devices->_NewEnum(&enumerator); }, E_NOTIMPL, [&] { return !enumerator; }},
        {"devices Index -1", [&] { return devices->get_Index(-1, &device); }, E_FAIL, [&] { return !device; }},
        {"devices Index count", [&] { device = notNull; return devices->get_Index(1, &device); }, E_FAIL,
         [&] { return !device; }},
        {"addresses Index -1", [&] { return addresses->get_Index(-1, &address); }, E_FAIL, [&] { return !address; }},
        {"addresses Index count", [&] { address = notNullAddress; return addresses->get_Index(2, &address); },
         E_FAIL, [&] { return !address; }},
        {"announce get Properties", [&] { return announce->get_Properties(&properties); }, E_NOTIMPL,
         [&] { return !properties; }},
        {"announce put Properties", [&] { return announce->put_Properties(nullptr); }, E_NOTIMPL,
         [] { return true; }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.name;
        EXPECT_TRUE(c.resultIsNull()) << c.name;
    }
    // Revoke of an identifier never handed out withdraws nothing.
    std::uint32_t id = 0;
    // Only this id has been handed out, so id + 1 is unknown. Revoke accepts it with S_OK, and the
    // one announced service stays published.
    ASSERT_EQ(announce->Announce(L"_quarn-gw._udp", L"mine", 4000, 2, &id), S_OK);
    EXPECT_EQ(announce->Revoke(id + 1), S_OK);
    EXPECT_EQ(PublishedServices(), 1);
    // The announce object answers its own interface only.
    void* asked = &asked;
    // Here asked starts out pointing at itself, so the null checked next shows that a refused
    // interface clears the result.
    EXPECT_EQ(announce->QueryInterface(IID_IDispatch, &asked), E_NOINTERFACE);
    EXPECT_EQ(asked, nullptr);
}

TEST_F(DeviceObjectsTest, TheAddressesEnumeratorHandsOutEveryAddressInOrder)
{
    const auto addresses = Addresses();
    IObject* made = nullptr;
    ASSERT_EQ(addresses->_NewEnum(&made), S_OK);
    void* asked = nullptr;
    // The enumerator comes back as a plain object and has to be asked for the interface that has
    // Next. The first reference ends with this statement, the second is adopted below.
    ASSERT_EQ(Adopted(made)->QueryInterface(IID_IEnumVARIANT, &asked), S_OK);
    const auto enumerator = Adopted(static_cast<IEnumVariant*>(asked));
    Variant items[3];
    unsigned long fetched = 0;
    // Three are asked for and two exist, so Next reports S_FALSE with fetched at 2. That is the
    // normal end of the list and not a failure, and items[2] is not read.
    EXPECT_EQ(enumerator->Next(3, items, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    std::vector<std::wstring> locations;
    for (unsigned long i = 0; i < fetched; ++i) {
        ASSERT_EQ(items[i].Type(), VT_DISPATCH);
        void* typed = nullptr;
        // The variant holds the address as a general object, so the typed interface is asked for.
        // That reference is separate from the variant's and is adopted in the next statement.
        ASSERT_EQ(items[i].AsObject()->QueryInterface(IID_IQrnDiscoveryServiceDeviceAddress, &typed), S_OK);
        locations.push_back(LocationOf(Adopted(static_cast<IQrnDiscoveryServiceDeviceAddress*>(typed)).Get()));
    }
    EXPECT_EQ(locations, (std::vector<std::wstring>{L"12:1", L"15:0"}));
}

} // namespace
