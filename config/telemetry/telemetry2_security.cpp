#include "config/telemetry/telemetry2.h"

#include "channels/dictionary/channel_list_entry.h"
#include "config/telemetry/w5_security.h"
#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"
#include "foundation/string_utils.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int32_t kVersionNameOnly = 100;
constexpr std::int32_t kVersionWithPath = 101;
constexpr std::int32_t kVersionRecord = 102;
// Name and digest; type, name, digest and key file path.
constexpr std::size_t kVersion100Size = CTelemetry2::kSecurityNameSize + CTelemetry2::kPasswordDigestSize;
constexpr std::size_t kVersion101Size = CTelemetry2::kKeyMaterialTextOffset;
constexpr std::size_t kSaltSize = 64;
constexpr std::size_t kNonceSaltOffset = 48;
constexpr std::size_t kKeyPasswordSize = 28;
constexpr std::int16_t kPasswordCredentials = 0;
constexpr std::int16_t kKeyFileCredentials = 1;

std::string FieldText(const CTelemetry2::SecurityRecord& record, std::size_t offset, std::size_t size)
{
    return FixedFieldText(reinterpret_cast<const char*>(record.data() + offset), size);
}

bool AllZero(const std::uint8_t* bytes, std::size_t count)
{
    return std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

TFileDescriptionBlock SecurityDescription(std::int32_t chunkCount)
{
    TFileDescriptionBlock block;
    block.SetDescription("w5 security");
    block.ChunkCount = chunkCount;
    block.FileKind = 0;
    block.EndMarker = TFileDescriptionBlock::kEndMarker;
    return block;
}

void SkipBytes(std::istream& stream, std::size_t count)
{
    char buffer[256];
    while (count > 0) {
        const std::size_t part = std::min(count, sizeof buffer);
        ReadStreamBlock(stream, buffer, part);
        count -= part;
    }
}

} // namespace

std::string CTelemetry2::GetSecurityName() const
{
    return FieldText(m_security, kSecurityNameOffset, kSecurityNameSize);
}

std::string CTelemetry2::GetKeyFilePath() const
{
    return FieldText(m_security, kKeyFilePathOffset, kKeyFilePathSize);
}

std::string CTelemetry2::GetKeyMaterialText() const
{
    return FieldText(m_security, kKeyMaterialTextOffset, kKeyMaterialTextSize);
}

void CTelemetry2::SetSecurityName(const std::string& name)
{
    // The last byte stays the terminator whatever the caller passes.
    SetFixedFieldText(reinterpret_cast<char*>(m_security.data() + kSecurityNameOffset), kSecurityNameSize, name);
}

void CTelemetry2::SetPasswordDigest(const PasswordDigest& digest)
{
    std::uint8_t* stored = m_security.data() + kPasswordDigestOffset;
    const bool changed = m_security[kCredentialTypeOffset] != kPasswordCredentials
        || std::memcmp(stored, digest.data(), kPasswordDigestSize) != 0;
    std::memset(stored, 0, kPasswordDigestSize);
    std::memset(m_security.data() + kKeyFilePathOffset, 0, kKeyFilePathSize);
    m_security[kCredentialTypeOffset] = kPasswordCredentials;
    std::memcpy(stored, digest.data(), kPasswordDigestSize);
    if (changed)
        BuildSecurityKeys();
}

void CTelemetry2::SetKeyFilePath(const std::string& path)
{
    const bool changed = m_security[kCredentialTypeOffset] != kKeyFileCredentials || GetKeyFilePath() != path;
    std::memset(m_security.data() + kPasswordDigestOffset, 0, kPasswordDigestSize);
    std::memset(m_security.data() + kKeyFilePathOffset, 0, kKeyFilePathSize);
    m_security[kCredentialTypeOffset] = kKeyFileCredentials;
    if (path.size() < kKeyFilePathSize)
        std::memcpy(m_security.data() + kKeyFilePathOffset, path.data(), path.size());
    if (changed)
        BuildSecurityKeys();
}

void CTelemetry2::ClearSecurity()
{
    m_security.fill(0);
}

void CTelemetry2::CopySecurityFrom(const CTelemetry2& other)
{
    m_security = other.m_security;
    m_securityVersion = other.m_securityVersion;
}

