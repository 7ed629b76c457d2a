/*
 * Reads a log kept as a tree of sector files on a drive, along with encrypted files beside it.
 * CLog::Build takes the frame layout from a configuration image, lets Scan walk the folder and
 * read each sector's header, then sorts the sectors newest first and fills a status block from
 * them. CFileBuffer loads a bounded file and can decrypt it in place, which needs a successful
 * SetKey first. The byte swaps turn the files' words into the order that the memcpy reads expect.
 * Failures come back as false or an empty optional, and Scan notes unusable entries in a flag and
 * goes on.
 */
#include "logging/usb_log_files.h"

#include "foundation/file_open.h"
#include "foundation/registry_keys.h"
#include "platform/exception.h"
#include "platform/paths.h"

#include <tomcrypt.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <istream>
#include <memory>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fs = std::filesystem;

namespace FileSystemLog {

namespace {

// Folders nested deeper than this in the log folder are not searched.
constexpr int kMaxScanDepth = 32;

// Copies the bytes because p need not be aligned; the value comes out in the processor's own byte
// order.
std::uint32_t Little32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The range [offset, end) of the swap, clipped to the buffer.
std::size_t RangeEnd(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::int64_t length)
{
    // An end equal to the offset tells the callers there is nothing to swap. With 10 bytes, offset
    // 12 gives 12, offset 4 with length 3 gives 7, and offset 4 with length -1 gives 10, since a
    // negative length means up to the end.
    if (offset >= bytes.size())
        return offset;
    const std::size_t available = bytes.size() - offset;
    if (length < 0 || static_cast<std::uint64_t>(length) > available)
        return bytes.size();
    return offset + static_cast<std::size_t>(length);
}

bool IsPlainFolder(const fs::path& path)
{
    std::error_code ec;
    return fs::is_directory(fs::status(path, ec));
}

// Opens a regular file that is not a link, at its start; a pipe put in its
// place meanwhile is refused too, never waited on.
std::unique_ptr<std::istream> OpenRegularFile(const fs::path& path, std::uint64_t* fileLength)
{
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link is seen as a link and refused instead of
    // being judged by its target.
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec || !fs::is_regular_file(st))
        return nullptr;
    std::unique_ptr<std::istream> in;
    try {
        in = OpenFileForRead(PathFromNative(QByteArray::fromStdString(path.native())));
    } catch (const Exception&) {
        return nullptr;
    }
    in->seekg(0, std::ios::end);
    // tellg gives -1 when the seek failed; without this test the cast below would turn that into a
    // huge length.
    const std::streamoff end = in->tellg();
    if (end < 0)
        return nullptr;
    in->seekg(0, std::ios::beg);
    *fileLength = static_cast<std::uint64_t>(end);
    return in;
}

// Reads up to limit bytes of a regular file that is not a link.
bool ReadFile(const fs::path& path, std::uint64_t limit, std::vector<std::uint8_t>& out, std::uint64_t* fileLength)
{
    out.clear();
    const std::unique_ptr<std::istream> in = OpenRegularFile(path, fileLength);
    if (!in)
        return false;
    // fileLength keeps the file's full length even when the limit cuts the read, which lets
    // callers tell a whole file from a shortened one.
    const std::uint64_t n = std::min<std::uint64_t>(*fileLength, limit);
    out.resize(static_cast<std::size_t>(n));
    if (n > 0 && !in->read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(n)))
        return false;
    return true;
}

} // namespace

// All three values must be present, and the two binary ones must have exactly the size of their
// arrays, as the copies below rely on it. On failure missing, if given, receives a value name; on
// success it is left untouched.
std::optional<UsbLogKeys> LoadUsbLogKeys(std::string* missing)
{
    const auto fail = [missing](const char* name) -> std::optional<UsbLogKeys> {
        if (missing)
            *missing = name;
        return std::nullopt;
    };
    UsbLogKeys keys;
    try {
        TRegistry reg;
        OpenAppUserKey(reg);
        if (!reg.ValueExists("UsbLogKeyMaterial"))
            return fail("UsbLogKeyMaterial");
        const QByteArray material = reg.ReadBinaryData("UsbLogKeyMaterial");
        if (material.size() != static_cast<int>(keys.fixedMaterial.size()))
            return fail("UsbLogKeyMaterial");
        std::memcpy(keys.fixedMaterial.data(), material.constData(), keys.fixedMaterial.size());
        if (!reg.ValueExists("UsbLogCheck"))
            return fail("UsbLogCheck");
        const QByteArray check = reg.ReadBinaryData("UsbLogCheck");
        if (check.size() != static_cast<int>(keys.check.size()))
            return fail("UsbLogCheck");
        std::memcpy(keys.check.data(), check.constData(), keys.check.size());
        if (!reg.ValueExists("UsbLogSerialOffset"))
            return fail("UsbLogSerialOffset");
        keys.serialOffset = static_cast<std::uint32_t>(reg.ReadInteger("UsbLogSerialOffset"));
    } catch (const std::exception&) {
        return fail("UsbLogKeyMaterial");
    }
    return keys;
}

