// Blob tables read from outside bytes, as a bare body and as a table chunk.
// A refused input leaves the table as it was; an accepted one writes back to
// exactly the bytes it was read from and reads again to the same table.
#include "foundation/blob_table.h"
#include "foundation/file_chunk.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool SameTable(const CBlobTable& a, const CBlobTable& b)
{
    if (a.GetColumnCount() != b.GetColumnCount() || a.GetRowCount() != b.GetRowCount())
        return false;
    for (std::int32_t c = 0; c < a.GetColumnCount(); ++c) {
        const CBlobColumn* ca = a.GetColumn(c);
        const CBlobColumn* cb = b.GetColumn(c);
        if (ca->GetCellSize() != cb->GetCellSize() || ca->GetCount() != cb->GetCount())
            return false;
        for (std::int32_t r = 0; r < ca->GetCount(); ++r) {
            const CBlobCell* x = ca->GetCell(r);
            const CBlobCell* y = cb->GetCell(r);
            if (x->GetLength() != y->GetLength())
                return false;
            std::vector<unsigned char> bx(static_cast<std::size_t>(x->GetLength()));
            std::vector<unsigned char> by(bx.size());
            x->CopyTo(bx.data());
            y->CopyTo(by.data());
            if (bx != by)
                return false;
        }
    }
    return true;
}

// A small table of both column kinds, the state a refused read must keep.
void FillSentinel(CBlobTable& table)
{
    table.Resize(2, 2);
    table.SetColumnCellSize(0, 3);
    table.GetCell(0, 0)->SetData("abc");
    table.GetCell(0, 1)->SetData("def");
    table.GetCell(1, 0)->Assign("x", 1);
    table.GetCell(1, 1)->Assign("yz", 2);
}

std::string BodyOf(const CBlobTable& table)
{
    const std::int64_t size = table.GetBodySize();
    KVR_FUZZ_REQUIRE(size >= 8);
    std::vector<unsigned char> body(static_cast<std::size_t>(size), 0);
    table.WriteBody(body.data());
    return std::string(body.begin(), body.end());
}

// An accepted body: the table writes back to the bytes it took, and those
// read to the same table.
void CheckAccepted(const CBlobTable& table, const std::string& source)
{
    const std::string body = BodyOf(table);
    KVR_FUZZ_REQUIRE(body.size() <= source.size());
    KVR_FUZZ_REQUIRE(source.compare(0, body.size(), body) == 0);
    CBlobTable again;
    KVR_FUZZ_REQUIRE(kvrfuzz::Reads(
        [&] { again.ReadBody(reinterpret_cast<const unsigned char*>(body.data()), body.size()); }));
    KVR_FUZZ_REQUIRE(SameTable(table, again));
}

void BareBody(const std::string& bytes)
{
    CBlobTable table;
    FillSentinel(table);
    CBlobTable sentinel;
    FillSentinel(sentinel);
    if (kvrfuzz::Refuses(
            [&] { table.ReadBody(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()); })) {
        KVR_FUZZ_REQUIRE(SameTable(table, sentinel));
        return;
    }
    CheckAccepted(table, bytes);
}

void TableChunk(const std::string& bytes)
{
    CBlobTable table;
    FillSentinel(table);
    CBlobTable sentinel;
    FillSentinel(sentinel);
    std::istringstream in = kvrfuzz::BinaryInput(bytes);
    if (kvrfuzz::Refuses([&] { table.Read(in); })) {
        KVR_FUZZ_REQUIRE(SameTable(table, sentinel));
        return;
    }
    TFileChunkHeader header;
    std::istringstream headerIn = kvrfuzz::BinaryInput(bytes);
    ReadChunkHeader(header, headerIn);
    if (header.Version != CBlobTable::kTableVersion) {
        KVR_FUZZ_REQUIRE(SameTable(table, sentinel));
        KVR_FUZZ_REQUIRE(in.tellg() == std::streampos(TFileChunkHeader::kSize));
        return;
    }
    const std::string body = bytes.substr(TFileChunkHeader::kSize, header.Length - TFileChunkHeader::kSize);
    CheckAccepted(table, body);

    // The whole section as the table writes it reads back the same.
    std::stringstream section(std::ios::in | std::ios::out | std::ios::binary);
    table.Write(section, 7, "BLOBTST");
    TFileChunkHeader description;
    TFileDescriptionBlock block;
    CBlobTable again;
    KVR_FUZZ_REQUIRE(kvrfuzz::Reads([&] {
        ReadChunkHeader(description, section);
        StreamReadDescriptionBlock(block, section);
        again.Read(section);
    }));
    KVR_FUZZ_REQUIRE(SameTable(table, again));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes = kvrfuzz::Text(data, size);
    BareBody(bytes);
    TableChunk(bytes);
    return 0;
}
