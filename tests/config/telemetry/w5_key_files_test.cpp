/*
 * Checks how key files are created, protected, validated and turned into telemetry credentials,
 * with real files in temporary folders. CreateKeyFilePair takes one chosen name, writes a private
 * and a public file beside it and changes the name to that of the private file, which later steps
 * then import. Faults are injected through the file layer and repeatable bytes through the random
 * source, so failures and key contents can be tested on demand. The last test decrypts the
 * published key material to prove that it matches the key and nonce in the model.
 */
#include "test_telemetry.h"

#include "config/telemetry/w5_security.h"
#include "foundation/named_directories.h"
#include "tests/config/failing_config_layer.h"

#define LTM_DESC
#include <tomcrypt.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

using telemetrytest::CTestTelemetry;

namespace {

std::string PathIn(const QTemporaryDir& folder, const char* name)
{
    return QDir(folder.path()).filePath(QString::fromLatin1(name)).toStdString();
}

// A file that cannot be opened gives an empty vector and no error, which one test uses to show
// that a name was never written.
w5enc::CByteVector ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return w5enc::CByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const w5enc::CByteVector& bytes)
{
    // The stream is a temporary and closes at the end of this statement, so the bytes can be read
    // back by the next one.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

unsigned Mode(const std::string& path)
{
    struct stat info {};
    // If the file cannot be examined the result is ~0u, which equals no permission value and so
    // fails any comparison.
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777u) : ~0u;
}

bool AllZero(const std::uint8_t* bytes, std::size_t count)
{
    return std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

// A counter in place of the system's random source, for the calls given it.
class CRepeatableRandom {
public:
    // The returned function refers to this object, which must therefore outlive it. The counter
    // runs on from call to call, so repeating a sequence takes a new object.
    w5enc::RandomSource Source()
    {
        return [this](std::uint8_t* buffer, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i)
                buffer[i] = static_cast<std::uint8_t>(m_next++ * 73 + 11);
            return true;
        };
    }

private:
    unsigned m_next = 0;
};

// An exported key of a curve of keySize bytes.
w5enc::CByteVector ExportedKey(int keySize, int type)
{
    // Must come first, since the random generator is looked up by name below and has to be
    // registered by then.
    w5enc::PrepareCryptoLibrary();
    ecc_key key;
    EXPECT_EQ(ecc_make_key(nullptr, find_prng("sprng"), keySize, &key), CRYPT_OK);
    w5enc::CByteVector bytes(1024);
    // Goes in as the room in the buffer and comes back as the number of bytes written, to which
    // the vector is then cut.
    unsigned long length = static_cast<unsigned long>(bytes.size());
    EXPECT_EQ(ecc_export(bytes.data(), &length, type, &key), CRYPT_OK);
    ecc_free(&key);
    bytes.resize(length);
    return bytes;
}

} // namespace

