#pragma once

// Shared by the fuzz targets: the failures a reader is allowed to raise on
// bad input are caught, anything else escapes as a finding; Require stops the
// run with a message when a reader's own promise does not hold.

#include "foundation/file_exceptions.h"
#include "foundation/serialization_exception.h"
#include "platform/exception.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

namespace kvrfuzz {

[[noreturn]] inline void Fail(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, what);
    std::abort();
}

#define KVR_FUZZ_REQUIRE(condition) \
    ((condition) ? void(0) : ::kvrfuzz::Fail(#condition, __FILE__, __LINE__))

// For checks that describe what they found: an empty text means it held.
#define KVR_FUZZ_REQUIRE_NONE(difference) \
    do { \
        const std::string found_ = (difference); \
        if (!found_.empty()) \
            ::kvrfuzz::Fail((std::string(#difference) + ": " + found_).c_str(), __FILE__, __LINE__); \
    } while (false)

// A new folder of the run's own, in memory where the machine has /dev/shm;
// it goes when the run ends.
inline std::filesystem::path PrivateFolder(const char* name)
{
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string folder = (base / (std::string(name) + "-XXXXXX")).string();
    if (mkdtemp(folder.data()) == nullptr)
        Fail("cannot make the private folder", __FILE__, __LINE__);
    static std::vector<std::filesystem::path> made;
    if (made.empty())
        std::atexit([] {
            std::error_code ignored;
            for (const std::filesystem::path& path : made)
                std::filesystem::remove_all(path, ignored);
        });
    made.push_back(folder);
    return folder;
}

inline std::string Text(const std::uint8_t* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

inline std::istringstream BinaryInput(const std::string& bytes)
{
    return std::istringstream(bytes, std::ios::in | std::ios::binary);
}

// Runs a read; true when it finished, false when it refused the input the
// way readers of outside bytes are meant to.
template <class Read>
bool Refuses(Read&& read)
{
    try {
        read();
        return false;
    } catch (const Exception&) { // EFileFormat, EFileVersion and the others
        return true;
    } catch (const qrn::CSerializationException&) {
        return true;
    }
}

template <class Read>
bool Reads(Read&& read)
{
    return !Refuses(static_cast<Read&&>(read));
}

} // namespace kvrfuzz
