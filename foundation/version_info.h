#pragma once

#include <QString>

#include <string>
#include <utility>
#include <vector>

// The program's version strings: one string table under one translation,
// as the executable's version resource carries them.
struct VersionStringTable {
    QString Translation; // e.g. "0C0904E4"
    std::vector<std::pair<QString, QString>> Values;
};

// The table built into this program (from platform/version_resource.h).
VersionStringTable ProgramVersionStrings();

// The value at a sub-block path such as "\StringFileInfo\0C0904E4\FileVersion",
// as 8-bit text; "" when the path names no string of the table.
std::string FindVersionString(const VersionStringTable& table, const QString& subBlock);

// FindVersionString over the program's own table, read afresh on each call.
std::string GetFileVersionString(const QString& subBlock);
std::string GetFileVersionText();
std::string GetLegalCopyrightText();
std::string GetCompanyNameText();
std::string GetFileDescriptionText();
