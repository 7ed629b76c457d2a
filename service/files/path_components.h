#pragma once

#include <string>

namespace qrn {

// Told each component of a path in turn; each answer says whether to go on.
class IPathComponentVisitor {
public:
    virtual bool OnRoot(const std::wstring& root) = 0;
    // A folder's name with its trailing "/".
    virtual bool OnFolder(const std::wstring& folder) = 0;
    virtual bool OnFile(const std::wstring& file) = 0;

protected:
    ~IPathComponentVisitor() = default;
};

// "/a/b.txt" gives the root "/", the folder "a/" and the file "b.txt".
void ForEachComponent(const std::wstring& path, IPathComponentVisitor& visitor);

} // namespace qrn
