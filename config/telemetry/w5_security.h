#pragma once

#include "config/config_file_layer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Cryptographic helpers of the secured telemetry link, over libtomcrypt.
namespace w5enc {

using CByteVector = std::vector<std::uint8_t>;

// Registers the random source, cipher, hashes and big-number provider the
// helpers use; safe to call more than once.
void PrepareCryptoLibrary();

// Fills the buffer; false when it cannot. Where one is taken, an empty one
// is the library's own source (a test gives its own, to repeat a run).
using RandomSource = std::function<bool(std::uint8_t* buffer, std::size_t count)>;

std::array<std::uint8_t, 16> Md5OfBytes(const void* data, std::size_t length);
// n bytes from the random source; empty when it fails.
CByteVector MakeRandomBytes(std::size_t count, const RandomSource& random = {});
// PBKDF2 (PKCS #5 v2) with MD5, 128 rounds, the first 48 salt bytes, 16
// bytes out. False for a salt shorter than 48 bytes or a library failure.
bool DeriveKeyPbkdf2(const CByteVector& password, const CByteVector& salt, std::array<std::uint8_t, 16>& key);
// Encrypts input for the ECC key in the file; false when the file holds no
// usable key or the encryption fails.
bool EncryptWithKeyFile(const std::string& path, const CByteVector& input, CByteVector& output);

// An ECC key of the library, freed when it goes; empty when none was made or read.
class CEccKey {
public:
    CEccKey();
    ~CEccKey();
    CEccKey(CEccKey&& other) noexcept;
    CEccKey& operator=(CEccKey&& other) noexcept;

    bool IsEmpty() const { return m_key == nullptr; }
    // The library's key (an ecc_key); null when empty.
    void* Native() const { return m_key.get(); }
    // Takes over a key the library filled in.
    static CEccKey Adopt(void* nativeKey);

private:
    struct Free {
        void operator()(void* key) const;
    };
    std::unique_ptr<void, Free> m_key;
};

// Size of the keys the program makes: the library's 224-bit curve.
constexpr int kKeyFileKeySize = 28;
// Key files are read whole only below this size.
constexpr std::size_t kMaxKeyFileSize = 10240;

// The key in its private or public export form; false when the key is empty
// or cannot be exported in that form.
bool ExportKeyToBytes(const CEccKey& key, bool privateForm, CByteVector& bytes);
// Makes a key pair of keySize bytes and writes it beside the chosen name as
// <title>-Private<ext> and <title>-Public<ext>, readable by the user alone:
// both are written whole and synced beside their names first, then renamed.
// On success the name becomes the private file's; else it stays and false.
bool CreateKeyFilePair(std::string& fileName, int keySize, CConfigFileLayer& layer = SystemConfigFileLayer(),
                       const RandomSource& random = {});
// The key a file of 1 to 10,239 bytes holds; empty for any other file, and
// for a key whose encrypted link key would not fit the stored key material.
CEccKey ImportKeyFile(const std::string& fileName);
bool IsValidKeyFile(const std::string& fileName);

} // namespace w5enc
