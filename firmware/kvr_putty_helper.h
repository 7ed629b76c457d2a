#pragma once

#include "firmware/ssh_settings.h"

#include <memory>
#include <string>
#include <vector>

// The client's private key, written from the settings to a file only this
// user can read, for the time of one session. The file goes with the object.
// Session files live in a folder of the program's own (mode 0700) in
// $XDG_RUNTIME_DIR, named with the process that made them.
class CKvrPuttyPrivateKeyFile {
public:
    // Raises Exception when the file cannot be made or written; a partly
    // written file is deleted first.
    explicit CKvrPuttyPrivateKeyFile(const std::string& keyBytes);
    ~CKvrPuttyPrivateKeyFile();
    CKvrPuttyPrivateKeyFile(const CKvrPuttyPrivateKeyFile&) = delete;
    CKvrPuttyPrivateKeyFile& operator=(const CKvrPuttyPrivateKeyFile&) = delete;

    const std::string& GetFileName() const { return m_fileName; }

private:
    std::string m_fileName;
};

// The logger's host key as the one line of a known-hosts file of the
// session's own, so that checking stays on without asking anyone.
class CKvrPuttyHostKeyRegEntry {
public:
    // Raises Exception "The logger's SSH host key is not configured." for a
    // missing or malformed key, and the key file's messages when the file
    // cannot be made.
    explicit CKvrPuttyHostKeyRegEntry(const std::string& hostKeySetting);
    ~CKvrPuttyHostKeyRegEntry();
    CKvrPuttyHostKeyRegEntry(const CKvrPuttyHostKeyRegEntry&) = delete;
    CKvrPuttyHostKeyRegEntry& operator=(const CKvrPuttyHostKeyRegEntry&) = delete;

    const std::string& GetFileName() const { return m_fileName; }

    // "kvr-logger ssh-rsa <base64>" of a "0x<e>,0x<n>" setting; false when the
    // setting is not of that form.
    static bool BuildKnownHostsLine(const std::string& hostKeySetting, std::string& line);

private:
    std::string m_fileName;
};

// One SSH session on the logger: finds its address, prepares the key files and
// builds the argument lists of the tools. It runs nothing itself.
class CKvrPuttyHelper {
public:
    CKvrPuttyHelper();
    // The settings are taken as given instead of being read at Open.
    explicit CKvrPuttyHelper(const CKvrSshSettings& settings);
    ~CKvrPuttyHelper();
    CKvrPuttyHelper(const CKvrPuttyHelper&) = delete;
    CKvrPuttyHelper& operator=(const CKvrPuttyHelper&) = delete;

    // Raises CCommsException without a current IP connection, Exception for
    // a user name that is not a plain name, and what the key files raise; a
    // failed Open leaves what it made for Close. Session files that a run
    // killed on the way left behind go first.
    void Open();
    // Deletes both files; a second call does nothing.
    void Close();

    // The logger's address from discovery; empty when it was not found or is
    // no address.
    std::string GetDeviceIpAddress();

    // The text when it reads as an IPv4 or IPv6 address (with its scope),
    // else empty: nothing else reaches the tools' argument lists.
    static std::string UsableAddress(const std::string& text);

    // The remote command text as the logger's shell receives it.
    static std::string RemoteCommandText(const std::string& command);

    std::vector<std::string> BuildPlinkCommand(const std::string& command) const;
    std::vector<std::string> BuildPscpUploadCommand(const std::string& localPath, const std::string& remotePath) const;
    std::vector<std::string> BuildPscpDownloadCommand(const std::string& remotePath, const std::string& localPath) const;

    static std::string GetPlinkName() { return "ssh"; }
    static std::string GetPscpName() { return "scp"; }

    // Deletes what sessions of runs that have ended left (a run killed while
    // its session held a copy of the client key); the program's start calls
    // it, and so does every Open. Makes no folder.
    static void RemoveEndedSessionFiles();

    // Open must have run.
    std::string GetKeyFileName() const;
    std::string GetHostsFileName() const;
    const std::string& GetAddress() const { return m_deviceAddress; }

private:
    static void RemoveLeftSessionFiles(const std::string& folder);
    std::vector<std::string> CommonOptions() const;
    std::string RemoteSide(const std::string& path) const;

    std::unique_ptr<CKvrPuttyPrivateKeyFile> m_keyFile;
    std::unique_ptr<CKvrPuttyHostKeyRegEntry> m_hostKey;
    bool m_haveSettings = false;
    CKvrSshSettings m_settings;
    std::string m_deviceAddress;
};
