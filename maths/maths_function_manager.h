#pragma once

#include "device/singleton.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class CMathNode;
class CMathsFunction;

// Upper-case function name to descriptor.
using CStrFuncMap_t = std::map<std::string, const CMathsFunction*>;

// Process-wide registry of the built-in maths functions, found by name
// without regard to letter case; owns the descriptors.
class CMathsFunctionManager : public CSingleton<CMathsFunctionManager>
{
public:
    // Results of CheckCall; equal to the maths error codes of the same numbers.
    enum ECallCheck : std::int32_t {
        CALL_ACCEPTED = 1,
        CALL_UNKNOWN_FUNCTION = 2,
        CALL_WRONG_ARGUMENT_COUNT = 3,
        CALL_ARGUMENT_REFUSED = 4,
    };

    CMathsFunctionManager();
    ~CMathsFunctionManager() override;

    std::int32_t CheckCall(const std::string& name, std::int32_t argCount,
                           const std::vector<CMathNode*>& arguments, CMathNode*& refused) const;
    bool GetOpcode(const std::string& name, const std::vector<CMathNode*>& arguments,
                   std::int32_t& opcode) const;
    bool GetHelpText(const std::string& name, std::string& help) const;
    bool GetSignatureText(const std::string& name, std::set<std::string>& signatures) const;
    bool GetOverloadList(const std::string& name, std::string& text) const;
    bool GetCallTemplate(const std::string& name, std::string& text) const;
    // Adds the lower-case names; the set is not cleared.
    void GetFunctionNames(std::set<std::string>& names) const;

private:
    const CMathsFunction* Find(const std::string& name) const;
    std::int32_t CheckArguments(const CMathsFunction& function, const std::vector<CMathNode*>& arguments,
                                CMathNode*& refused) const;

    CStrFuncMap_t m_functions;
};
