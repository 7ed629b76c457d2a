// Coordinate texts as users type them: every notation's checks and reading
// back, with the message boxes answered by a fake. A text that passes its
// check reads back within the field's range; the keys filter never fails.
#include "details/gps_data_types.h"
#include "foundation/prompt.h"
#include "fuzz/fuzz_support.h"
#include "platform/locale_separators.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class CAnswerOk : public IPromptSeam {
public:
    int Ask(const PromptRequest& request) override
    {
        KVR_FUZZ_REQUIRE(request.Flags == MB_OK);
        ++Asked;
        return IDOK;
    }
    int Asked = 0;
};

void Check(const CGpsAbstractView& view, const std::string& text, CAnswerOk& prompts)
{
    for (bool longitude : {false, true}) {
        const int askedBefore = prompts.Asked;
        const bool passed = longitude ? view.ValidateLongitude(text) : view.ValidateLatitude(text);
        KVR_FUZZ_REQUIRE(prompts.Asked == askedBefore + (passed ? 0 : 1));
        const std::int32_t value = view.ParseValue(text, longitude);
        const std::int64_t bound = std::int64_t(longitude ? 180 : 90) * CoordinateUnitsPerDegree;
        if (passed)
            KVR_FUZZ_REQUIRE(std::llabs(value) <= bound);
    }
    const std::size_t half = text.size() / 2;
    const int askedBefore = prompts.Asked;
    (void)view.ValidateCoordinates(text.substr(0, half), text.substr(half));
    KVR_FUZZ_REQUIRE(prompts.Asked - askedBefore <= 2);
    for (char key : text)
        (void)view.IsAllowedChar(key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CAnswerOk prompts;
    static IPromptSeam* const installed = (SetPromptSeam(&prompts), &prompts);
    (void)installed;
    if (size == 0)
        return 0;
    // The first byte picks the user's decimal separator.
    const ScopedLocaleSeparators separators(LocaleSeparators{(data[0] & 1) != 0 ? ',' : '.', ':'});
    const std::string text = kvrfuzz::Text(data + 1, size - 1);
    const CGpsDecimalDegreesView decimal;
    const CGPSDegreesMinutesSecondsView dms;
    const CGPSDegreesDecimalMinutesView dm;
    Check(decimal, text, prompts);
    Check(dms, text, prompts);
    Check(dm, text, prompts);
    return 0;
}
