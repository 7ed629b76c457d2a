/*
 * Resolves a function name to its descriptor and answers call checks, opcode requests and text
 * queries through it. Lookups by name start with Find, which folds letter case; an unknown name is
 * reported through the result and leaves the output argument untouched. The map is filled in the
 * constructor and not changed until the destructor frees the descriptors, so a found pointer stays
 * valid as long as the registry lives.
 */
#include "maths/maths_function_manager.h"

#include "maths/builtin_functions.h"
#include "maths/maths_function.h"
#include "foundation/string_utils.h"

CMathsFunctionManager::CMathsFunctionManager()
{
    // insert keeps the first descriptor of a repeated key.
    for (const CStrFuncPair_t& pair : BuiltInFunctionPairs)
        m_functions.insert(pair);
}

CMathsFunctionManager::~CMathsFunctionManager()
{
    // Deletes once per map entry, so a descriptor must come from new and be registered under one
    // key only.
    for (auto& entry : m_functions)
        delete entry.second;
}

const CMathsFunction* CMathsFunctionManager::Find(const std::string& name) const
{
    const std::string key = UpperCaseString(name);
    // lower_bound yields the first key not less than the wanted one, which may be a different,
    // later name; hence the comparison before it counts as found. Keys must be stored in upper
    // case to be reachable.
    const auto it = m_functions.lower_bound(key);
    if (it == m_functions.end() || it->first != key)
        return nullptr;
    return it->second;
}

std::int32_t CMathsFunctionManager::CheckCall(const std::string& name, std::int32_t argCount,
                                              const std::vector<CMathNode*>& arguments,
                                              CMathNode*& refused) const
{
    // The first failing test decides the result. refused is written only after name and count have
    // passed, so it has a meaning only with CALL_ARGUMENT_REFUSED.
    const CMathsFunction* function = Find(name);
    if (function == nullptr)
        return CALL_UNKNOWN_FUNCTION;
    if (!function->HasOverloadWithArgCount(argCount))
        return CALL_WRONG_ARGUMENT_COUNT;
    return CheckArguments(*function, arguments, refused);
}

std::int32_t CMathsFunctionManager::CheckArguments(const CMathsFunction& function,
                                                   const std::vector<CMathNode*>& arguments,
                                                   CMathNode*& refused) const
{
    refused = nullptr;
    std::int32_t position = 1;
    for (CMathNode* argument : arguments) {
        // If the longest overload takes 2 arguments, a third node is refused at position 3.
        if (!function.TakesArguments() || !function.AcceptsArgument(position, argument)) {
            refused = argument;
            return CALL_ARGUMENT_REFUSED;
        }
        ++position;
    }
    return CALL_ACCEPTED;
}

bool CMathsFunctionManager::GetOpcode(const std::string& name, const std::vector<CMathNode*>& arguments,
                                      std::int32_t& opcode) const
{
    const CMathsFunction* function = Find(name);
    // Neither the count nor the arguments are checked here; that is CheckCall's part.
    return function != nullptr && function->GetOpcode(arguments, opcode);
}

bool CMathsFunctionManager::GetHelpText(const std::string& name, std::string& help) const
{
    const CMathsFunction* function = Find(name);
    if (function == nullptr)
        return false;
    help = function->GetHelpText();
    return true;
}

bool CMathsFunctionManager::GetSignatureText(const std::string& name, std::set<std::string>& signatures) const
{
    const CMathsFunction* function = Find(name);
    return function != nullptr && function->GetSignatureText(signatures);
}

bool CMathsFunctionManager::GetOverloadList(const std::string& name, std::string& text) const
{
    const CMathsFunction* function = Find(name);
    if (function == nullptr)
        return false;
    text = function->GetOverloadList();
    return true;
}

bool CMathsFunctionManager::GetCallTemplate(const std::string& name, std::string& text) const
{
    const CMathsFunction* function = Find(name);
    return function != nullptr && function->GetCallTemplate(text);
}

void CMathsFunctionManager::GetFunctionNames(std::set<std::string>& names) const
{
    for (const auto& entry : m_functions)
        names.insert(LowerCaseString(entry.first));
}