TEST(W5KeyFiles, CreatesAPrivateAndAPublicFileForTheUserAlone)
{
    QTemporaryDir folder;
    std::string name = PathIn(folder, "car.w5key");
    ASSERT_TRUE(w5enc::CreateKeyFilePair(name, w5enc::kKeyFileKeySize));
    const std::string privateName = PathIn(folder, "car-Private.w5key");
    const std::string publicName = PathIn(folder, "car-Public.w5key");
    // The argument is also an output: the caller's car.w5key has become car-Private.w5key.
    EXPECT_EQ(name, privateName);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(PathIn(folder, "car.w5key"))));
    EXPECT_TRUE(w5enc::IsValidKeyFile(privateName));
    EXPECT_TRUE(w5enc::IsValidKeyFile(publicName));
    EXPECT_EQ(Mode(privateName), 0600u);
    EXPECT_EQ(Mode(publicName), 0600u);

    // The private file holds the private half, the public file the public one.
    const w5enc::CEccKey privateKey = w5enc::ImportKeyFile(privateName);
    const w5enc::CEccKey publicKey = w5enc::ImportKeyFile(publicName);
    ASSERT_FALSE(privateKey.IsEmpty());
    ASSERT_FALSE(publicKey.IsEmpty());
    EXPECT_EQ(static_cast<ecc_key*>(privateKey.Native())->type, PK_PRIVATE);
    EXPECT_EQ(static_cast<ecc_key*>(publicKey.Native())->type, PK_PUBLIC);
    // The size is in bytes: 28 x 8 = 224 bits, the largest curve accepted in these tests.
    EXPECT_EQ(ecc_get_size(static_cast<ecc_key*>(privateKey.Native())), 28);
    w5enc::CByteVector exported;
    // With false the public half is exported, even from a private key. Its equality with the
    // public file proves that the two files belong together.
    ASSERT_TRUE(w5enc::ExportKeyToBytes(privateKey, false, exported));
    EXPECT_EQ(exported, ReadAll(publicName));
    EXPECT_FALSE(w5enc::ExportKeyToBytes(w5enc::CEccKey(), true, exported));

    // A file in the way is replaced and made the user's alone.
    WriteAll(publicName, {1, 2, 3});
    // Opens the file to other users on purpose. Merely overwriting its contents would keep mode
    // 0644, so the check for 0600 shows that the mode is set again.
    ASSERT_EQ(::chmod(publicName.c_str(), 0644), 0);
    std::string again = PathIn(folder, "car.w5key");
    ASSERT_TRUE(w5enc::CreateKeyFilePair(again, w5enc::kKeyFileKeySize));
    EXPECT_TRUE(w5enc::IsValidKeyFile(publicName));
    EXPECT_EQ(Mode(publicName), 0600u);

    // Nowhere to write: false, and the chosen name stays.
    std::string nowhere = PathIn(folder, "missing/car.w5key");
    // A missing folder is not created, and the name is changed only when the pair was made.
    EXPECT_FALSE(w5enc::CreateKeyFilePair(nowhere, w5enc::kKeyFileKeySize));
    EXPECT_EQ(nowhere, PathIn(folder, "missing/car.w5key"));
}

// A key pair made again over an old one fails or dies at each file operation
// in turn: each name then holds a whole key, old or new, never half of one,
// and a failure leaves no temporary file.
TEST(W5KeyFiles, AFailureOrAKillAnywhereLeavesEachKeyFileWhole)
{
    using configtest::CFailingLayer;
    QTemporaryDir folder;
    std::string first = PathIn(folder, "car.w5key");
    ASSERT_TRUE(w5enc::CreateKeyFilePair(first, w5enc::kKeyFileKeySize));
    const std::string privateName = PathIn(folder, "car-Private.w5key");
    const std::string publicName = PathIn(folder, "car-Public.w5key");
    const w5enc::CByteVector oldPrivate = ReadAll(privateName);
    const w5enc::CByteVector oldPublic = ReadAll(publicName);
    // Derives the public half from the private file and compares it with the public file. Two
    // valid files from different runs would fail here.
    const auto pairMatches = [&] {
        w5enc::CByteVector derived;
        return w5enc::ExportKeyToBytes(w5enc::ImportKeyFile(privateName), false, derived)
            && derived == ReadAll(publicName);
    };

    for (const CFailingLayer::Fault fault : {CFailingLayer::Fault::Fail, CFailingLayer::Fault::Die}) {
        bool finished = false;
        int failures = 0;
        // Moves the fault one file operation further on each pass until a run completes without
        // meeting it. The limit of 50 only stops the loop if that never happens.
        for (int n = 1; n < 50 && !finished; ++n) {
            SCOPED_TRACE("operation " + std::to_string(n) + (fault == CFailingLayer::Fault::Die ? " dies" : " fails"));
            bool made = false;
            if (fault == CFailingLayer::Fault::Fail) {
                CFailingLayer layer(n);
                std::string name = PathIn(folder, "car.w5key");
                made = w5enc::CreateKeyFilePair(name, w5enc::kKeyFileKeySize, layer);
                finished = !layer.Triggered();
                failures += made ? 0 : 1;
                // Two files means just the private and the public one. This is checked only for
                // failures, as a process that dies has no chance to tidy up.
                EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2) << "a temporary file was left";
            } else {
                // A dying layer ends its process, so the attempt runs in a child and the test
                // itself carries on.
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    CFailingLayer layer(n, fault);
                    std::string name = PathIn(folder, "car.w5key");
                    // _exit skips destructors and exit handlers. A normal return would let the
                    // child's copy of the QTemporaryDir delete the folder the parent is still
                    // using.
                    _exit(w5enc::CreateKeyFilePair(name, w5enc::kKeyFileKeySize, layer) ? 0 : 1);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFEXITED(status));
                // Status 0 is reported only when the whole pair was made, which means the fault
                // lay beyond the last operation.
                finished = WEXITSTATUS(status) == 0;
                made = finished;
            }
            for (const std::string& file : {privateName, publicName}) {
                EXPECT_TRUE(w5enc::IsValidKeyFile(file)) << file << " is not a whole key";
                EXPECT_EQ(Mode(file), 0600u) << file;
            }
            if (made) {
                EXPECT_TRUE(pairMatches());
            } else if (ReadAll(privateName) == oldPrivate) {
                // The private file has to be replaced first. An interruption may then leave a new
                // private key beside the old public one, but not the reverse.
                EXPECT_EQ(ReadAll(publicName), oldPublic) << "a new public key beside the old private one";
            }
        }
        EXPECT_TRUE(finished);
        if (fault == CFailingLayer::Fault::Fail) {
            EXPECT_GE(failures, 5) << "create, write, sync, close and rename can each fail";
        }
    }
}

