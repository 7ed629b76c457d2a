#pragma once

#include <string>

// Replaces every channel reference 'oldName' (the name in single quotes) in
// an expression text by 'newName', scanning left to right and going on behind
// each inserted text, so what a replacement creates is not replaced again.
std::string RenameQuotedChannel(const std::string& text, const std::string& oldName, const std::string& newName);

// The rename a KVR configuration applies to its advanced-maths list when a
// channel's name changes: every expression's text in list order, and a cached
// output-channel name equal to the old one is cleared so the next display
// looks it up again. The compiled code and the output channel stay as they
// are, and nothing marks the configuration modified.
template <class ExpressionList>
void RenameChannelInExpressions(ExpressionList& expressions, const std::string& oldName, const std::string& newName)
{
    for (auto& expression : expressions) {
        expression.Text = RenameQuotedChannel(expression.Text, oldName, newName);
        if (expression.OutputChannelName == oldName)
            expression.OutputChannelName.clear();
    }
}