fs::path FamilyFolder(const std::string& drive)
{
    return fs::path(drive) / "kvr";
}

bool IsLogDrive(const std::string& drive)
{
    if (drive.empty())
        return false;
    const fs::path family = FamilyFolder(drive);
    // All three folders must exist; a path whose status cannot be read counts as absent.
    for (const char* folder : {"config", "log", "syslog"})
        if (!IsPlainFolder(family / folder))
            return false;
    return true;
}

// Reverses each 4-byte word in place, so 11 22 33 44 becomes 44 33 22 11. One to three bytes left
// over at the end stay as they are.
void Swap32(std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count / 4; ++i) {
        std::uint32_t word;
        std::memcpy(&word, bytes + 4 * i, 4);
        word = __builtin_bswap32(word);
        std::memcpy(bytes + 4 * i, &word, 4);
    }
}

void Swap16(std::uint8_t* bytes, std::size_t count)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // Every sector goes through here: the compiler leaves the plain loop a
    // word at a time.
    for (; i + 32 <= count / 2; i += 32) {
        // One round covers 32 words as four unaligned 16-byte vectors. Shifting each word both
        // ways by 8 and joining the halves turns 0x1234 into 0x3412. For 150 bytes, or 75 words,
        // this loop does 64 and the plain loop below the last 11.
        auto* at = reinterpret_cast<__m128i*>(bytes + 2 * i);
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(at + k);
            _mm_storeu_si128(at + k, _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)));
        }
    }
#endif
    for (; i < count / 2; ++i) {
        std::uint16_t word;
        std::memcpy(&word, bytes + 2 * i, 2);
        word = __builtin_bswap16(word);
        std::memcpy(bytes + 2 * i, &word, 2);
    }
}

void Swap32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int64_t length)
{
    const std::size_t end = RangeEnd(bytes, offset, length);
    if (end > offset)
        Swap32(bytes.data() + offset, end - offset);
}

void Swap16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int64_t length)
{
    const std::size_t end = RangeEnd(bytes, offset, length);
    if (end > offset)
        Swap16(bytes.data() + offset, end - offset);
}

// The caller's buffer must hold limit bytes. A longer file is still a success, with its first
// limit bytes read and whole set to false; on failure length is 0 and whole is not written.
bool ReadFileUpTo(const fs::path& path, std::uint32_t limit, std::uint8_t* into, std::uint32_t* length, bool* whole)
{
    *length = 0;
    std::uint64_t fileLength = 0;
    const std::unique_ptr<std::istream> in = OpenRegularFile(path, &fileLength);
    if (!in)
        return false;
    const std::uint64_t n = std::min<std::uint64_t>(fileLength, limit);
    if (n > 0 && !in->read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(n)))
        return false;
    *length = static_cast<std::uint32_t>(n);
    *whole = fileLength <= limit;
    return true;
}

bool CFileBuffer::Load(const fs::path& path, bool decrypt, std::uint32_t expected)
{
    std::uint64_t length = 0;
    // A file over the maximum is refused by its full length, before any decryption.
    if (!ReadFile(path, kMaxFileBytes + 1, data, &length) || length > kMaxFileBytes)
        return false;
    if (decrypt && !Decrypt())
        return false;
    // The size is compared after decryption, so for an encrypted file expected means the payload's
    // size; 0 accepts any size.
    return expected == 0 || data.size() == expected;
}

bool CFileBuffer::LoadHead(const fs::path& path, std::uint32_t n)
{
    std::uint64_t length = 0;
    // A file shorter than n fails here, so callers may read all n bytes without a further check.
    return ReadFile(path, n, data, &length) && data.size() == n;
}

