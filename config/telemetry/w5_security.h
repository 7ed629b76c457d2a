#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Cryptographic helpers of the secured telemetry link, over libtomcrypt.
namespace w5enc {

using CByteVector = std::vector<std::uint8_t>;

// Registers the random source, cipher, hashes and big-number provider the
// helpers use; safe to call more than once.
void PrepareCryptoLibrary();

std::array<std::uint8_t, 16> Md5OfBytes(const void* data, std::size_t length);
// n bytes from the library's random source; empty when it fails.
CByteVector MakeRandomBytes(std::size_t count);
// PBKDF2 (PKCS #5 v2) with MD5, 128 rounds, the first 48 salt bytes, 16
// bytes out. False for a salt shorter than 48 bytes or a library failure.
bool DeriveKeyPbkdf2(const CByteVector& password, const CByteVector& salt, std::array<std::uint8_t, 16>& key);
// Encrypts input for the ECC key in the file; false when the file holds no
// usable key or the encryption fails.
bool EncryptWithKeyFile(const std::string& path, const CByteVector& input, CByteVector& output);

} // namespace w5enc
