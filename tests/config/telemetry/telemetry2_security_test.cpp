/*
 * Drives the security half of the telemetry class through CTestTelemetry and checks the 592-byte
 * record it keeps. Setting a password digest or a key file path builds a key, a nonce and a
 * material text inside the record, and ReadSecurity fills the same record from a stream according
 * to a version number. The tests compare the results with values they compute themselves through
 * w5enc and LibTomCrypt, or with fixed byte offsets in the record. Writing is checked block by
 * block and then by reading the output back into a second object. Each test makes its own
 * telemetry object, so no state passes between tests.
 */
#include "test_telemetry.h"

#include "config/telemetry/w5_security.h"
#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"

#define LTM_DESC
#include <tomcrypt.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

using telemetrytest::CTestTelemetry;
using Record = CTelemetry2::SecurityRecord;

namespace {

std::string Hex(const std::uint8_t* bytes, std::size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Takes the digits in pairs, so "0a1" gives the single byte 10 and the odd last digit is dropped.
// A pair that does not start with a hex digit makes std::stoi throw, which fails the calling test.
std::vector<std::uint8_t> FromHex(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// An empty range counts as all zero, because std::all_of is true when there is nothing to look at.
bool AllZero(const std::uint8_t* bytes, std::size_t count)
{
    return std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

// Gives 16 consecutive values starting at the seed, so Digest(1) is 1 to 16. Different seeds give
// different digests, which the tests use to provoke a change of password.
CTelemetry2::PasswordDigest Digest(std::uint8_t seed)
{
    CTelemetry2::PasswordDigest digest {};
    for (std::size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<std::uint8_t>(seed + i);
    return digest;
}

// A record as a file of version 102 holds it.
Record StoredRecord()
{
    // Offsets used throughout: type at 0, name at 1 (33 bytes), digest at 34 (16), key file path
    // at 50 (261), material text at 311 (257), key at 568 (16) and nonce at 584 (8), 592 bytes in
    // all.
    Record record {};
    record[0] = 0;
    std::memcpy(record.data() + 1, "Pit Wall", 8);
    // The cast wraps at 256, so index 256 holds 0 and ends the path text there. The key gets 56 to
    // 71 and the nonce 72 to 79, none of them zero, so a read finds the material complete and
    // keeps it.
    for (std::size_t i = 34; i < record.size(); ++i)
        record[i] = static_cast<std::uint8_t>(i);
    std::memset(record.data() + 311, 'a', 128);
    std::memset(record.data() + 311 + 128, 0, 257 - 128);
    return record;
}

// Takes an explicit size because the data holds zero bytes, at which a plain C string conversion
// would stop.
std::string Body(const void* data, std::size_t size)
{
    return std::string(static_cast<const char*>(data), size);
}

} // namespace

// Pins the derivation to a fixed result for fixed input. A change of the digest, the iteration
// count or the output length would show here, and keys in existing files would no longer match
// their passwords.
TEST(Telemetry2Security, KeyDerivationMatchesPbkdf2WithMd5)
{
    w5enc::CByteVector password(16);
    w5enc::CByteVector salt(64);
    for (int i = 0; i < 16; ++i)
        password[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < 64; ++i)
        salt[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(100 + i);
    std::array<std::uint8_t, 16> key {};
    ASSERT_TRUE(w5enc::DeriveKeyPbkdf2(password, salt, key));
    EXPECT_EQ(Hex(key.data(), key.size()), "4f397c7ab70645d5a9abdeff8ddbc299");
    // A salt of 47 bytes is refused through the return value, not by an exception.
    EXPECT_FALSE(w5enc::DeriveKeyPbkdf2(password, w5enc::CByteVector(47), key)) << "salt too short";

    const auto md5 = w5enc::Md5OfBytes("secret", 6);
    EXPECT_EQ(Hex(md5.data(), md5.size()), "5ebe2294ecd0e0f08eab7690d2a6ee69");
}

// The material text is the salt in hex: 64 bytes become 128 digits. The key is derived from the
// digest and the whole salt, while the nonce is simply salt bytes 48 to 55, so both can be worked
// out again from the digest and the text.
TEST(Telemetry2Security, PasswordCredentialsBuildKeyNonceAndSalt)
{
    CTestTelemetry telemetry;
    telemetry.SetSecurityName("Team");
    telemetry.SetPasswordDigest(Digest(1));
    const std::string salt = telemetry.GetKeyMaterialText();
    ASSERT_EQ(salt.size(), 128u);
    EXPECT_EQ(salt.find_first_not_of("0123456789abcdef"), std::string::npos);

    const std::vector<std::uint8_t> saltBytes = FromHex(salt);
    std::array<std::uint8_t, 16> expected {};
    const auto digest = Digest(1);
    ASSERT_TRUE(w5enc::DeriveKeyPbkdf2(w5enc::CByteVector(digest.begin(), digest.end()), saltBytes, expected));
    EXPECT_EQ(0, std::memcmp(telemetry.GetSecurityKey(), expected.data(), 16));
    EXPECT_EQ(0, std::memcmp(telemetry.GetSecurityNonce(), saltBytes.data() + 48, 8));

    // The same digest again draws nothing new; another one does.
    telemetry.SetPasswordDigest(Digest(1));
    EXPECT_EQ(telemetry.GetKeyMaterialText(), salt);
    // A new digest must bring a new salt, since key and nonce both depend on it. Renaming
    // afterwards changes the name field.
    telemetry.SetPasswordDigest(Digest(2));
    EXPECT_NE(telemetry.GetKeyMaterialText(), salt);
    telemetry.SetSecurityName("Renamed");
    EXPECT_EQ(telemetry.GetSecurityName(), "Renamed");
}

// With a key file the material text is no salt but a 32-byte block encrypted to the public key in
// the file. The holder of the private key recovers it: bytes 0 to 15 are the key and bytes 16 to
// 23 the nonce.
TEST(Telemetry2Security, KeyFileCredentialsEncryptTheKeyForTheFile)
{
    w5enc::PrepareCryptoLibrary();
    QTemporaryDir folder;
    ecc_key key;
    // find_prng finds a generator only once it is registered, so the library is prepared before
    // this call. The size of 28 bytes selects a 224-bit curve.
    ASSERT_EQ(ecc_make_key(nullptr, find_prng("sprng"), 28, &key), CRYPT_OK);
    std::vector<unsigned char> exported(1024);
    // ecc_export reads this as the room available and overwrites it with the bytes used. Only that
    // many go into the file.
    unsigned long length = static_cast<unsigned long>(exported.size());
    ASSERT_EQ(ecc_export(exported.data(), &length, PK_PUBLIC, &key), CRYPT_OK);
    const std::string path = QDir(folder.path()).filePath(QStringLiteral("link-Public.w5key")).toStdString();
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before SetKeyFilePath reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(exported.data()),
                                                 static_cast<std::streamsize>(length));

    CTestTelemetry telemetry;
    telemetry.SetSecurityName("Team");
    telemetry.SetKeyFilePath(path);
    EXPECT_EQ(telemetry.GetCredentialType(), 1);
    EXPECT_EQ(telemetry.GetKeyFilePath(), path);
    const std::vector<std::uint8_t> encrypted = FromHex(telemetry.GetKeyMaterialText());
    ASSERT_FALSE(encrypted.empty());

    std::vector<unsigned char> plain(64);
    unsigned long plainLength = static_cast<unsigned long>(plain.size());
    ASSERT_EQ(ecc_decrypt_key(encrypted.data(), static_cast<unsigned long>(encrypted.size()), plain.data(), &plainLength,
                              &key),
              CRYPT_OK);
    ecc_free(&key);
    ASSERT_EQ(plainLength, 32u);
    EXPECT_EQ(0, std::memcmp(telemetry.GetSecurityKey(), plain.data(), 16));
    EXPECT_EQ(0, std::memcmp(telemetry.GetSecurityNonce(), plain.data() + 16, 8));

    // A file without a key leaves the derived fields empty.
    CTestTelemetry broken;
    broken.SetKeyFilePath(QDir(folder.path()).filePath(QStringLiteral("missing")).toStdString());
    EXPECT_TRUE(broken.GetKeyMaterialText().empty());
    EXPECT_TRUE(AllZero(broken.GetSecurityKey(), 16));
    CTestTelemetry tooLong;
    // The path field has 261 bytes including its terminator, so 260 characters are the most it can
    // hold. A longer path is refused whole and not cut short.
    tooLong.SetKeyFilePath(std::string(261, 'x'));
    EXPECT_TRUE(tooLong.GetKeyFilePath().empty());
}

TEST(Telemetry2Security, ReadsEachVersionOfTheRecord)
{
    // Version 100: name and digest; fresh material.
    {
        CTestTelemetry telemetry;
        // The name takes its full 33 bytes, 8 letters and 25 zeros, and the digest follows
        // directly, which makes the 49 bytes passed as the length.
        std::string body = Body("Pit Wall\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 33);
        const auto digest = Digest(9);
        body += Body(digest.data(), 16);
        std::istringstream stream(body);
        ASSERT_TRUE(telemetry.ReadSecurity(100, stream, 49));
        EXPECT_EQ(telemetry.GetSecurityName(), "Pit Wall");
        EXPECT_EQ(telemetry.GetCredentialType(), 0);
        // Version 100 has no type byte, yet the digest lands at offset 34: the body is stored one
        // byte further on, behind a type of 0.
        EXPECT_EQ(0, std::memcmp(telemetry.GetSecurityRecord().data() + 34, digest.data(), 16));
        EXPECT_TRUE(telemetry.GetKeyFilePath().empty());
        EXPECT_EQ(telemetry.GetKeyMaterialText().size(), 128u);
        EXPECT_EQ(telemetry.GetSecurityVersion(), 100);
    }
    // Version 101: type, name, digest and key file path, the first 311 bytes.
    {
        CTestTelemetry telemetry;
        Record record {};
        std::memcpy(record.data() + 1, "Box", 3);
        const auto digest = Digest(3);
        std::memcpy(record.data() + 34, digest.data(), 16);
        std::istringstream stream(Body(record.data(), 311));
        ASSERT_TRUE(telemetry.ReadSecurity(101, stream, 311));
        EXPECT_EQ(telemetry.GetSecurityName(), "Box");
        EXPECT_EQ(telemetry.GetKeyMaterialText().size(), 128u);
        EXPECT_EQ(stream.tellg(), 311);
    }
    // Version 102 and later: the whole record, material kept, extra bytes skipped.
    for (std::int32_t version : {102, 105}) {
        CTestTelemetry telemetry;
        const Record stored = StoredRecord();
        // The length of 597 is the 592-byte record plus the 5 bytes of "EXTRA". The reader must
        // step over those, or the next block in the file would be read from the wrong place.
        std::istringstream stream(Body(stored.data(), stored.size()) + "EXTRA" + "NEXT");
        ASSERT_TRUE(telemetry.ReadSecurity(version, stream, 597));
        EXPECT_EQ(telemetry.GetSecurityRecord(), stored) << version;
        char next[5] = {};
        stream.read(next, 4);
        EXPECT_STREQ(next, "NEXT");
    }
}

// Once version 102 is taken, an equal or older one returns false before touching the stream. The
// caller still has to move past that block itself.
TEST(Telemetry2Security, RefusesARecordNotNewerThanTheOneTaken)
{
    CTestTelemetry telemetry;
    const Record stored = StoredRecord();
    std::istringstream first(Body(stored.data(), stored.size()));
    ASSERT_TRUE(telemetry.ReadSecurity(102, first, 592));
    for (std::int32_t version : {100, 101, 102}) {
        std::istringstream again(std::string(600, '\x01'));
        EXPECT_FALSE(telemetry.ReadSecurity(version, again, 592)) << version;
        EXPECT_EQ(again.tellg(), 0) << "nothing read";
    }
    EXPECT_EQ(telemetry.GetSecurityRecord(), stored);
}

TEST(Telemetry2Security, RebuildsMissingMaterialOnRead)
{
    CTestTelemetry telemetry;
    Record stored = StoredRecord();
    // One missing part is enough to rebuild everything: the nonce comes from the salt, so a new
    // salt replaces the stored text of 128 'a' characters too.
    std::memset(stored.data() + 584, 0, 8); // nonce gone
    std::istringstream stream(Body(stored.data(), stored.size()));
    ASSERT_TRUE(telemetry.ReadSecurity(102, stream, 592));
    EXPECT_FALSE(AllZero(telemetry.GetSecurityNonce(), 8));
    EXPECT_NE(telemetry.GetKeyMaterialText(), std::string(128, 'a'));
}

// Covers a stream that ends early (300 of 592 bytes) and declared lengths below what the version
// needs (100 for 592, 48 for 49). These throw EFileFormat, unlike an outdated version, which
// returns false.
TEST(Telemetry2Security, ShortOrUndersizedBodiesAreFormatErrors)
{
    const Record stored = StoredRecord();
    CTestTelemetry telemetry;
    std::istringstream truncated(Body(stored.data(), 300));
    EXPECT_THROW(telemetry.ReadSecurity(102, truncated, 592), EFileFormat);
    std::istringstream small(Body(stored.data(), stored.size()));
    EXPECT_THROW(telemetry.ReadSecurity(102, small, 100), EFileFormat);
    std::istringstream small100(Body(stored.data(), 49));
    EXPECT_THROW(telemetry.ReadSecurity(100, small100, 48), EFileFormat);
}

TEST(Telemetry2Security, WritesItsBlocksOnlyWithAName)
{
    CTestTelemetry telemetry;
    std::ostringstream none;
    telemetry.WriteSecurity(none, "W5SEC");
    telemetry.WriteSecurityRecord(none, "W5V2");
    EXPECT_TRUE(none.str().empty());

    const Record stored = StoredRecord();
    std::istringstream in(Body(stored.data(), stored.size()));
    ASSERT_TRUE(telemetry.ReadSecurity(102, in, 592));

    std::stringstream both;
    telemetry.WriteSecurity(both, "W5SEC");
    // A block is a 16-byte header and a 240-byte description followed by its data: 240 + 49 = 289
    // for name and digest, 240 + 592 = 832 for the whole record.
    EXPECT_EQ(both.str().size(), 16u + 289 + 16 + 832);
    TFileChunkHeader header;
    TFileDescriptionBlock description;
    ReadChunkHeader(header, both);
    EXPECT_EQ(header.TagText(), "W5SEC");
    EXPECT_EQ(header.Version, 100);
    // The stored length counts the header itself, so it is 16 more than what follows it.
    EXPECT_EQ(header.Length, 16 + 289);
    StreamReadDescriptionBlock(description, both);
    EXPECT_EQ(description.DescriptionText(), "w5 security");
    EXPECT_EQ(description.ChunkCount, 2);
    EXPECT_EQ(description.FileKind, 0);
    EXPECT_EQ(description.EndMarker, 0x1A);
    char nameAndDigest[49];
    ReadStreamBlock(both, nameAndDigest, 49);
    // The version 100 data is a plain slice of the record from offset 1, without the type byte.
    EXPECT_EQ(0, std::memcmp(nameAndDigest, stored.data() + 1, 49));
    ReadChunkHeader(header, both);
    EXPECT_EQ(header.Version, 102);
    EXPECT_EQ(header.Length, 16 + 832);
    StreamReadDescriptionBlock(description, both);
    Record written {};
    ReadStreamBlock(both, written.data(), written.size());
    EXPECT_EQ(written, stored);

    std::stringstream one;
    telemetry.WriteSecurityRecord(one, "W5V2");
    ReadChunkHeader(header, one);
    EXPECT_EQ(header.TagText(), "W5V2");
    EXPECT_EQ(header.Version, 102);
    StreamReadDescriptionBlock(description, one);
    EXPECT_EQ(description.ChunkCount, 1);
    EXPECT_EQ(one.str().size(), 16u + 832);

    // What was written reads back whole.
    one.seekg(256);
    CTestTelemetry copy;
    ASSERT_TRUE(copy.ReadSecurity(102, one, 592));
    EXPECT_EQ(copy.GetSecurityRecord(), stored);
}

// Reading succeeds even with a type that cannot build keys. The build then fails and leaves key,
// nonce and material text empty, so the stored 'a' text does not survive without a matching key.
TEST(Telemetry2Security, UnknownCredentialTypeBuildsNothing)
{
    CTestTelemetry telemetry;
    Record stored = StoredRecord();
    stored[0] = 7;
    std::memset(stored.data() + 568, 0, 24);
    std::istringstream stream(Body(stored.data(), stored.size()));
    ASSERT_TRUE(telemetry.ReadSecurity(102, stream, 592));
    EXPECT_FALSE(telemetry.BuildSecurityKeys());
    EXPECT_TRUE(telemetry.GetKeyMaterialText().empty());
    EXPECT_TRUE(AllZero(telemetry.GetSecurityKey(), 16));
    EXPECT_TRUE(AllZero(telemetry.GetSecurityNonce(), 8));
}

TEST(Telemetry2Security, ClearingSwitchesSecurityOff)
{
    CTestTelemetry telemetry;
    // The name field has 33 bytes, so 40 characters are cut to 32. A name alone is enough for
    // HasSecurity to be true.
    telemetry.SetSecurityName(std::string(40, 'n'));
    EXPECT_EQ(telemetry.GetSecurityName().size(), 32u) << "the field keeps its terminator";
    EXPECT_TRUE(telemetry.HasSecurity());
    telemetry.ClearSecurity();
    EXPECT_FALSE(telemetry.HasSecurity());
    EXPECT_TRUE(AllZero(telemetry.GetSecurityRecord().data(), CTelemetry2::kSecurityRecordSize));
}
