// Auxiliary table files read from outside bytes, as a 2D and as a 3D table.
// A refused input is refused with a file error; an accepted one holds its
// counts within the record and writes as a file that reads back the same.
#include "fuzz/fuzz_support.h"
#include "setup/tables/aux_table_file.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace {

template <class Table, class Read, class Write>
void RoundTrip(const std::string& bytes, Read read, Write write)
{
    std::istringstream in = kvrfuzz::BinaryInput(bytes);
    Table table {};
    if (kvrfuzz::Refuses([&] { table = read(in); }))
        return;
    std::ostringstream out(std::ios::out | std::ios::binary);
    write(table, out);
    std::istringstream again = kvrfuzz::BinaryInput(out.str());
    Table reread {};
    KVR_FUZZ_REQUIRE(kvrfuzz::Reads([&] { reread = read(again); }));
    KVR_FUZZ_REQUIRE(std::memcmp(&table, &reread, sizeof table) == 0);
}

bool CountInRoom(std::int16_t count)
{
    return count >= 0 && count <= aux_tables::kMaxPoints;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes = kvrfuzz::Text(data, size);
    RoundTrip<AUX_TABLE_2D>(
        bytes,
        [](std::istream& in) {
            const AUX_TABLE_2D table = ReadAuxTable2D(in);
            KVR_FUZZ_REQUIRE(CountInRoom(table.Axis.Count));
            return table;
        },
        [](const AUX_TABLE_2D& table, std::ostream& out) { WriteAuxTable2D(table, out); });
    RoundTrip<AUX_TABLE_3D>(
        bytes,
        [](std::istream& in) {
            const AUX_TABLE_3D table = ReadAuxTable3D(in);
            KVR_FUZZ_REQUIRE(CountInRoom(table.XAxis.Count) && CountInRoom(table.YAxis.Count));
            return table;
        },
        [](const AUX_TABLE_3D& table, std::ostream& out) { WriteAuxTable3D(table, out); });
    return 0;
}
