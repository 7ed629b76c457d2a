// The function-password table as the logger sends it (the first 128 bytes of
// the input), and what a user types at the password prompt (the rest). The
// table reads back to its bytes, a function counts as locked only in a valid
// table, an unattended check never opens a locked function, and an override
// code writes its one slot and nothing else.
#include "app/dialogs/error_handler.h"
#include "app/dialogs/function_password.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Keeps the writes an override code makes.
class CRecordingWriter : public IDeviceMemoryWriter {
public:
    struct Write {
        std::vector<std::uint8_t> bytes;
        int area;
        int offset;
    };
    void WriteSwapped(const std::uint8_t* data, int count, int area, int offset) override
    {
        writes.push_back({std::vector<std::uint8_t>(data, data + count), area, offset});
    }
    std::vector<Write> writes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + std::min<std::size_t>(size, kFunctionPasswordTableBytes));
    const std::string typed = size > kFunctionPasswordTableBytes
        ? kvrfuzz::Text(data + kFunctionPasswordTableBytes, size - kFunctionPasswordTableBytes)
        : std::string();
    if (bytes.size() != kFunctionPasswordTableBytes) {
        KVR_FUZZ_REQUIRE(kvrfuzz::Refuses([&] { FunctionPasswordTable::FromBytes(bytes.data(), bytes.size()); }));
        bytes.resize(kFunctionPasswordTableBytes, 0);
    }
    const FunctionPasswordTable table = FunctionPasswordTable::FromBytes(bytes.data(), bytes.size());
    const auto back = table.ToBytes();
    KVR_FUZZ_REQUIRE(std::equal(back.begin(), back.end(), bytes.begin()));

    const bool valid = IsPasswordTableValid(table);
    BeginQuietErrors();
    for (int index = -2; index < kFunctionPasswordCount + 2; ++index) {
        const bool locked = IsFunctionPasswordSet(index, table);
        KVR_FUZZ_REQUIRE(!locked || (valid && index >= 0 && index < kFunctionPasswordCount));
        // Nobody to ask: a locked function stays locked, an open one opens.
        CRecordingWriter writer;
        KVR_FUZZ_REQUIRE(CheckFunctionPassword(index, table, 3, &writer, typed, true) == !locked);
        KVR_FUZZ_REQUIRE(writer.writes.empty());

        const int slot = FunctionOverrideSlot(index);
        KVR_FUZZ_REQUIRE(slot == -1 || (index >= 0 && index < kFunctionPasswordCount));
        if (slot < 0)
            continue;
        if (TryPasswordOverrideCode(typed, slot, &writer)) {
            KVR_FUZZ_REQUIRE(writer.writes.size() == 1);
            KVR_FUZZ_REQUIRE(writer.writes[0].bytes.size() == 4 && writer.writes[0].offset == 4 * slot);
        } else {
            KVR_FUZZ_REQUIRE(writer.writes.empty());
        }

        // The password typed locks the function; the empty one opens it again.
        FunctionPasswordTable changed = table;
        SetFunctionPassword(index, typed, changed);
        KVR_FUZZ_REQUIRE(IsPasswordTableValid(changed));
        KVR_FUZZ_REQUIRE(IsFunctionPasswordSet(index, changed) == !typed.empty());
        for (int other = 0; other < kFunctionPasswordCount; ++other)
            if (other != index)
                KVR_FUZZ_REQUIRE(changed.Words[other + 1] == table.Words[other + 1]);
    }
    EndQuietErrors();
    return 0;
}
