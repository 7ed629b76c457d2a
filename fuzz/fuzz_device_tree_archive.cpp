// Device-tree streams read from outside bytes, over the small device-shaped
// model the archive's own tests use. A refused stream leaves no object
// behind; an accepted tree saves, loads and saves again to the same bytes.
#include "foundation/device_tree_archive.h"
#include "fuzz/fuzz_support.h"
#include "tests/foundation/archive_test_model.h"

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

using namespace archivetest;

namespace {

using Loader = CGexnetArchiveLoaderT<ITestDevice>;
using Saver = CGexnetArchiveSaverT<ITestDevice>;

std::string Save(ITestDevice* root)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    Saver saver(out, root);
    KVR_FUZZ_REQUIRE(saver.Save());
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WarmUpFactories();
    PersistentRegistry().Clear();
    const int liveAtStart = g_liveObjects;

    std::istringstream in = kvrfuzz::BinaryInput(kvrfuzz::Text(data, size));
    std::unique_ptr<Loader> loader;
    if (kvrfuzz::Refuses([&] { loader = std::make_unique<Loader>(in); })) {
        DefaultArchive = nullptr;
        CurrentArchive = nullptr;
        KVR_FUZZ_REQUIRE(g_liveObjects == liveAtStart);
        KVR_FUZZ_REQUIRE(PersistentRegistry().Count() == 0);
        return 0;
    }
    KVR_FUZZ_REQUIRE(PersistentRegistry().Count() == 0);

    const std::string saved = Save(loader->GetRoot());
    std::istringstream savedIn = kvrfuzz::BinaryInput(saved);
    std::unique_ptr<Loader> again;
    KVR_FUZZ_REQUIRE(kvrfuzz::Reads([&] { again = std::make_unique<Loader>(savedIn); }));
    KVR_FUZZ_REQUIRE((loader->GetRoot() == nullptr) == (again->GetRoot() == nullptr));
    KVR_FUZZ_REQUIRE(Save(again->GetRoot()) == saved);

    again.reset();
    loader.reset();
    DefaultArchive = nullptr;
    CurrentArchive = nullptr;
    PersistentRegistry().Clear();
    KVR_FUZZ_REQUIRE(g_liveObjects == liveAtStart);
    return 0;
}
