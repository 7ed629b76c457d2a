// Log image files read from outside bytes. The input is the image without
// its 811,352-byte configuration, which is put back as zeros between the
// header and the rest, so that short inputs reach every section. A refused
// image is refused with a file error; an accepted one holds no text longer
// than the format allows and no more records than the file has room for.
#include "fuzz/fuzz_support.h"
#include "logging/log_image.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

constexpr std::uint16_t kVersion = 17;
constexpr std::uint32_t kSector = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t head = std::min<std::size_t>(size, log_image::kHeaderBytes);
    std::string bytes(reinterpret_cast<const char*>(data), head);
    if (size > head) {
        bytes.append(log_image::kConfigBytes, '\0');
        bytes.append(reinterpret_cast<const char*>(data) + head, size - head);
    }
    char path[] = "/tmp/fuzz_log_image_XXXXXX";
    const int fd = ::mkstemp(path);
    KVR_FUZZ_REQUIRE(fd >= 0);
    KVR_FUZZ_REQUIRE(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    ::close(fd);

    LogImageContents contents;
    LogImageRead result = LogImageRead::Stopped;
    const bool read = kvrfuzz::Reads([&] {
        result = ReadLogImage(path, kVersion, kSector, nullptr, contents,
                              [](LogImageContents& c) { return c.customisations.size() % 2 == 0; });
    });
    ::unlink(path);
    if (!read || result != LogImageRead::Loaded)
        return 0;
    KVR_FUZZ_REQUIRE(contents.identification.size() <= log_image::kMaxIdentificationLength);
    KVR_FUZZ_REQUIRE(contents.configImage.size() == log_image::kConfigBytes);
    KVR_FUZZ_REQUIRE(static_cast<std::uint64_t>(contents.recordsOffset) +
                         std::uint64_t {contents.recordCount} * (kSector + log_image::kRecordHeaderBytes) <=
                     bytes.size());
    return 0;
}
