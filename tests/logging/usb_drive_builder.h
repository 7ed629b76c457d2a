/*
 * Builds on disk the folders and files that the log reader is tested against. Constructing a Drive
 * makes the folder tree and writes c3 from the serial number; its methods then add parts and
 * sector files, which all reach the disk through WriteBytes. The four identity bytes stored in c3
 * also go into the key of each encrypted part, so a part can be decrypted with the c3 lying beside
 * it.
 */
#pragma once

// A removable drive as the KVR logger writes it, built in a folder by the
// tests: the family folder with its three folders, the parts (three of them
// encrypted with the test keys) and sector files.
#include "logging/usb_log_files.h"

#include <tomcrypt.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace usbtest {

// The values come out the same on each call, so a test can ask for the keys again and match what a
// Drive encrypted with its default keys.
inline FileSystemLog::UsbLogKeys TestKeys()
{
    FileSystemLog::UsbLogKeys keys;
    for (std::size_t i = 0; i < keys.fixedMaterial.size(); ++i)
        keys.fixedMaterial[i] = static_cast<std::uint8_t>(0xA0 + 3 * i);
    for (std::size_t i = 0; i < keys.check.size(); ++i)
        keys.check[i] = static_cast<std::uint8_t>(0x3C ^ (7 * i));
    keys.serialOffset = 0x1000;
    return keys;
}

// Shifts make the byte order independent of the machine: 0x1002 becomes 00 00 10 02. p needs room
// for 4 bytes.
inline void PutBig32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// The 4 bytes of c3 for the serial number.
inline std::array<std::uint8_t, 4> IdentityBytes(std::uint32_t serial, const FileSystemLog::UsbLogKeys& keys)
{
    std::array<std::uint8_t, 4> bytes;
    // For serial 12345 and the test offset 0x1000 this is 24690 + 4096 = 28786, or 0x7072, stored
    // as 00 00 70 72.
    PutBig32(bytes.data(), serial * 2 + keys.serialOffset);
    return bytes;
}

// The encrypted form of the payload under the key of c3. declaredLength
// overrides the payload length written in the plaintext.
inline std::vector<std::uint8_t> Encrypt(const std::vector<std::uint8_t>& payload,
                                         const std::array<std::uint8_t, 4>& identity,
                                         const FileSystemLog::UsbLogKeys& keys, long declaredLength = -1)
{
    std::vector<std::uint8_t> plain(FileSystemLog::kPlainHeadBytes + payload.size(), 0);
    // Any negative declaredLength means the real payload size; 0 is taken as a declared length of
    // 0.
    PutBig32(plain.data(), declaredLength < 0 ? static_cast<std::uint32_t>(payload.size())
                                              : static_cast<std::uint32_t>(declaredLength));
    std::memcpy(plain.data() + 16, keys.check.data(), 16);
    std::copy(payload.begin(), payload.end(), plain.begin() + FileSystemLog::kPlainHeadBytes);
    // CBC needs whole 16-byte blocks. The filler is not counted in the declared length, so a
    // reader can tell it from payload.
    while (plain.size() % 16 != 0)
        plain.push_back(0xEE);
    // The AES key is the MD5 digest of 12 fixed bytes followed by the 4 identity bytes, so it
    // differs from logger to logger.
    std::uint8_t material[16];
    std::memcpy(material, keys.fixedMaterial.data(), 12);
    std::memcpy(material + 12, identity.data(), 4);
    unsigned char key[16];
    hash_state md;
    md5_init(&md);
    md5_process(&md, material, 16);
    md5_done(&md, key);
    register_cipher(&aes_desc);
    std::vector<std::uint8_t> file(FileSystemLog::kEncryptedHeadBytes + plain.size(), 0x11);
    // These 16 bytes, 0x51 to 0x60, are the CBC starting vector and stay readable at the front of
    // the file; the rest of the head keeps 0x11.
    for (int i = 0; i < 16; ++i)
        file[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x51 + i);
    symmetric_CBC cbc;
    cbc_start(find_cipher("aes"), file.data(), key, 16, 0, &cbc);
    cbc_encrypt(plain.data(), file.data() + FileSystemLog::kEncryptedHeadBytes, static_cast<unsigned long>(plain.size()),
                &cbc);
    cbc_done(&cbc);
    return file;
}

// Creates missing parent folders, so a nested sector path works, and replaces an existing file
// whole. Empty bytes leave a file of length 0.
inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A sector file: the header with its sequence number, then frameBytes of
// frames, all written high byte first.
inline std::vector<std::uint8_t> SectorFile(std::uint32_t sequence, std::size_t frameBytes, std::uint8_t fill = 0)
{
    std::vector<std::uint8_t> bytes(FileSystemLog::kSectorHeaderBytes + frameBytes, 0);
    // The sequence number sits in header bytes 8 to 11; the other header bytes stay 0.
    PutBig32(bytes.data() + 8, sequence);
    for (std::size_t i = 0; i < frameBytes; ++i)
        bytes[FileSystemLog::kSectorHeaderBytes + i] = static_cast<std::uint8_t>(fill + i);
    return bytes;
}

// Keeps the identity and keys together, so that c3 and the encrypted parts agree. The files are
// left behind when the object goes; the caller's folder has to be cleaned up separately.
class Drive {
public:
    Drive(const std::filesystem::path& mount, std::uint32_t serial,
          const FileSystemLog::UsbLogKeys& keys = TestKeys())
        : m_mount(mount), m_keys(keys), m_identity(IdentityBytes(serial, keys))
    {
        for (const char* folder : {"config", "log", "syslog"})
            std::filesystem::create_directories(Family() / folder);
        // c3 is stored unencrypted because its bytes are needed to form the key for the other
        // parts.
        Plain("c3", std::vector<std::uint8_t>(m_identity.begin(), m_identity.end()));
    }

    std::filesystem::path Mount() const { return m_mount; }
    std::filesystem::path Family() const { return m_mount / "kvr"; }
    const std::array<std::uint8_t, 4>& Identity() const { return m_identity; }

    void Plain(const std::string& part, const std::vector<std::uint8_t>& bytes) const
    {
        WriteBytes(Family() / "config" / part, bytes);
    }
    void Encrypted(const std::string& part, const std::vector<std::uint8_t>& payload, long declared = -1) const
    {
        WriteBytes(Family() / "config" / part, Encrypt(payload, m_identity, m_keys, declared));
    }
    void Sector(const std::string& relative, const std::vector<std::uint8_t>& bytes) const
    {
        WriteBytes(Family() / "log" / relative, bytes);
    }
    void Remove(const std::string& part) const { std::filesystem::remove(Family() / "config" / part); }

private:
    std::filesystem::path m_mount;
    FileSystemLog::UsbLogKeys m_keys;
    std::array<std::uint8_t, 4> m_identity;
};

} // namespace usbtest
