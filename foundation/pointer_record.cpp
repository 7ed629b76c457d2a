#include "foundation/pointer_record.h"

namespace {
int g_recordNesting = 0;
}

namespace qrn::detail {

CArchive<std::string>& RequireArchive(CArchive<std::string>* archive)
{
    if (!archive)
        throw CSerializationException("No default archive set when saving.");
    return *archive;
}

void ThrowCouldNotLoad(const std::string& id)
{
    throw CSerializationException("Couldn't Load object " + id);
}

CRecordNesting::CRecordNesting()
{
    if (g_recordNesting >= kMaxRecordNesting)
        throw CSerializationException("Records nested too deeply.");
    ++g_recordNesting;
}

CRecordNesting::~CRecordNesting()
{
    --g_recordNesting;
}

} // namespace qrn::detail

bool IsNullId(qrn::CArchive<std::string>*, const std::string& id)
{
    return id == kNullPointerId;
}

void WriteNullPointer(qrn::CArchive<std::string>* archive)
{
    qrn::CArchive<std::string>& target = qrn::detail::RequireArchive(archive);
    if (std::ostream* stream = target.GetOutputStream(kNullPointerId))
        WriteStreamString(*stream, kNullPointerId);
}

void CheckRecordCount(std::istream& stream, std::int32_t count)
{
    if (count < 0)
        throw EFileFormat();
    std::streambuf* buffer = stream.rdbuf();
    if (!buffer)
        return;
    const std::streampos here = buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    if (here == std::streampos(-1))
        return;
    const std::streampos end = buffer->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    buffer->pubseekpos(here, std::ios_base::in);
    if (end == std::streampos(-1))
        return;
    constexpr std::int64_t kSmallestRecord = 12;
    if (static_cast<std::int64_t>(count) * kSmallestRecord > static_cast<std::int64_t>(end - here))
        throw EFileFormat();
}

std::int32_t ReadRecordCount(std::istream& stream)
{
    std::int32_t count = 0;
    ReadStreamInt(stream, count);
    CheckRecordCount(stream, count);
    return count;
}
