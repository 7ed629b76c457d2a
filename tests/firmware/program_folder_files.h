#pragma once

// Firmware files under their own names in the program's folder, where the
// loaders look for them. Test processes of this folder run side by side, so
// a lock file keeps one of them at a time between writing and removing them.
#include "foundation/file_utils.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace firmwaretest {

class ProgramFolderFiles {
public:
    ProgramFolderFiles()
    {
        const std::string lock = AppendPathName(GetApplicationDirectory(), "firmware-files.lock");
        m_lock = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_GE(m_lock, 0) << lock;
        if (m_lock >= 0)
            ::flock(m_lock, LOCK_EX);
    }
    ~ProgramFolderFiles()
    {
        for (const std::string& path : m_written)
            std::remove(path.c_str());
        if (m_lock >= 0)
            ::close(m_lock);
    }
    ProgramFolderFiles(const ProgramFolderFiles&) = delete;
    ProgramFolderFiles& operator=(const ProgramFolderFiles&) = delete;

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = AppendPathName(GetApplicationDirectory(), name);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        EXPECT_TRUE(out.good()) << path;
        m_written.push_back(path);
        return path;
    }

private:
    int m_lock = -1;
    std::vector<std::string> m_written;
};

} // namespace firmwaretest
