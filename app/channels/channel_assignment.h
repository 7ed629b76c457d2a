#pragma once

#include "channels/references/ident_set.h"
#include "channels/units/display_units.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <set>
#include <string>

class CChannelListFiler;
class CDeviceConfig;
class ChannelSelectFilter;
class QWidget;

// The channel assignment helpers every setup window goes through: pick one
// channel or several, ask before a channel that functions read is replaced
// or cleared, and show a channel's name, resolution or units. They keep no
// state; what a call builds is destroyed before it returns. A channel field
// is written only when the user confirms a choice.

// Answers true to accept the channel; gets the id and the caller's argument.
using ChannelAcceptCallback = std::function<bool(std::int16_t id, std::int32_t argument)>;
// Data types (eDATA_TYPE) offered; empty means any.
using DataTypeSet = std::set<std::int32_t>;

// What windows ask before removing a channel reference with no function behind it.
extern const std::string RemoveAssignedChannelQuestion;

// The single-channel picker. Without a configuration it works over the
// filer. A settings-edited flag, when given, tells whether the user changed
// channel settings through "Edit...", whatever the result. True on OK.
bool RunChannelSelectDialog(QWidget* owner, std::int16_t& channel, std::int16_t defaultChannel,
                            std::int16_t defaultCategory, CDeviceConfig* config, CChannelListFiler* filer,
                            const DataTypeSet& dataTypes, const ChannelAcceptCallback& accept,
                            std::int32_t argument, bool assignmentMode, bool* settingsEdited,
                            const QString& searchText = QString());
// A channel to read.
bool PickChannel(QWidget* owner, std::int16_t& channel, std::int16_t defaultChannel, std::int16_t defaultCategory,
                 CDeviceConfig* config, bool* settingsEdited = nullptr);
bool PickChannelFiltered(QWidget* owner, std::int16_t& channel, std::int16_t defaultChannel,
                         std::int16_t defaultCategory, CDeviceConfig* config, const DataTypeSet& dataTypes,
                         const ChannelAcceptCallback& accept, std::int32_t argument, bool* settingsEdited = nullptr);
// An output channel: asks first when functions read the channel now in the
// field, then refuses channels that something else generates.
bool PickChannelFilteredConfirm(QWidget* owner, std::int16_t& channel, std::int16_t defaultChannel,
                                std::int16_t defaultCategory, CDeviceConfig* config, const DataTypeSet& dataTypes,
                                const ChannelAcceptCallback& accept, std::int32_t argument,
                                bool* settingsEdited = nullptr, const QString& searchText = QString());
// The search text, when given, is what the user began typing into a channel
// field: the picker opens searching for it.
bool PickChannelConfirm(QWidget* owner, std::int16_t& channel, std::int16_t defaultChannel,
                        std::int16_t defaultCategory, CDeviceConfig* config, bool* settingsEdited = nullptr,
                        const QString& searchText = QString());
// A channel of the filer's dictionary, with no configuration.
bool PickChannelFromList(QWidget* owner, std::int16_t& channel, std::int16_t defaultChannel,
                         std::int16_t defaultCategory, CChannelListFiler* filer, bool* settingsEdited = nullptr);
// The multi-channel picker over the configuration's available channels; it
// edits the selection in place. The data types are not applied.
bool PickChannels(QWidget* owner, IdentSet& selection, CDeviceConfig& config, const DataTypeSet& dataTypes,
                  const ChannelSelectFilter* filter, const ChannelAcceptCallback& accept, std::int32_t maxChannels,
                  bool* settingsEdited = nullptr);

// The questions answer true when the caller may go on; without a
// configuration, or one that makes no configuration tree, they ask nothing.
bool ConfirmReassignChannel(QWidget* owner, std::int16_t channel, CDeviceConfig* config);
bool ConfirmClearChannel(QWidget* owner, std::int16_t channel, CDeviceConfig* config, bool ask);
// Asks before the listed channels are cleared; clears nothing itself.
bool ClearSelectedChannels(QWidget* owner, const IdentSet& channels, CDeviceConfig* config, bool ask);
// A Yes/No warning, No the default, captioned with the active window's caption.
bool ConfirmWarning(const std::string& question);

// Sets the text of a control with a text property (edit, label, channel field).
void ShowChannelName(const CDeviceConfig* config, QWidget* control, std::int16_t id);
// The channel's units in the base unit of its data type, with integer raw
// values. Raises Exception "Could not get channel data for base units." for a
// channel the dictionary does not list.
DisplayUnits GetChannelBaseUnits(const CChannelListFiler* filer, std::int16_t id);
// One raw step with its abbreviation; empty on any failure.
QString ChannelResolutionText(const CChannelListFiler* filer, std::int16_t id);
// "name (abbreviation)" of the base units; empty on any failure.
QString ChannelUnitsDescription(const CChannelListFiler* filer, std::int16_t id);
void ShowChannelResolution(const CChannelListFiler* filer, QWidget* control, std::int16_t id);
