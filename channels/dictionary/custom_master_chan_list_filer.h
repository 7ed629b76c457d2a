#pragma once

#include "channels/dictionary/channel_list_filer.h"

// The optional custom channel list: channels of our own added to the master
// list, never changing one the master defines. The file is named only by its
// setting.
class CCustomMasterChanListFiler : public CChannelListFiler {
public:
    // Reads nothing unless the parent is loaded.
    explicit CCustomMasterChanListFiler(CChannelListFiler* parent);
};
