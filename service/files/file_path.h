#pragma once

#include "service/files/file_attributes.h"

#include <cstdint>
#include <string>

namespace qrn {

// Paths longer than this are refused: the operation gives its failure result.
inline constexpr std::size_t kMaxPathLength = 4095;

// A path text with "/" separators. Whenever the text is set, an absolute path
// is made canonical ("." and ".." resolved) and a relative one kept exactly.
// A plain value: reports failure by its results, never by exceptions.
class CFilePath {
public:
    CFilePath() = default;
    explicit CFilePath(const std::wstring& text);
    CFilePath(const std::wstring& folder, const std::wstring& name);
    CFilePath(const CFilePath& folder, const std::wstring& name);

    const std::wstring& Text() const { return m_text; }
    bool IsEmpty() const { return m_text.empty(); }

    void Assign(const std::wstring& text);
    void Clear();
    // The part alone when it is absolute; unchanged when the result is too long.
    void Combine(const std::wstring& part);
    std::wstring Quoted() const;

    bool IsRoot() const;
    bool IsRelative() const;
    bool Exists() const;
    bool IsDirectory() const;

    // The folder of the full path: "/" for "/file.txt", "/dir" for
    // "/dir/file.txt"; a path ending in "/" is kept whole.
    CFilePath GetDirectory() const;
    // The last name of the full path; empty when it ends in "/".
    std::wstring GetFileName(bool withExtension = true) const;
    // From the file name's last dot to its end; empty without a dot.
    std::wstring GetExtension() const;
    // "log" and ".log" alike; nothing when the path ends with it already
    // (letter case counts).
    void AddExtension(const std::wstring& extension);
    void RemoveExtension();
    void RemoveBlanks();
    // Drops a trailing "/" other than the root.
    void RemoveBackslash();
    void ChangeExtension(const std::wstring& extension);

    // Becomes the relative path from the base folder; false (unchanged) when
    // there is none.
    bool MakeRelativeTo(const CFilePath& base);
    // From this path (its folder unless it is an existing folder) to the
    // other; the other's text when there is no relative path.
    CFilePath RelativePathTo(const CFilePath& other) const;

    bool GetAttributes(FileAttributeData& data) const;
    bool GetFileSize(std::uint64_t& size) const;
    bool CreateDirectories() const;
    bool CreateParentDirectories() const;
    bool Delete() const;
    // Into the user's trash.
    bool DeleteToRecycleBin() const;
    // False for the root or a missing folder. With contents, at the first
    // entry that cannot be deleted; links are deleted, never followed.
    bool DeleteDirectory(bool withContents) const;
    // Sets the access and write times of an existing file or folder to now.
    bool Touch() const;
    bool Rename(const CFilePath& newPath);
    // "file:///..." for an absolute path.
    bool ToFileUrl(std::wstring& url) const;
    bool ToFileUrl(std::string& url) const;

private:
    void Normalize();

    std::wstring m_text;
};

} // namespace qrn
