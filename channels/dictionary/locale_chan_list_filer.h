#pragma once

#include "channels/dictionary/channel_list_filer.h"

#include <string>

// The optional locale channel list (names, abbreviations and units of the
// user's language and measures) over the custom list: the dictionary the
// whole program uses. It also keeps the user channel file, into which saved
// configurations merge their changed channels.
class CLocaleChanListFiler : public CChannelListFiler {
public:
    // Reads nothing unless the parent is loaded.
    explicit CLocaleChanListFiler(CChannelListFiler* parent);

    // The file of the setting, the quiet-mode default or the user's choice;
    // "" for none, which is stored as "<<none>>".
    static std::string GetLocaleFileName();
    // The setting as it stands, without a question: a path, "<<none>>" or "".
    static std::string GetStoredLocaleFileName();
    bool ReadLocaleFile(const std::string& fileName);
    // The locale folder's only file or the user's choice; "" for none.
    static std::string SelectLocaleFile();
    // An empty path is stored as "<<none>>".
    static void StoreLocaleFileName(const std::string& path);

    // Merges the channels of source that the filter accepts (all without a
    // filter) into the user file, keeping the previous file as a numbered
    // backup. Only what differs from this filer's list is written. Raises
    // EFileCantWrite or EFileWrite when the new file cannot be written; the
    // previous file then stays as it was.
    void SaveUserChannels(const ChannelList& source, ChanIdFilter* filter);
    // The file of the setting, the user folder's only file, the user's choice
    // or user.chn in the user folder; stored in the setting unless it came
    // from there.
    static std::string GetUserFileName();
    // Reads the user file over the list; a corrupt file is reported and what
    // was read before the fault stays.
    void ReadUserFile(ChannelList& list, const std::string& fileName);
    // Makes room among the numbered backups and copies the user file
    // to the next one; the backup's name, "" when the file is not there. Raises
    // EFileCantWrite when the file is there but no backup can be made.
    static std::string BackupUserFile(const std::string& fileName);
};
