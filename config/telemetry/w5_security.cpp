/*
 * Wraps libtomcrypt for the telemetry link: hashing, random bytes, key derivation, and making,
 * reading and using ECC key files. The library works through global tables, so
 * PrepareCryptoLibrary has to run before anything that looks up a hash or random source or handles
 * a key; the functions here that need it call it themselves or reach it through ImportKeyFile. A
 * caller's random source travels to the library's callback in a thread-local pointer, set for the
 * length of one call. Key creation exports both forms, writes them to temporary files and then
 * renames them, while encryption starts from an imported key file.
 */
#include "config/telemetry/w5_security.h"

#include "config/config_file_save.h"
#include "foundation/file_open.h"
#include "foundation/file_utils.h"
#include "platform/exception.h"
#include "platform/paths.h"

#define LTM_DESC
#include <tomcrypt.h>

#include <mutex>

namespace w5enc {
namespace {

constexpr int kPbkdf2Rounds = 128;
constexpr std::size_t kSaltBytesUsed = 48;
constexpr std::size_t kEncryptedBufferSize = 1024;
constexpr std::size_t kExportBufferSize = 1024;
// The stored key material holds the encrypted link key as at most 256 hex
// digits; a curve above 224 bits can make it longer.
constexpr int kLargestKeySize = 28;
constexpr int kKeyFileMode = 0600;

// The source a call was given, for the library's callbacks on this thread
// while the call runs; null for the library's own.
thread_local const RandomSource* t_source = nullptr;

// Gives the calling thread's library callbacks a call's source while it lives.
class CSourceScope {
public:
    // Saves the earlier pointer before replacing it, so scopes can nest. Only the address is kept,
    // so the source has to outlive the scope.
    explicit CSourceScope(const RandomSource& random) : m_previous(t_source) { t_source = random ? &random : nullptr; }
    ~CSourceScope() { t_source = m_previous; }
    CSourceScope(const CSourceScope&) = delete;
    CSourceScope& operator=(const CSourceScope&) = delete;

private:
    const RandomSource* m_previous;
};

// The library's random source, or the call's in its place. The ECC
// operations reach it through this descriptor, so one source serves all.
unsigned long ReadRandom(unsigned char* out, unsigned long length, prng_state* state)
{
    // All or nothing: a failed source reports 0 bytes, which the library takes as a read error
    // since it compares the count with what it asked for.
    if (t_source != nullptr)
        return (*t_source)(out, length) ? length : 0;
    return sprng_desc.read(out, length, state);
}

int RandomSourceIndex()
{
    // Copying the system generator's descriptor keeps its other callbacks; just the name and the
    // read function differ. The static locals make the registration happen once, even with several
    // threads.
    static const ltc_prng_descriptor descriptor = [] {
        ltc_prng_descriptor copy = sprng_desc;
        copy.name = "w5rng";
        copy.read = ReadRandom;
        return copy;
    }();
    static const int index = register_prng(&descriptor);
    return index;
}

// The key bytes in a new file beside the name, readable and writable by its
// owner alone and synced; empty when any step fails, with nothing left.
std::string WriteKeyTempFile(const std::string& fileName, const CByteVector& bytes, CConfigFileLayer& layer)
{
    const std::string start = ConfigSaveTempName(fileName);
    RemoveStaleTempFiles(start, layer);
    std::string temp;
    std::unique_ptr<IConfigWriteFile> file = CreateUniqueTempFile(start, kKeyFileMode, layer, temp);
    if (!file)
        return {};
    // The steps stop at the first failure. The sync has to come before the later rename, or a
    // power loss could leave the final name on incomplete contents.
    const bool whole = file->Write(bytes.data(), bytes.size()) && file->Sync() && file->Close();
    // Lets go of the file object before a failed file is removed by name.
    file.reset();
    if (!whole) {
        layer.Remove(temp);
        return {};
    }
    return temp;
}

// The chosen name with a suffix before its extension, in the chosen folder.
std::string KeyFileName(const std::string& chosen, const std::string& suffix)
{
    // For link.key and the suffix -Private the title is link and the rest .key, giving
    // link-Private.key in the same folder.
    const std::string folder = IncludeTrailingBackslash(chosen.substr(0, FileNamePosition(chosen)));
    const std::string title = ExtractFileTitle(chosen);
    const std::string extension = chosen.substr(FileNamePosition(chosen) + title.size());
    return folder + title + suffix + extension;
}

} // namespace

void PrepareCryptoLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The library does its ECC arithmetic through this pointer, so it must be set before any
        // key is made, read or used. Concurrent first callers wait until the whole registration is
        // done.
        ltc_mp = ltm_desc;
        register_prng(&sprng_desc);
        register_cipher(&aes_desc);
        register_hash(&md5_desc);
        register_hash(&whirlpool_desc);
        RandomSourceIndex();
    });
}

