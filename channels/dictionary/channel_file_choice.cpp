/*
 * Settles which file a dictionary layer is read from: a search of the layer's folder when autoPick
 * is set, then the open-file dialog if the search does not decide. The layer constants carry all
 * that differs between the layers, so one function serves them.
 */
#include "channels/dictionary/channel_file_choice.h"

#include "channels/dictionary/filer_messages.h"
#include "channels/dictionary/open_file_seam.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/string_utils.h"
#include "platform/ansi_text.h"
#include "platform/paths.h"

// Only this layer asks when its folder is empty; for the other two, autoPick then returns "".
const ChannelFileLayer kMasterFileLayer = {"chl", "Master Files", "Select a master file", MasterChannelFilesDir, true};
const ChannelFileLayer kLocaleFileLayer = {"chz", "Locale Files", "Select a locale file", LocaleChannelFilesDir, false};
const ChannelFileLayer kUserFileLayer = {"chn", "User Files", "Select a user file", UserChannelFilesDir, false};

EUnattendedFileChoice::EUnattendedFileChoice(const std::string& title)
    : Exception("No file can be chosen while the program runs unattended: " + title)
{
}

std::string SelectChannelListFile(const ChannelFileLayer& layer, bool autoPick)
{
    const std::string folder = GetNamedDirectory(layer.Folder, true);
    if (autoPick) {
        const std::vector<FileSearchRecord> found =
            FindFiles(AppendPathName(folder, std::string("*.") + layer.Extension), PlainFilesMask);
        // Several matches fall through to the question, as nothing here ranks one above another.
        if (found.size() == 1)
            return AppendPathName(folder, UnicodeToAnsi(found.front().Name));
        if (found.empty() && !layer.AskWhenNone)
            return std::string();
    }
    // Tested after the search, so a quiet run still succeeds when the folder alone gives the
    // answer.
    if (IsFilerQuiet())
        throw EUnattendedFileChoice(layer.Title);

    OpenFileRequest request;
    request.Title = QString::fromLatin1(layer.Title);
    // The master layer gives "Master Files (*.chl)|*.chl".
    request.Filter = AnsiToUnicode(FormatString("%s (*.%s)|*.%s", layer.FilterName, layer.Extension, layer.Extension));
    request.DefaultExtension = QString::fromLatin1(layer.Extension);
    request.InitialFolder = NativePathText(folder);
    return PathFromNativeText(GetOpenFileSeam().ChooseFile(request));
}
