// The comms device type lists as the machine's settings hold them: the
// input is entries for the serial list, a 0xFF byte, then entries for the
// CAN list; an entry is a name length byte, the name, a text length byte and
// the text ("enum_value=3,is_ecu=1"). Each is stored in a private machine
// store as a value of the list's key, and the lists are loaded from there.
// A load either fails with a message or gives one type per value, each with
// a value above 0 met in the store, and the lists answer every question
// about any value without failing.
#include "config/comms_device_type_list.h"
#include "foundation/registry_keys.h"
#include "fuzz/fuzz_support.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string name;
    std::string text;
};

class MachineStore {
public:
    MachineStore()
    {
        const std::filesystem::path folder = kvrfuzz::PrivateFolder("kvr-fuzz-device-types");
        m_paths.user = QString::fromStdString((folder / "user.db").string());
        m_paths.machine = QString::fromStdString((folder / "machine.db").string());
        m_hives = std::make_unique<CScopedRegistryHives>(m_paths);
    }

    void Put(const char* list, const std::vector<Entry>& entries)
    {
        CMachineHiveWriter writer(m_paths);
        writer.SetRootKey(HKEY_LOCAL_MACHINE);
        const QString key = AnsiToUnicode(GetAppKeyPath()) + QStringLiteral("\\") + QString::fromLatin1(list);
        writer.DeleteKey(key);
        if (entries.empty())
            return;
        if (!writer.OpenKey(key, true))
            kvrfuzz::Fail("cannot open a key of the private store", __FILE__, __LINE__);
        for (const Entry& entry : entries)
            writer.WriteString(AnsiToUnicode(entry.name), AnsiToUnicode(entry.text));
    }

private:
    RegistryHivePaths m_paths;
    std::unique_ptr<CScopedRegistryHives> m_hives;
};

std::vector<Entry> Entries(const std::uint8_t* data, std::size_t size, std::size_t& at)
{
    std::vector<Entry> entries;
    while (at < size && data[at] != 0xFF && entries.size() < 32) {
        const std::size_t nameLength = std::min<std::size_t>(data[at] % 40, size - at - 1);
        Entry entry;
        entry.name = kvrfuzz::Text(data + at + 1, nameLength);
        at += 1 + nameLength;
        if (at >= size)
            break;
        const std::size_t textLength = std::min<std::size_t>(data[at], size - at - 1);
        entry.text = kvrfuzz::Text(data + at + 1, textLength);
        at += 1 + textLength;
        if (!entry.name.empty())
            entries.push_back(std::move(entry));
    }
    if (at < size && data[at] == 0xFF)
        ++at;
    return entries;
}

void Check(const CommsDeviceTypeList& list, std::size_t stored)
{
    KVR_FUZZ_REQUIRE(list.GetMap().size() <= stored);
    std::set<short> seen;
    for (const CommsDeviceTypeList::Entry& entry : list.GetEntries()) {
        KVR_FUZZ_REQUIRE(entry.EnumValue > 0);
        KVR_FUZZ_REQUIRE(seen.insert(entry.EnumValue).second);
        KVR_FUZZ_REQUIRE(!entry.Name.empty());
    }
    for (const short value : {short(-1), short(0), short(1), short(7), short(32767)}) {
        const bool known = list.GetMap().count(value) != 0;
        KVR_FUZZ_REQUIRE(known || !(list.IsEcu(value) || list.IsTelemetry(value) || list.IsAsyncExpander(value)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MachineStore store;
    std::size_t at = 0;
    const std::vector<Entry> serial = Entries(data, size, at);
    const std::vector<Entry> can = Entries(data, size, at);
    store.Put(kAsyncDeviceListKey, serial);
    store.Put(kCanDeviceListKey, can);
    for (const auto& stored : {std::pair{kAsyncDeviceListKey, &serial}, std::pair{kCanDeviceListKey, &can}}) {
        // Named, not bound: clang 14 cannot capture a structured binding.
        const auto& key = stored.first;
        const auto& entries = stored.second;
        CommsDeviceTypeList list;
        if (kvrfuzz::Refuses([&] { list.LoadFromRegistry(key); })) {
            continue;
        }
        KVR_FUZZ_REQUIRE(!entries->empty());
        Check(list, entries->size());
    }
    return 0;
}
