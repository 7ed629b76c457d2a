/*
 * Lets the user choose a channel in the select dialog and writes channel names into controls.
 * SelectChannel and SelectChannelFromList only fill in arguments for SelectChannelFiltered, which
 * runs the dialog.
 */
#include "telemetry/gauges/channel_pick.h"

#include "app/channels/channel_select_dialog.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/channel_list_filers.h"
#include "platform/ansi_text.h"

#include <QLabel>
#include <QLineEdit>

// The incoming channel is the dialog's starting selection and stays untouched on Cancel. An empty
// refusalText leaves the dialog's own message in place.
bool SelectChannelFiltered(QWidget* owner, std::int16_t& channel, const IdentSet& excluded, const ChannelList* list,
                           bool* edited, const std::string& refusalText)
{
    if (list == nullptr)
        list = GetMasterChannelList();
    // The picker works on a copy; the master filer stands behind it.
    CChannelListFiler filer(GetMasterChanListFiler());
    filer.SetChannelList(list);
    TFormChannelSelect dialog(owner, &filer, false, excluded, false, channel);
    if (!refusalText.empty())
        dialog.SetAlreadyGeneratedMessage(AnsiToUnicode(refusalText));
    // OK and Cancel close up into the room the hidden Help button leaves.
    dialog.ButtonHelp->hide();
    const bool ok = ExecDialog(dialog) == QDialog::Accepted;
    if (ok)
        channel = dialog.GetSelectedChannel();
    // Set after Cancel as well, so a caller can react to edited channels although false is
    // returned.
    if (edited != nullptr)
        *edited = dialog.ChannelsEdited;
    return ok;
}

bool SelectChannel(QWidget* owner, std::int16_t& channel, bool* edited)
{
    return SelectChannelFiltered(owner, channel, IdentSet(), nullptr, edited, std::string());
}

bool SelectChannelFromList(QWidget* owner, std::int16_t& channel, ChannelList* list, bool& listChanged)
{
    return SelectChannelFiltered(owner, channel, IdentSet(), list, &listChanged, std::string());
}

// A control that is neither an edit box nor a label is left alone. Without a channel list the text
// becomes empty.
void SetControlChannelName(QWidget* control, std::int16_t channel)
{
    const ChannelList* channels = GetMasterChannelList();
    const QString name =
        channels != nullptr ? AnsiToUnicode(channels->GetChannelName(channel, "Channel Not Found", "")) : QString();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(name);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(name);
}

QString ShortToText(std::int16_t value)
{
    return QString::number(value);
}