bool CTelemetry2::BuildSecurityKeys()
{
    std::uint8_t* material = m_security.data() + kKeyMaterialTextOffset;
    std::uint8_t* key = m_security.data() + kKeyOffset;
    std::uint8_t* nonce = m_security.data() + kNonceOffset;
    std::memset(material, 0, kKeyMaterialTextSize);
    std::memset(key, 0, kKeySize);
    std::memset(nonce, 0, kNonceSize);

    w5enc::CByteVector keyMaterial;
    std::array<std::uint8_t, kKeySize> derived {};
    const std::uint8_t type = m_security[kCredentialTypeOffset];
    if (type == kPasswordCredentials) {
        const w5enc::CByteVector salt = w5enc::MakeRandomBytes(kSaltSize);
        const w5enc::CByteVector password(m_security.begin() + kPasswordDigestOffset,
                                          m_security.begin() + kPasswordDigestOffset + kPasswordDigestSize);
        if (salt.size() != kSaltSize || !w5enc::DeriveKeyPbkdf2(password, salt, derived))
            return false;
        std::memcpy(key, derived.data(), kKeySize);
        std::memcpy(nonce, salt.data() + kNonceSaltOffset, kNonceSize);
        keyMaterial = salt;
    } else if (type == kKeyFileCredentials) {
        const w5enc::CByteVector password = w5enc::MakeRandomBytes(kKeyPasswordSize);
        const w5enc::CByteVector salt = w5enc::MakeRandomBytes(kSaltSize);
        if (password.size() != kKeyPasswordSize || salt.size() != kSaltSize
            || !w5enc::DeriveKeyPbkdf2(password, salt, derived))
            return false;
        // Sized at once: growing it by insert makes the compiler see a copy out of bounds.
        w5enc::CByteVector plain(derived.size() + (salt.size() - kNonceSaltOffset));
        std::copy(derived.begin(), derived.end(), plain.begin());
        std::copy(salt.begin() + kNonceSaltOffset, salt.end(), plain.begin() + static_cast<std::ptrdiff_t>(derived.size()));
        w5enc::CByteVector encrypted;
        // The text field holds at most 128 bytes as digits; a longer key is refused.
        if (!w5enc::EncryptWithKeyFile(GetKeyFilePath(), plain, encrypted)
            || encrypted.size() * 2 >= kKeyMaterialTextSize)
            return false;
        std::memcpy(key, plain.data(), kKeySize);
        std::memcpy(nonce, plain.data() + kKeySize, kNonceSize);
        keyMaterial = encrypted;
    } else {
        return false;
    }
    const std::string text = LowerCaseString(
        BytesToHexText(keyMaterial.data(), static_cast<unsigned>(keyMaterial.size())));
    std::memcpy(material, text.data(), std::min(text.size(), kKeyMaterialTextSize - 1));
    return true;
}

bool CTelemetry2::ReadSecurity(std::int32_t version, std::istream& stream, std::int32_t bodySize)
{
    if (version <= m_securityVersion)
        return false;
    const std::size_t needed = version == kVersionNameOnly ? kVersion100Size
        : version == kVersionWithPath                    ? kVersion101Size
                                                         : kSecurityRecordSize;
    // A body too small for its record would read into the next block.
    if (bodySize < 0 || static_cast<std::size_t>(bodySize) < needed)
        throw EFileFormat();
    ClearSecurity();
    if (version == kVersionNameOnly) {
        ReadStreamBlock(stream, m_security.data() + kSecurityNameOffset, kSecurityNameSize);
        ReadStreamBlock(stream, m_security.data() + kPasswordDigestOffset, kPasswordDigestSize);
        m_security[kCredentialTypeOffset] = kPasswordCredentials;
    } else {
        ReadStreamBlock(stream, m_security.data(), needed);
    }
    // Whatever else the body holds is consumed so the next block starts right.
    SkipBytes(stream, static_cast<std::size_t>(bodySize) - needed);
    // The record stays byte for byte as stored; its texts are read no further
    // than their fields.
    if (AllZero(m_security.data() + kKeyMaterialTextOffset, kKeyMaterialTextSize)
        || AllZero(GetSecurityKey(), kKeySize) || AllZero(GetSecurityNonce(), kNonceSize))
        BuildSecurityKeys();
    m_securityVersion = version;
    return true;
}

void CTelemetry2::WriteSecurity(std::ostream& stream, const std::string& tag) const
{
    if (!HasSecurity())
        return;
    const TFileDescriptionBlock description = SecurityDescription(2);
    WriteChunkHeader(static_cast<std::int32_t>(TFileDescriptionBlock::kSize + kVersion100Size), kVersionNameOnly,
                     tag, stream);
    StreamWriteDescriptionBlock(description, stream);
    WriteStreamBlock(stream, m_security.data() + kSecurityNameOffset, kSecurityNameSize);
    WriteStreamBlock(stream, m_security.data() + kPasswordDigestOffset, kPasswordDigestSize);

    WriteChunkHeader(static_cast<std::int32_t>(TFileDescriptionBlock::kSize + kSecurityRecordSize), kVersionRecord,
                     tag, stream);
    StreamWriteDescriptionBlock(description, stream);
    WriteStreamBlock(stream, m_security.data(), kSecurityRecordSize);
}

void CTelemetry2::WriteSecurityRecord(std::ostream& stream, const std::string& tag) const
{
    if (!HasSecurity())
        return;
    WriteChunkHeader(static_cast<std::int32_t>(TFileDescriptionBlock::kSize + kSecurityRecordSize), kVersionRecord,
                     tag, stream);
    StreamWriteDescriptionBlock(SecurityDescription(1), stream);
    WriteStreamBlock(stream, m_security.data(), kSecurityRecordSize);
}