TEST(W5KeyFiles, TheCredentialsFolderIsTheUsersAlone)
{
    const std::string credentials = GetNamedDirectory(CredentialsDir, true);
    ASSERT_FALSE(credentials.empty());
    // The text compared is 12 characters long including the slash, and the check above makes sure
    // that there is a string to cut.
    EXPECT_EQ(credentials.substr(credentials.size() - 12), "/Credentials");
    EXPECT_EQ(Mode(credentials), 0700u);
}

TEST(W5KeyFiles, AnInjectedRandomSourceRepeatsTheKeys)
{
    QTemporaryDir first;
    QTemporaryDir second;
    std::string a = PathIn(first, "car.w5key");
    std::string b = PathIn(second, "car.w5key");
    // Kept because the call below changes a to the name of the private file.
    const std::string chosen = a;
    {
        CRepeatableRandom random;
        ASSERT_TRUE(w5enc::CreateKeyFilePair(a, w5enc::kKeyFileKeySize, SystemConfigFileLayer(), random.Source()));
    }
    {
        // A new counter starting at 0, since going on with the first one would give other bytes
        // and other keys.
        CRepeatableRandom random;
        ASSERT_TRUE(w5enc::CreateKeyFilePair(b, w5enc::kKeyFileKeySize, SystemConfigFileLayer(), random.Source()));
    }
    EXPECT_EQ(ReadAll(a), ReadAll(b));
    EXPECT_EQ(ReadAll(chosen).size(), 0u); // the chosen name itself is never written
    w5enc::CByteVector salt;
    {
        CRepeatableRandom random;
        salt = w5enc::MakeRandomBytes(3, random.Source());
    }
    // The bytes follow from n x 73 + 11: 11 for n = 0, 84 for n = 1 and 157 for n = 2.
    EXPECT_EQ(salt, (w5enc::CByteVector {11, 84, 157}));
    // Without one, the system's source.
    std::string c = PathIn(first, "other.w5key");
    ASSERT_TRUE(w5enc::CreateKeyFilePair(c, w5enc::kKeyFileKeySize));
    EXPECT_NE(ReadAll(c), ReadAll(a));
}

// The size limit is exclusive: 10,240 bytes are refused and 10,239 still accepted. Below it the
// import decides, which refuses a key lacking its last byte but tolerates zeros behind a whole
// one.
TEST(W5KeyFiles, RefusesFilesOfNoKeyOrOfTheWrongSize)
{
    QTemporaryDir folder;
    const w5enc::CByteVector key = ExportedKey(28, PK_PRIVATE);
    const std::string path = PathIn(folder, "key-Private.w5key");
    WriteAll(path, key);
    ASSERT_TRUE(w5enc::IsValidKeyFile(path));

    w5enc::CByteVector cut(key.begin(), key.end() - 1);
    w5enc::CByteVector padded = key;
    padded.resize(w5enc::kMaxKeyFileSize - 1);
    w5enc::CByteVector tooBig = key;
    tooBig.resize(w5enc::kMaxKeyFileSize);
    const struct {
        const char* what;
        w5enc::CByteVector bytes;
    } refused[] = {
        {"empty", {}},
        {"10,240 bytes", tooBig},
        {"cut short", cut},
        {"one byte", {0x30}},
        {"text", {'k', 'e', 'y'}},
    };
    for (const auto& c : refused) {
        WriteAll(path, c.bytes);
        EXPECT_FALSE(w5enc::IsValidKeyFile(path)) << c.what;
        EXPECT_TRUE(w5enc::ImportKeyFile(path).IsEmpty()) << c.what;
    }
    // 10,239 bytes are still read and handed to the import.
    WriteAll(path, padded);
    EXPECT_TRUE(w5enc::IsValidKeyFile(path));
    EXPECT_FALSE(w5enc::IsValidKeyFile(PathIn(folder, "none.w5key")));
    // A path that exists but names a folder is refused like a missing file.
    EXPECT_FALSE(w5enc::IsValidKeyFile(folder.path().toStdString()));
}

