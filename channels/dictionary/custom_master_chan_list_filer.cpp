/*
 * Reads an optional extra channel list into the channel list this filer works on, once the parent
 * has loaded. Having no file still counts as loaded, whereas a read that throws shows a warning
 * and does not set m_loaded.
 */
#include "channels/dictionary/custom_master_chan_list_filer.h"

#include "channels/dictionary/filer_files.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/dictionary/vendor_settings.h"
#include "foundation/file_open.h"
#include "foundation/prompt.h"


namespace {

const char* const kCustomSetting = "Custom Channel List";
const char* const kCustomCorrupt = "The custom channel file is corrupt.\nPlease create a new file.";

} // namespace

CCustomMasterChanListFiler::CCustomMasterChanListFiler(CChannelListFiler* parent) : CChannelListFiler(parent)
{
    if (parent == nullptr || !parent->IsLoaded())
        return;
    const std::string name = ReadVendorSetting(kCustomSetting);
    if (name.empty() || !ChannelFileExists(name)) {
        m_loaded = true;
        return;
    }
    try {
        const std::unique_ptr<std::istream> in = OpenFileForRead(name);
        CCustomChanIdFilter newIdsOnly(GetChannelList());
        // The filter is passed by address and lives only in this block, so it serves this one
        // read.
        GetChannelList()->Read(*in, ReadAllOverrides, &newIdsOnly);
        m_loaded = true;
    } catch (const std::exception& error) {
        ShowFilerMessage(ChannelFileReadFailure(error, kCustomCorrupt), MB_OK | MB_ICONWARNING, IDOK);
    }
}
