#pragma once

#include "channels/dictionary/channel_list_filer.h"

#include <string>

// The master channel list, without which the program cannot run: the file
// the setting names, the master folder's only file, or the user's choice.
class CMasterChanListFiler : public CChannelListFiler {
public:
    CMasterChanListFiler();

    // Asks until a file is chosen or the user gives up (""); the name found
    // is stored in the setting.
    static std::string GetMasterFileName();
    // Replaces the list by the file's; false when it is missing or corrupt.
    bool ReadMasterFile(const std::string& fileName);
};
