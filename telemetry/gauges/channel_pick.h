#pragma once

#include "channels/references/ident_set.h"

#include <QString>

#include <cstdint>
#include <string>

class ChannelList;
class QWidget;

// The channel picker of the gauge dialogs and the telemetry windows. Each
// answers true when the user closed the picker with OK; only then is the
// channel replaced by the chosen one. A list of none offers the channel list
// in use.

// excluded: channels the picker refuses (the incoming one excepted);
// refusalText, when not empty, opens the message that refusal shows; edited,
// when given, tells whether channel settings were changed in the picker.
bool SelectChannelFiltered(QWidget* owner, std::int16_t& channel, const IdentSet& excluded, const ChannelList* list,
                           bool* edited, const std::string& refusalText);
bool SelectChannel(QWidget* owner, std::int16_t& channel, bool* edited);
bool SelectChannelFromList(QWidget* owner, std::int16_t& channel, ChannelList* list, bool& listChanged);

// An edit box's or label's text: the channel's name in the list in use,
// "Channel Not Found" for a channel it lacks, empty for 0 and below.
void SetControlChannelName(QWidget* control, std::int16_t channel);
// The decimal text of the number.
QString ShortToText(std::int16_t value);
