#pragma once

#include "foundation/named_directories.h"

#include <string>
#include <utility>
#include <vector>

namespace kvrtest {

// Named directories a test stores in the user's settings, each put back to
// the choice stored before (none when there was none) when the object ends.
// The settings outlive the test: a test's folder left stored there would be
// made again by the next test that asks for the row, after its own test
// removed it.
class ScopedNamedDirectories {
public:
    ScopedNamedDirectories() = default;
    ScopedNamedDirectories(const ScopedNamedDirectories&) = delete;
    ScopedNamedDirectories& operator=(const ScopedNamedDirectories&) = delete;
    ~ScopedNamedDirectories()
    {
        // An empty value reads as no choice.
        for (auto it = m_before.rbegin(); it != m_before.rend(); ++it)
            SetNamedDirectory(it->first, it->second);
    }

    void Set(int row, const std::string& path)
    {
        std::string before;
        if (!ReadUserNamedDirectory(row, before))
            before.clear();
        m_before.emplace_back(row, before);
        SetNamedDirectory(row, path);
    }

private:
    std::vector<std::pair<int, std::string>> m_before;
};

} // namespace kvrtest
