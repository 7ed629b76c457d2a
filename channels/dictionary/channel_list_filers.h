#pragma once

#include "channels/dictionary/custom_master_chan_list_filer.h"
#include "channels/dictionary/locale_chan_list_filer.h"
#include "channels/dictionary/master_chan_list_filer.h"

#include <memory>

// The layers of the dictionary in use, master, custom and locale, each built
// on first use over the one below and kept until the chain goes. GUI thread
// only.
class CChannelListFilerChain {
public:
    CChannelListFilerChain();
    ~CChannelListFilerChain();
    CChannelListFilerChain(const CChannelListFilerChain&) = delete;
    CChannelListFilerChain& operator=(const CChannelListFilerChain&) = delete;

    CMasterChanListFiler* GetMaster();
    CCustomMasterChanListFiler* GetCustom();
    CLocaleChanListFiler* GetLocale();

private:
    std::unique_ptr<CMasterChanListFiler> m_master;
    std::unique_ptr<CCustomMasterChanListFiler> m_custom;
    std::unique_ptr<CLocaleChanListFiler> m_locale;
};

// The process's chain, built once and never re-read while the process runs.
CMasterChanListFiler* GetMasterChanListFiler();
CCustomMasterChanListFiler* GetCustomMasterChanListFiler();
// The dictionary the whole program uses; the first call builds the chain.
CLocaleChanListFiler* GetChannelListFiler();

// The filer set by SetChannelListFiler, else GetChannelListFiler.
CChannelListFiler* CurrentChannelListFiler();
// Not owned; null goes back to the process's filer.
void SetChannelListFiler(CChannelListFiler* filer);
// The list of CurrentChannelListFiler.
ChannelList* GetMasterChannelList();
