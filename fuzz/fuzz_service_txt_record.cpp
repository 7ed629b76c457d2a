// A TXT record as the discovery service's mDNS library hands it over: items
// of any bytes (zero bytes and empty items included), here each one length
// byte and its bytes. The location's text is always valid UTF-8, one quoted
// item per item, with nothing of an item after its first zero byte.
#include "fuzz/fuzz_require.h"
#include "service/common/text_conversion.h"
#include "service/engine/txt_record.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fuzzing::Require;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> items;
    for (std::size_t at = 0; at < size;) {
        const std::size_t length = data[at++];
        const std::size_t taken = std::min(length, size - at);
        items.emplace_back(reinterpret_cast<const char*>(data + at), taken);
        at += taken;
    }
    bool repaired = false;
    const std::string text = qrn::FormatTxtRecord(items, &repaired);
    bool again = true;
    Require(qrn::MakeValidUtf8(text, &again) == text && !again, "the text is valid UTF-8");
    Require(text.find('\0') == std::string::npos, "no zero byte reaches the text");

    // Rebuilt item by item, the text is the same, and so is the repair flag.
    std::string expected;
    bool anyRepaired = false;
    for (const std::string& item : items) {
        bool itemRepaired = false;
        if (!expected.empty())
            expected += ' ';
        expected += '"' + qrn::MakeValidUtf8(item.substr(0, item.find('\0')), &itemRepaired) + '"';
        anyRepaired = anyRepaired || itemRepaired;
    }
    Require(text == expected, "one quoted item per item, cut at its zero byte");
    Require(repaired == anyRepaired, "the repair is reported exactly when a byte was replaced");
    return 0;
}
