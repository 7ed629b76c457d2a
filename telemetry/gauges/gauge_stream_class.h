#pragma once

#include "telemetry/gauges/stream_properties.h"

// The published properties every gauge has, in the order layouts carry them:
//   the control's: Tag, AlignWithMargins, Left, Top, Width, Height (these four
//   always), Cursor, Hint, HelpType, HelpKeyword, HelpContext, Margins.Left,
//   Margins.Top, Margins.Right, Margins.Bottom, CustomHint, ParentCustomHint;
//   the gauge's: ChannelId, SecondChannelId (kinds with a second channel),
//   EndOfLap, Modified, AlarmActiveFlag, RefreshPendingFlag, GreyedOut (these
//   four never written, but read), the Font rows (while ParentFont is false),
//   ParentFont.
// A kind's table is this one followed by the kind's own properties.
const CStreamClass& GaugeBaseStreamClass();

// The rows of the kinds that keep a caption of their own: "Caption", written
// only when not empty and different from the default caption, and
// "NoCaption", written only when the caption is empty; reading Caption sets
// it, reading NoCaption true empties it.
std::vector<CStreamProperty> CaptionStreamProperties();
