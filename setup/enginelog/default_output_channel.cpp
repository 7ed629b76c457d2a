/*
 * Fills an empty output field with its default channel or, when that channel already has a
 * producer, names the producer in a warning and leaves the choice to the user.
 */
#include "setup/enginelog/default_output_channel.h"

#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "setup/calculations/calculation_controls.h"

#include <QWidget>

#include <string>

bool AssignDefaultOutputChannel(QWidget* owner, CDeviceConfig* config, const QString& outputName,
                                std::int16_t defaultId, std::int16_t& id)
{
    // Ids below 1 count as empty, so 0 and -1 both go on to the default.
    if (id > 0 || defaultId < 1)
        return true;
    CDeviceConfigHelper* helper = config != nullptr ? config->GetHelper() : nullptr;
    // Available means here that something already generates the channel, so a channel that is not
    // available is free to become an output. Without a configuration or helper there is nothing to
    // ask, and the default is taken.
    if (helper == nullptr || !helper->IsChannelAvailable(defaultId)) {
        id = defaultId;
        return true;
    }
    const ChannelList* list = config->GetChannelList();
    const std::string name =
        list != nullptr ? list->GetChannelName(defaultId, "Channel Not Found", "") : std::string("Channel Not Found");
    QString text = QStringLiteral("The default channel for the ") + outputName + QStringLiteral(" Output is \"")
        + AnsiToUnicode(name) + QStringLiteral("\".\nThis channel is already being generated");
    std::string generator;
    if (FindChannelGenerator(config, defaultId, generator))
        text += QStringLiteral(" by\n\n\"") + AnsiToUnicode(generator) + QStringLiteral("\".");
    else
        text += QStringLiteral(".");
    text += QStringLiteral("\n\nYou will need to manually select a different channel for this Output.");
    ShowMessageBox(text, owner != nullptr ? owner->windowTitle() : QString(), MB_OK | MB_ICONWARNING);
    id = 0;
    return true;
}
