#include "config/telemetry/w5_security.h"

#include "foundation/file_open.h"
#include "platform/exception.h"

#define LTM_DESC
#include <tomcrypt.h>

#include <iterator>
#include <mutex>

namespace w5enc {
namespace {

constexpr int kPbkdf2Rounds = 128;
constexpr std::size_t kSaltBytesUsed = 48;
constexpr std::size_t kEncryptedBufferSize = 1024;
constexpr std::streamoff kMaxKeyFileSize = 10240;

} // namespace

void PrepareCryptoLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ltc_mp = ltm_desc;
        register_prng(&sprng_desc);
        register_cipher(&aes_desc);
        register_hash(&md5_desc);
        register_hash(&whirlpool_desc);
    });
}

std::array<std::uint8_t, 16> Md5OfBytes(const void* data, std::size_t length)
{
    std::array<std::uint8_t, 16> digest {};
    hash_state state;
    md5_init(&state);
    md5_process(&state, static_cast<const unsigned char*>(data), static_cast<unsigned long>(length));
    md5_done(&state, digest.data());
    return digest;
}

CByteVector MakeRandomBytes(std::size_t count)
{
    CByteVector bytes(count);
    if (count != 0 && rng_get_bytes(bytes.data(), static_cast<unsigned long>(count), nullptr) != count)
        return {};
    return bytes;
}

bool DeriveKeyPbkdf2(const CByteVector& password, const CByteVector& salt, std::array<std::uint8_t, 16>& key)
{
    PrepareCryptoLibrary();
    if (salt.size() < kSaltBytesUsed)
        return false;
    const int hash = find_hash("md5");
    if (hash < 0)
        return false;
    unsigned long length = static_cast<unsigned long>(key.size());
    return pkcs_5_alg2(password.data(), static_cast<unsigned long>(password.size()), salt.data(),
                       static_cast<unsigned long>(kSaltBytesUsed), kPbkdf2Rounds, hash, key.data(), &length)
        == CRYPT_OK
        && length == key.size();
}

bool EncryptWithKeyFile(const std::string& path, const CByteVector& input, CByteVector& output)
{
    PrepareCryptoLibrary();
    std::unique_ptr<std::istream> file;
    try {
        file = OpenFileForRead(path);
    } catch (const Exception&) {
        return false;
    }
    const std::streamoff size = file->seekg(0, std::ios::end).tellg();
    if (size < 1 || size >= kMaxKeyFileSize)
        return false;
    file->seekg(0);
    CByteVector bytes(static_cast<std::size_t>(size));
    if (!file->read(reinterpret_cast<char*>(bytes.data()), size))
        return false;

    ecc_key key;
    if (ecc_import(bytes.data(), static_cast<unsigned long>(bytes.size()), &key) != CRYPT_OK)
        return false;
    CByteVector encrypted(kEncryptedBufferSize);
    unsigned long length = static_cast<unsigned long>(encrypted.size());
    const int result = ecc_encrypt_key(input.data(), static_cast<unsigned long>(input.size()), encrypted.data(),
                                       &length, nullptr, find_prng("sprng"), find_hash("whirlpool"), &key);
    ecc_free(&key);
    if (result != CRYPT_OK)
        return false;
    encrypted.resize(length);
    output = std::move(encrypted);
    return true;
}

} // namespace w5enc