// Calls the MD5 functions directly rather than through the hash table, so it works without
// PrepareCryptoLibrary.
std::array<std::uint8_t, 16> Md5OfBytes(const void* data, std::size_t length)
{
    std::array<std::uint8_t, 16> digest {};
    hash_state state;
    md5_init(&state);
    md5_process(&state, static_cast<const unsigned char*>(data), static_cast<unsigned long>(length));
    md5_done(&state, digest.data());
    return digest;
}

CByteVector MakeRandomBytes(std::size_t count, const RandomSource& random)
{
    CByteVector bytes(count);
    // A request for no bytes succeeds without touching the source, so an empty result means
    // failure only when count was above zero.
    if (count == 0)
        return bytes;
    const bool filled = random ? random(bytes.data(), count)
                               : rng_get_bytes(bytes.data(), static_cast<unsigned long>(count), nullptr) == count;
    return filled ? bytes : CByteVector {};
}

bool DeriveKeyPbkdf2(const CByteVector& password, const CByteVector& salt, std::array<std::uint8_t, 16>& key)
{
    PrepareCryptoLibrary();
    if (salt.size() < kSaltBytesUsed)
        return false;
    const int hash = find_hash("md5");
    if (hash < 0)
        return false;
    // Passed in as the room available and changed by the library to the bytes written, hence the
    // comparison afterwards.
    unsigned long length = static_cast<unsigned long>(key.size());
    return pkcs_5_alg2(password.data(), static_cast<unsigned long>(password.size()), salt.data(),
                       static_cast<unsigned long>(kSaltBytesUsed), kPbkdf2Rounds, hash, key.data(), &length)
        == CRYPT_OK
        && length == key.size();
}

// Output is replaced only on success. The library masks the input with a Whirlpool hash of the
// shared secret, so input longer than that 64-byte digest is refused. It also makes a temporary
// key for each call, so the same input encrypts differently every time.
bool EncryptWithKeyFile(const std::string& path, const CByteVector& input, CByteVector& output)
{
    const CEccKey key = ImportKeyFile(path);
    if (key.IsEmpty())
        return false;
    CByteVector encrypted(kEncryptedBufferSize);
    unsigned long length = static_cast<unsigned long>(encrypted.size());
    if (ecc_encrypt_key(input.data(), static_cast<unsigned long>(input.size()), encrypted.data(), &length, nullptr,
                        RandomSourceIndex(), find_hash("whirlpool"), static_cast<ecc_key*>(key.Native()))
        != CRYPT_OK)
        return false;
    encrypted.resize(length);
    output = std::move(encrypted);
    return true;
}

// ---- keys and key files --------------------------------------------------

CEccKey::CEccKey() = default;
CEccKey::~CEccKey() = default;
// Moving leaves the other key empty, so each native key is freed exactly once.
CEccKey::CEccKey(CEccKey&& other) noexcept = default;
CEccKey& CEccKey::operator=(CEccKey&& other) noexcept = default;

void CEccKey::Free::operator()(void* key) const
{
    // Releases the big numbers inside the key, which the delete after it would not do.
    ecc_free(static_cast<ecc_key*>(key));
    delete static_cast<ecc_key*>(key);
}

// The pointer must come from new ecc_key and have been filled successfully, because the deleter
// frees its big numbers. Callers therefore hold it in a plain unique_ptr and release it only after
// the library reports success.
CEccKey CEccKey::Adopt(void* nativeKey)
{
    CEccKey key;
    key.m_key.reset(nativeKey);
    return key;
}

