#include "config/config_file_name.h"

#include "foundation/string_utils.h"
#include "platform/paths.h"

std::string ConfigVersionedName(const std::string& letter, std::int32_t version)
{
    return letter + std::to_string(version);
}

std::string ConfigVersionPattern(const std::string& letter)
{
    return letter + "??";
}

std::string ConfigFileTitle()
{
    return std::string("KVR") + " Configuration";
}

bool ParseConfigVersionFromExtension(const std::string& letter, const std::string& extension,
                                     std::int32_t* version)
{
    const std::string ext = UpperCaseString(extension);
    const std::string upperLetter = UpperCaseString(letter);
    // Exactly the dot, the letter and two digits: ".K123" is no version 23.
    if (letter.empty() || ext.size() != 1 + upperLetter.size() + 2 || ext[0] != '.')
        return false;
    if (ext.compare(1, upperLetter.size(), upperLetter) != 0)
        return false;
    const char tens = ext[ext.size() - 2];
    const char units = ext[ext.size() - 1];
    if (tens < '0' || tens > '9' || units < '0' || units > '9')
        return false;
    if (version)
        *version = ((tens - '0') * 10 + (units - '0')) * 10;
    return true;
}

std::string ChangeConfigFileExtension(const std::string& fileName, const std::string& newExtension)
{
    const std::size_t nameStart = FileNamePosition(fileName);
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return fileName + newExtension;
    return fileName.substr(0, dot) + newExtension;
}
