/*
 * Joins TXT items into one line of quoted text, repairing each item separately and gathering the
 * results in one flag.
 */
#include "service/engine/txt_record.h"

#include "service/common/text_conversion.h"

#include <string_view>

namespace qrn {

std::string FormatTxtRecord(const std::vector<std::string>& items, bool* repaired)
{
    std::string text;
    bool anyRepaired = false;
    for (const std::string& item : items) {
        std::string_view bytes(item);
        bytes = bytes.substr(0, bytes.find('\0'));
        bool itemRepaired = false;
        // Even an empty item leaves its two quotes, so the text is empty only before the first
        // one.
        if (!text.empty())
            text += ' ';
        text += '"';
        text += MakeValidUtf8(bytes, &itemRepaired);
        text += '"';
        anyRepaired = anyRepaired || itemRepaired;
    }
    if (repaired)
        *repaired = anyRepaired;
    return text;
}

} // namespace qrn
