#pragma once

#include "platform/registry.h"

#include <string>
#include <vector>

// The recently used configuration files: the sub-key of the application key
// and the number kept.
inline constexpr const char* ConfigHistorySubKey = "Config Files";
inline constexpr int ConfigHistoryMaximum = 10;

// The most recently used files, newest first, kept in the registry as "Count"
// and "History0", "History1" ... under a sub-key of a base key. Names are
// 8-bit texts.
class THistoryList {
public:
    // Loads the list at once.
    THistoryList(const std::string& subKey, HKEY rootKey, const std::string& baseKey, int maximum);
    virtual ~THistoryList();
    THistoryList(const THistoryList&) = delete;
    THistoryList& operator=(const THistoryList&) = delete;

    // Sets the root and opens the base key, creating it when missing.
    virtual bool OpenBaseKey(TRegistry& reg);

    // Keys that cannot be opened leave the list empty; nothing is reported.
    void Load();
    // Replaces the stored list; keys that cannot be opened leave it as it was.
    void Save();
    // Puts the name at the top, dropping any entry equal to it and the oldest
    // entries beyond the maximum.
    void Add(const std::string& fileName, bool save);
    // Drops every entry equal to the name, ignoring letter case.
    void Remove(const std::string& fileName, bool save);

    int GetCount() const { return static_cast<int>(m_names.size()); }
    const std::vector<std::string>& GetNames() const { return m_names; }

private:
    std::vector<std::string> m_names;
    std::string m_subKey;
    std::string m_baseKey;
    HKEY m_rootKey;
    int m_maximum;
};