bool CFileBuffer::SetKey(const std::array<std::uint8_t, 16>& keyMaterial, const std::array<std::uint8_t, 16>& check)
{
    // Registering a cipher that is already in the library's table gives back its existing slot, so
    // SetKey may be called again.
    if (register_cipher(&aes_desc) == -1)
        return false;
    m_cipher = find_cipher("aes");
    if (m_cipher < 0)
        return false;
    m_keyMaterial = keyMaterial;
    m_check = check;
    return true;
}

// Replaces data with the payload only after every check has passed; until then the encrypted bytes
// stay untouched. The plaintext starts with a 4-byte payload length, carries the check value from
// byte 16, and has its payload after kPlainHeadBytes.
bool CFileBuffer::Decrypt()
{
    // The head, the plaintext's own header and whole cipher blocks, or nothing.
    if (m_cipher < 0 || data.size() < kEncryptedHeadBytes + kPlainHeadBytes ||
        (data.size() - kEncryptedHeadBytes) % 16 != 0)
        return false;
    // The MD5 digest of the key material is the AES key: 16 bytes, hence AES-128.
    unsigned char key[16];
    hash_state md;
    md5_init(&md);
    md5_process(&md, m_keyMaterial.data(), static_cast<unsigned long>(m_keyMaterial.size()));
    md5_done(&md, key);

    const std::size_t cipherBytes = data.size() - kEncryptedHeadBytes;
    std::vector<std::uint8_t> plain(cipherBytes);
    symmetric_CBC cbc;
    // The initialisation vector is the first cipher block's worth of the unencrypted head, 16
    // bytes; the 0 asks for the default number of rounds.
    if (cbc_start(m_cipher, data.data(), key, 16, 0, &cbc) != CRYPT_OK)
        return false;
    const int decrypted =
        cbc_decrypt(data.data() + kEncryptedHeadBytes, plain.data(), static_cast<unsigned long>(cipherBytes), &cbc);
    cbc_done(&cbc);
    std::memset(key, 0, sizeof key);
    if (decrypted != CRYPT_OK)
        return false;
    FileSystemLog::Swap32(plain, 0, 4);
    // CBC decryption succeeds with a wrong key too and merely yields garbage, so this comparison
    // is what detects one. It comes before the length is used.
    if (std::memcmp(plain.data() + 16, m_check.data(), m_check.size()) != 0)
        return false;
    const std::uint32_t payload = Little32(plain.data());
    // The subtraction cannot wrap, as the size test at the top left at least kPlainHeadBytes of
    // plaintext. The payload may be shorter than the rest; padding after it is dropped.
    if (payload > plain.size() - kPlainHeadBytes)
        return false;
    data.assign(plain.begin() + kPlainHeadBytes, plain.begin() + kPlainHeadBytes + payload);
    return true;
}

// Each call overwrites m_buffer, so the header is copied out to the caller with its words already
// swapped.
bool CLog::ReadSectorHeader(const fs::path& path, std::array<std::uint8_t, kSectorHeaderBytes>& header)
{
    if (!m_buffer.LoadHead(path, kSectorHeaderBytes))
        return false;
    m_buffer.Swap32(0, kSectorHeaderBytes);
    std::memcpy(header.data(), m_buffer.data.data(), kSectorHeaderBytes);
    return true;
}