// Asking for the private form of a key that holds only the public part fails. The bytes are left
// alone on failure.
bool ExportKeyToBytes(const CEccKey& key, bool privateForm, CByteVector& bytes)
{
    if (key.IsEmpty())
        return false;
    CByteVector exported(kExportBufferSize);
    unsigned long length = static_cast<unsigned long>(exported.size());
    if (ecc_export(exported.data(), &length, privateForm ? PK_PRIVATE : PK_PUBLIC,
                   static_cast<ecc_key*>(key.Native()))
        != CRYPT_OK)
        return false;
    exported.resize(length);
    bytes = std::move(exported);
    return true;
}

bool CreateKeyFilePair(std::string& fileName, int keySize, CConfigFileLayer& layer, const RandomSource& random)
{
    PrepareCryptoLibrary();
    const CSourceScope source(random);
    // Declared outside the try block so that the handler can still remove whatever was written
    // when an exception arrives.
    std::string privateTemp;
    std::string publicTemp;
    try {
        auto native = std::make_unique<ecc_key>();
        if (ecc_make_key(nullptr, RandomSourceIndex(), keySize, native.get()) != CRYPT_OK)
            return false;
        const CEccKey key = CEccKey::Adopt(native.release());
        const std::string privateName = KeyFileName(fileName, "-Private");
        const std::string publicName = KeyFileName(fileName, "-Public");
        CByteVector privateBytes;
        CByteVector publicBytes;
        if (!ExportKeyToBytes(key, true, privateBytes) || !ExportKeyToBytes(key, false, publicBytes))
            return false;
        // Both whole on the disk before either takes its name: a failure or
        // a kill on the way leaves the files there were, never half a key
        // or a new private key beside an old public one half written.
        privateTemp = WriteKeyTempFile(privateName, privateBytes, layer);
        // The public name stays empty when either file failed, so the next test needs to look at
        // this one alone.
        publicTemp = privateTemp.empty() ? std::string() : WriteKeyTempFile(publicName, publicBytes, layer);
        if (publicTemp.empty() || !layer.Rename(privateTemp, privateName)) {
            if (!privateTemp.empty())
                layer.Remove(privateTemp);
            if (!publicTemp.empty())
                layer.Remove(publicTemp);
            return false;
        }
        // The temporary file now has its final name, so later cleanup must not look for it.
        privateTemp.clear();
        const bool renamed = layer.Rename(publicTemp, publicName);
        if (!renamed)
            layer.Remove(publicTemp);
        // Makes the renames themselves durable. It runs even when the second rename failed, since
        // the first has already changed the folder.
        layer.SyncFolder(privateName.substr(0, FileNamePosition(privateName)));
        if (!renamed)
            return false;
        fileName = privateName;
        return true;
    } catch (const std::exception&) {
        if (!privateTemp.empty())
            layer.Remove(privateTemp);
        if (!publicTemp.empty())
            layer.Remove(publicTemp);
        return false;
    }
}

CEccKey ImportKeyFile(const std::string& fileName)
{
    PrepareCryptoLibrary();
    try {
        const std::unique_ptr<std::istream> file = OpenFileForRead(fileName);
        const std::streamoff size = file->seekg(0, std::ios::end).tellg();
        // A failed position query gives -1 and is turned away here together with empty files.
        if (size < 1 || size >= static_cast<std::streamoff>(kMaxKeyFileSize))
            return {};
        file->seekg(0);
        CByteVector bytes(static_cast<std::size_t>(size));
        if (!file->read(reinterpret_cast<char*>(bytes.data()), size))
            return {};
        auto native = std::make_unique<ecc_key>();
        if (ecc_import(bytes.data(), static_cast<unsigned long>(bytes.size()), native.get()) != CRYPT_OK)
            return {};
        CEccKey key = CEccKey::Adopt(native.release());
        // The size is in bytes: a 224-bit key has 28 and passes, a 256-bit key has 32 and is
        // refused. The key is already adopted, so returning early frees it.
        if (ecc_get_size(static_cast<ecc_key*>(key.Native())) > kLargestKeySize)
            return {};
        return key;
    } catch (const std::exception&) {
        return {};
    }
}

bool IsValidKeyFile(const std::string& fileName)
{
    return !ImportKeyFile(fileName).IsEmpty();
}

} // namespace w5enc
