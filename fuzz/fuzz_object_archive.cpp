// Pointer records of the object archive read from outside bytes, over the
// small device-shaped model the archive's own tests use. The first byte picks
// the interface read and how the records are taken (any, owned, or owned and
// referring by turns); the rest is the record stream, read until it ends or
// is refused. Whatever happens, every object made is destroyed exactly once.
#include "foundation/object_archive.h"
#include "foundation/pointer_record.h"
#include "fuzz/fuzz_support.h"
#include "tests/foundation/archive_test_model.h"

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace archivetest;

namespace {

enum class Taking { Any, Owned, Alternating };

// The interface's deleter, type-erased so one list holds them all.
using Owned = std::unique_ptr<void, std::function<void(void*)>>;

template <class T>
void ReadAll(qrn::CArchive<std::string>& archive, Taking taking, std::vector<Owned>& owned)
{
    for (int i = 0; i < 64; ++i) {
        const int liveBefore = g_liveObjects;
        T* object = nullptr;
        const bool refused = kvrfuzz::Refuses([&] {
            if (taking == Taking::Any)
                object = LoadPointer<T>(&archive);
            else if (taking == Taking::Owned || i % 2 == 0)
                object = LoadOwnedPointer<T>(&archive);
            else
                object = LoadReferencePointer<T>(&archive);
        });
        // A refused record leaves nothing behind it made.
        if (refused) {
            KVR_FUZZ_REQUIRE(g_liveObjects == liveBefore);
            return;
        }
        if (object == nullptr)
            continue;
        // A record naming an object already loaded makes nothing new; one with
        // a body gives the caller the object and everything it owns.
        if (g_liveObjects == liveBefore) {
            KVR_FUZZ_REQUIRE(taking != Taking::Owned);
            continue;
        }
        KVR_FUZZ_REQUIRE(taking == Taking::Any || taking == Taking::Owned || i % 2 == 0);
        owned.emplace_back(object, [](void* p) { qrn::CPersistenceDeleter<T>()(static_cast<T*>(p)); });
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    WarmUpFactories();
    PersistentRegistry().Clear();
    const int liveAtStart = g_liveObjects;

    const std::string bytes = kvrfuzz::Text(data + 1, size - 1);
    std::istringstream in = kvrfuzz::BinaryInput(bytes);
    qrn::CArchiveImpl<std::string> archive(nullptr, &in);
    CurrentArchive = &archive;
    const Taking taking = static_cast<Taking>((data[0] / 4) % 3);
    {
        std::vector<Owned> owned;
        switch (data[0] % 4) {
        case 0: ReadAll<ITestDevice>(archive, taking, owned); break;
        case 1: ReadAll<ITestPin>(archive, taking, owned); break;
        case 2: ReadAll<ITestInputPin>(archive, taking, owned); break;
        default: ReadAll<ITestCalibration>(archive, taking, owned); break;
        }
        // Owners first in load order; what they own goes with them.
        PersistentRegistry().Clear();
    }
    CurrentArchive = nullptr;
    KVR_FUZZ_REQUIRE(g_liveObjects == liveAtStart);
    return 0;
}
