/*
 * Rewrites the text in one pass, searching only the source and copying the stretches between
 * matches unchanged.
 */
#include "device/kvr/rename_channel_in_expressions.h"

std::string RenameQuotedChannel(const std::string& text, const std::string& oldName, const std::string& newName)
{
    // The quotes are part of the match, so renaming Oil leaves 'Oil Temp' alone.
    const std::string quotedOld = "'" + oldName + "'";
    const std::string quotedNew = "'" + newName + "'";
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(quotedOld, from);
        if (at == std::string::npos)
            break;
        result.append(text, from, at - from);
        result.append(quotedNew);
        from = at + quotedOld.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}
