/*
 * Gives access to one replaceable conversions object; while none is installed, a built-in whose
 * two methods both throw answers instead.
 */
#include "app/file_conversions.h"

#include "platform/exception.h"

namespace {

class UnavailableConversions : public IFileConversions {
public:
    bool ConvertConfiguration(const std::string&, const std::string&) override
    {
        throw Exception("Converting configuration files is not available yet.");
    }
    bool ConvertCommsSetup(const std::string&, const std::string&) override
    {
        throw Exception("Converting comms setup files is not available yet.");
    }
};

IFileConversions* g_installed = nullptr;

} // namespace

IFileConversions& GetFileConversions()
{
    static UnavailableConversions unavailable;
    return g_installed ? *g_installed : unavailable;
}

IFileConversions* SetFileConversions(IFileConversions* conversions)
{
    // The returned pointer is null when nothing was installed, and passing that null back brings
    // the throwing built-in into use again.
    IFileConversions* previous = g_installed;
    g_installed = conversions;
    return previous;
}
