/*
 * Reads a whole file into one buffer, chunk by chunk, and moves the buffer into ReadDbcText. Both
 * stages get the same progress object, so a cancel is seen before each chunk as well as by the
 * parser. A file that cannot be opened or read, or is over the limit, ends in Refusal with Reading
 * left as constructed; a cancel during the reading sets Reading.Cancelled instead.
 */
#include "commssetup/can_database_file.h"

#include "foundation/file_exceptions.h"
#include "foundation/file_open.h"
#include "platform/exception.h"
#include "platform/paths.h"

#include <algorithm>

#include <utility>

namespace {

constexpr std::size_t kChunk = 1024 * 1024;

} // namespace

CanDatabaseFile ReadCanDatabaseFile(const std::string& fileName, DbcReadProgress* progress, std::size_t limit)
{
    CanDatabaseFile result;
    std::string bytes;
    try {
        FileHandle file = OpenFileHandleForRead(fileName);
        const std::int64_t size = file.Size();
        // The size only guides the buffer: the bound is kept as the bytes come.
        if (size > 0 && static_cast<std::uint64_t>(size) <= limit)
            bytes.reserve(static_cast<std::size_t>(size));
        while (true) {
            if (progress != nullptr && progress->Cancel) {
                result.Reading.Cancelled = true;
                return result;
            }
            const std::size_t at = bytes.size();
            // The buffer may grow to limit + 1 bytes: the extra byte tells a file over the limit
            // from one of exactly that size, which goes on to the parser.
            const std::size_t want = std::min(kChunk, limit + 1 - at);
            bytes.resize(at + want);
            const long got = file.Read(bytes.data() + at, want);
            if (got < 0)
                throw EFileCantRead(fileName, "It could not be read.");
            bytes.resize(at + static_cast<std::size_t>(got));
            if (got == 0)
                break;
            if (bytes.size() > limit) {
                result.Refusal = QStringLiteral("'") + NativePathText(fileName)
                                 + QStringLiteral("' is larger than %1 MB; it is not read as a CAN database.")
                                       .arg(static_cast<qulonglong>(limit / (1024 * 1024)));
                return result;
            }
        }
    } catch (const Exception& exception) {
        result.Refusal = exception.Message();
        return result;
    }
    result.Reading = ReadDbcText(std::move(bytes), progress);
    return result;
}
