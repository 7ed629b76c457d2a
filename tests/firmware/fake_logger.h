#pragma once

#include "firmware/ssh_settings.h"

#include <QTemporaryDir>

#include <sys/types.h>

#include <string>

namespace kvrtest {

// A real SSH server on 127.0.0.1 standing in for the logger: its own host
// and client keys, a free port and a config in a temporary folder. Its forced
// command maps the logger's places (/mnt/ide0, /tmp, /etc, /proc/ide/hda) into
// a scratch folder and runs the command there with bash; copies go to the
// real scp. A fake installer "upgrade" exits with UpgradeStatus(). Ended by
// its pid.
class FakeLogger {
public:
    FakeLogger();
    ~FakeLogger();

    // False, with Error() set, when the server did not come up in time.
    bool Start();
    const std::string& Error() const { return m_error; }

    // The settings that let a session in.
    CKvrSshSettings Settings() const;
    int Port() const { return m_port; }

    // A logger place in the scratch folder, e.g. Scratch("/mnt/ide0/log").
    std::string Scratch(const std::string& loggerPath) const;
    void WriteFile(const std::string& loggerPath, const std::string& contents) const;
    std::string ReadFile(const std::string& loggerPath) const;
    bool Exists(const std::string& loggerPath) const;

    // The installer's exit status and the seconds it stays silent first.
    void SetUpgrade(int status, int silentSeconds = 0) const;

    // Seconds every command but a copy waits silently before it runs.
    void SetCommandDelay(int seconds) const;

    // "0x<e>,0x<n>" of the server's host key.
    const std::string& HostKeySetting() const { return m_hostKeySetting; }
    const std::string& ClientKey() const { return m_clientKey; }

    // Server log, for failure messages.
    std::string ServerLog() const;

private:
    std::string Path(const char* name) const;

    QTemporaryDir m_folder;
    std::string m_error;
    std::string m_hostKeySetting;
    std::string m_clientKey;
    int m_port = 0;
    pid_t m_pid = -1;
};

} // namespace kvrtest
