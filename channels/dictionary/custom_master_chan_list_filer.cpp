#include "channels/dictionary/custom_master_chan_list_filer.h"

#include "channels/dictionary/filer_files.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/dictionary/vendor_settings.h"
#include "foundation/file_exceptions.h"
#include "foundation/prompt.h"
#include "platform/paths.h"

#include <fstream>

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
        std::ifstream in(NativePath(name).constData(), std::ios::in | std::ios::binary);
        if (!in)
            throw EFileNotFound(name);
        CCustomChanIdFilter newIdsOnly(GetChannelList());
        GetChannelList()->Read(in, ReadAllOverrides, &newIdsOnly);
        m_loaded = true;
    } catch (const std::exception&) {
        ShowFilerMessage(kCustomCorrupt, MB_OK | MB_ICONWARNING, IDOK);
    }
}