// Appends to sectors and totalBytes, which Build clears first, and calls itself for subfolders.
// frameBytes must not be 0, as it divides below. An unusable entry sets corruptFlag but does not
// end the scan, so the usable sectors are still collected.
void CLog::Scan(const fs::path& folder, std::uint32_t frameBytes, bool& corruptFlag, int depth)
{
    std::error_code ec;
    // Links are never followed, so the scan stays on the drive.
    if (!fs::is_directory(fs::symlink_status(folder, ec)))
        return;
    if (depth > kMaxScanDepth) {
        corruptFlag = true;
        return;
    }
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::error_code statusError;
        const fs::file_status st = entry.symlink_status(statusError);
        if (statusError || fs::is_symlink(st))
            continue;
        if (fs::is_directory(st)) {
            Scan(entry.path(), frameBytes, corruptFlag, depth + 1);
            continue;
        }
        std::array<std::uint8_t, kSectorHeaderBytes> header;
        if (!fs::is_regular_file(st) || !ReadSectorHeader(entry.path(), header)) {
            corruptFlag = true;
            continue;
        }
        std::error_code sizeError;
        const std::uint64_t length = entry.file_size(sizeError);
        if (sizeError || length < kSectorHeaderBytes) {
            corruptFlag = true;
            continue;
        }
        CSector sector;
        sector.name = entry.path().filename().string();
        sector.size = static_cast<std::int32_t>(static_cast<std::uint32_t>(length));
        sector.path = entry.path();
        // A trailing part of a frame is not counted: 1050 bytes after the header with 200-byte
        // frames give 5.
        sector.frames = static_cast<std::uint16_t>((length - kSectorHeaderBytes) / frameBytes);
        sector.sequence = static_cast<std::int32_t>(Little32(header.data() + 8));
        sectors.push_back(std::move(sector));
        totalBytes += static_cast<std::uint32_t>(length);
    }
    // A listing that breaks off midway ends the loop like a finished one; only ec tells them
    // apart.
    if (ec)
        corruptFlag = true;
}

// True means at least one sector was found, not that all were usable: corrupt has to be looked at
// separately. On false, status and oldest keep their former contents.
bool CLog::Build(const std::uint8_t* configImage)
{
    std::int32_t frameWords;
    std::memcpy(&frameWords, configImage + kFrameWordsOffset, 4);
    sectors.clear();
    totalBytes = 0;
    corrupt = false;
    // Widened before doubling, since twice a large 32-bit word count would overflow.
    const std::int64_t frameBytes = 2 * std::int64_t {frameWords};
    // A negative frame size cannot divide a length either.
    if (frameBytes <= 0 || frameBytes > 0xFFFFFFFFll)
        return false;
    Scan(root, static_cast<std::uint32_t>(frameBytes), corrupt);
    if (sectors.empty())
        return false;
    // Descending order puts the newest sector at the front and the oldest at the back, which the
    // code below relies on.
    std::sort(sectors.begin(), sectors.end(),
              [](const CSector& a, const CSector& b) { return a.sequence > b.sequence; });
    std::uint16_t framesPerSector;
    std::memcpy(&framesPerSector, configImage + kFramesPerSectorOffset, 2);
    const CSector& newest = sectors.front();
    std::uint32_t full = static_cast<std::uint32_t>(sectors.size());
    // Only the newest sector may be partly filled. With five sectors and a short newest one, 4
    // goes into the status block.
    if (newest.frames != framesPerSector)
        --full;
    status.fill(0);
    const auto put32 = [this](std::size_t at, std::uint32_t v) { std::memcpy(status.data() + at, &v, 4); };
    const auto put16 = [this](std::size_t at, std::uint16_t v) { std::memcpy(status.data() + at, &v, 2); };
    put32(4, full);
    put32(12, full);
    // Added as unsigned, so that the highest sequence number does not overflow a signed integer.
    put32(16, static_cast<std::uint32_t>(newest.sequence) + 1u);
    put16(36, newest.frames);
    put16(104, 1);
    oldest = sectors.back().sequence;
    return true;
}

bool DeleteFolderTree(const fs::path& folder)
{
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(folder, ec);
    // Tested before ec, because a missing path may set ec as well, and here it counts as success.
    if (st.type() == fs::file_type::not_found)
        return true;
    if (ec || fs::is_symlink(st))
        return false;
    // Listed first, so that the removals do not disturb the listing.
    std::vector<fs::directory_entry> entries;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        entries.push_back(*it);
    bool ok = !ec;
    for (const fs::directory_entry& item : entries) {
        std::error_code entryError;
        const fs::file_status entry = item.symlink_status(entryError);
        if (entryError || fs::is_symlink(entry)) {
            // Links are neither followed nor removed; one left inside also keeps its folder from
            // being removed, so the result is false.
            ok = false;
        } else if (fs::is_directory(entry)) {
            // The call stands before ok so that it still runs after an earlier failure, and as
            // much as possible is deleted.
            ok = DeleteFolderTree(item.path()) && ok;
        } else {
            std::error_code removeError;
            ok = fs::remove(item.path(), removeError) && ok;
        }
    }
    std::error_code removeError;
    return fs::remove(folder, removeError) && ok;
}

} // namespace FileSystemLog
