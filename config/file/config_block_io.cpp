/*
 * Packs and unpacks the tagged blocks of a configuration file. Writing gathers description and
 * body in memory first, because the chunk is written with its full length; reading expects the
 * stream to stand at the body already.
 */
#include "config/file/config_block_io.h"

#include "foundation/file_exceptions.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr std::int64_t kReadPiece = 64 * 1024;

} // namespace

TFileDescriptionBlock MakeConfigBlockDescription(const std::string& text)
{
    TFileDescriptionBlock block;
    block.SetDescription(text);
    block.ChunkCount = 1;
    block.FileKind = 0;
    block.EndMarker = TFileDescriptionBlock::kEndMarker;
    return block;
}

void WriteConfigBlock(std::ostream& stream, const std::string& tag, std::int32_t version,
                      const std::string& description, const std::string& body)
{
    std::ostringstream bytes;
    StreamWriteDescriptionBlock(MakeConfigBlockDescription(description), bytes);
    bytes.write(body.data(), static_cast<std::streamsize>(body.size()));
    const std::string block = bytes.str();
    WriteChunk(block.data(), static_cast<std::int32_t>(block.size()), version, tag, stream);
}

std::optional<std::string> ReadConfigBlockBody(std::istream& stream, std::int64_t size)
{
    std::string body;
    // A size of zero or less is an empty body, not a failure, and leaves the stream untouched.
    if (size <= 0)
        return body;
    // The buffer grows by one piece at a time, each filled before the next is added: a size of
    // 150000 is read as 65536, 65536 and 18928 bytes.
    while (static_cast<std::int64_t>(body.size()) < size) {
        if (!stream.good())
            return std::nullopt;
        const std::size_t piece =
            static_cast<std::size_t>(std::min(kReadPiece, size - static_cast<std::int64_t>(body.size())));
        const std::size_t start = body.size();
        body.resize(start + piece);
        stream.read(body.data() + start, static_cast<std::streamsize>(piece));
        const std::size_t got = static_cast<std::size_t>(stream.gcount());
        if (got < piece)
            return std::nullopt;
    }
    return body;
}

std::string ConfigTextUpToNul(const std::string& body)
{
    const std::size_t nul = body.find('\0');
    return nul == std::string::npos ? body : body.substr(0, nul);
}