TEST(W5KeyFiles, AcceptsCurvesUpTo224BitsOnly)
{
    QTemporaryDir folder;
    const std::string path = PathIn(folder, "key-Public.w5key");
    const struct {
        int size;
        // Sizes are in bytes, so 28 is the last accepted at 224 bits, and 32 with 256 bits is
        // refused.
        bool valid;
    } cases[] = {{20, true}, {24, true}, {28, true}, {32, false}, {48, false}};
    for (const auto& c : cases) {
        WriteAll(path, ExportedKey(c.size, PK_PUBLIC));
        EXPECT_EQ(w5enc::IsValidKeyFile(path), c.valid) << c.size * 8 << " bits";
    }
}

TEST(W5KeyFiles, KeyCredentialsFromACreatedFile)
{
    QTemporaryDir folder;
    std::string name = PathIn(folder, "car.w5key");
    ASSERT_TRUE(w5enc::CreateKeyFilePair(name, w5enc::kKeyFileKeySize));

    CTestTelemetry telemetry;
    telemetry.SetSecurityName("Car");
    // By now name is the private file, which the decryption below needs, as a public key could not
    // open the material.
    telemetry.SetKeyFilePath(name);
    ASSERT_TRUE(telemetry.BuildSecurityKeys());
    const std::string material = telemetry.GetKeyMaterialText();
    EXPECT_FALSE(material.empty());
    EXPECT_EQ(material.size() % 2, 0u);
    // Strictly less than the field size leaves room for a closing zero.
    EXPECT_LT(material.size(), CTelemetry2::kKeyMaterialTextSize);
    EXPECT_EQ(material.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_FALSE(AllZero(telemetry.GetSecurityKey(), CTelemetry2::kKeySize));
    EXPECT_FALSE(AllZero(telemetry.GetSecurityNonce(), CTelemetry2::kNonceSize));

    // The private key opens what was encrypted for it.
    const w5enc::CEccKey key = w5enc::ImportKeyFile(name);
    w5enc::CByteVector encrypted;
    // Two hex digits make one byte, so the text "0a1f" becomes the bytes 10 and 31.
    for (std::size_t i = 0; i + 1 < material.size(); i += 2)
        encrypted.push_back(static_cast<std::uint8_t>(std::stoi(material.substr(i, 2), nullptr, 16)));
    w5enc::CByteVector plain(64);
    unsigned long length = static_cast<unsigned long>(plain.size());
    ASSERT_EQ(ecc_decrypt_key(encrypted.data(), static_cast<unsigned long>(encrypted.size()), plain.data(), &length,
                              static_cast<ecc_key*>(key.Native())),
              CRYPT_OK);
    // The decrypted 32 bytes hold the 16-byte key first and the 8-byte nonce behind it. The
    // remaining 8 are not compared.
    ASSERT_EQ(length, 32u);
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 16, telemetry.GetSecurityKey()));
    EXPECT_TRUE(std::equal(plain.begin() + 16, plain.begin() + 24, telemetry.GetSecurityNonce()));

    // The file gone: false, and all three fields zero.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(name)));
    // The model still holds the credentials of the first call. A failed build must wipe them, or
    // old keys would stay in use without their file.
    EXPECT_FALSE(telemetry.BuildSecurityKeys());
    EXPECT_TRUE(telemetry.GetKeyMaterialText().empty());
    EXPECT_TRUE(AllZero(telemetry.GetSecurityRecord().data() + CTelemetry2::kKeyMaterialTextOffset,
                        CTelemetry2::kKeyMaterialTextSize));
    EXPECT_TRUE(AllZero(telemetry.GetSecurityKey(), CTelemetry2::kKeySize));
    EXPECT_TRUE(AllZero(telemetry.GetSecurityNonce(), CTelemetry2::kNonceSize));
}
