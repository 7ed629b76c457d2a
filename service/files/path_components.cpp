#include "service/files/path_components.h"

#include "service/files/file_path.h"

namespace qrn {

void ForEachComponent(const std::wstring& path, IPathComponentVisitor& visitor)
{
    if (path.size() > kMaxPathLength)
        return;
    std::size_t at = 0;
    if (!path.empty() && path[0] == L'/') {
        if (!visitor.OnRoot(L"/"))
            return;
        at = path.find_first_not_of(L'/');
    }
    while (at != std::wstring::npos && at < path.size()) {
        const std::size_t slash = path.find(L'/', at);
        if (slash == std::wstring::npos) {
            visitor.OnFile(path.substr(at));
            return;
        }
        if (!visitor.OnFolder(path.substr(at, slash + 1 - at)))
            return;
        at = path.find_first_not_of(L'/', slash);
    }
}

} // namespace qrn
