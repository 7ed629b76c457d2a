#pragma once

#include "platform/exception.h"

#include <string>

// Which file a layer of the dictionary is read from, when the setting does
// not name one: a search of the layer's folder, else the user's choice.

struct ChannelFileLayer {
    const char* Extension;
    const char* FilterName;
    const char* Title;
    // Row of the named-directory table.
    int Folder;
    // Ask even when the folder holds no such file.
    bool AskWhenNone;
};

extern const ChannelFileLayer kMasterFileLayer;
extern const ChannelFileLayer kLocaleFileLayer;
extern const ChannelFileLayer kUserFileLayer;

// A file choice that would need the user while the program runs unattended.
class EUnattendedFileChoice : public Exception {
public:
    explicit EUnattendedFileChoice(const std::string& title);
};

// With autoPick: the folder's one matching file, with no question; "" when
// it holds none and the layer does not ask then. Otherwise the open-file
// seam asks; "" when the user cancels. In quiet mode the question is not
// asked: EUnattendedFileChoice is raised instead.
std::string SelectChannelListFile(const ChannelFileLayer& layer, bool autoPick);
