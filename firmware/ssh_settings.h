#pragma once

#include <string>

// How the logger's maintenance sessions log in, kept in the application's
// settings key: the client's private key (REG_BINARY "SSH Client Key", an
// unencrypted OpenSSH key file's bytes), the logger's RSA host key (REG_SZ
// "SSH Host Key", "0x<exponent>,0x<modulus>" in hexadecimal), the user
// (REG_SZ "SSH User") and the port (REG_DWORD "SSH Port").
struct CKvrSshSettings {
    std::string ClientKey;
    std::string HostKey;
    std::string User = "root";
    int Port = 22;
};

// Missing values keep their defaults; the key texts are empty then.
CKvrSshSettings ReadKvrSshSettings();
void WriteKvrSshSettings(const CKvrSshSettings& settings);

// Whether the user name is one ssh takes as a name and nothing else: letters,
// digits, '_', '.' and '-', not starting with '-'.
bool IsUsableSshUser(const std::string& user);
