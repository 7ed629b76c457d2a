/*
 * Finds the master file's path, reads the file into an emptied list and keeps the outcome in
 * m_loaded. The path search goes round between the setting, the file chooser and a question until
 * an existing file turns up or the user declines. A file that fails to read also clears the user's
 * setting.
 */
#include "channels/dictionary/master_chan_list_filer.h"

#include "channels/dictionary/channel_file_choice.h"
#include "channels/dictionary/filer_files.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/dictionary/vendor_settings.h"
#include "foundation/file_open.h"
#include "foundation/prompt.h"


namespace {

const char* const kMasterSetting = "Master Channel List";
const char* const kNoMasterQuestion =
    "You must select a master file for this program to operate.\n\nDo you want to select a master file ?";
const char* const kMasterCorrupt = "The master channel file is corrupt.\nYou must obtain a new file.";

} // namespace

CMasterChanListFiler::CMasterChanListFiler() : CChannelListFiler(nullptr)
{
    m_loaded = ReadMasterFile(GetMasterFileName());
}

std::string CMasterChanListFiler::GetMasterFileName()
{
    std::string name = ReadVendorSetting(kMasterSetting);
    bool autoPick = true;
    for (;;) {
        // A chosen name comes back through this test, so only a file that is there gets stored and
        // returned.
        if (!name.empty() && ChannelFileExists(name)) {
            WriteVendorSetting(kMasterSetting, name);
            return name;
        }
        try {
            name = SelectChannelListFile(kMasterFileLayer, autoPick);
        } catch (const EUnattendedFileChoice&) {
            // The question below collects the reason in quiet mode.
            name.clear();
        }
        // Only the first round may pick a file without asking; repeating a pick that fails the
        // test above could loop for ever.
        autoPick = false;
        if (!name.empty())
            continue;
        if (ShowFilerMessage(kNoMasterQuestion, MB_YESNO | MB_ICONWARNING, IDNO) != IDYES)
            return std::string();
    }
}

// Clears first, so a missing file leaves an empty list rather than the previous one.
bool CMasterChanListFiler::ReadMasterFile(const std::string& fileName)
{
    GetChannelList()->Clear();
    if (fileName.empty() || !ChannelFileExists(fileName))
        return false;
    try {
        const std::unique_ptr<std::istream> in = OpenFileForRead(fileName);
        GetChannelList()->Read(*in, ReadAllOverrides, nullptr);
        return true;
    } catch (const std::exception& error) {
        // With the user's value empty, the next lookup falls back to the machine's value or the
        // file chooser.
        WriteVendorSetting(kMasterSetting, std::string());
        ShowFilerMessage(ChannelFileReadFailure(error, kMasterCorrupt), MB_OK | MB_ICONINFORMATION, IDOK);
        return false;
    }
}
