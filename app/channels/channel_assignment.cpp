#include "app/channels/channel_assignment.h"

#include "app/channels/channel_config_services.h"
#include "app/channels/channel_multi_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/channels/channel_usage_frames.h"
#include "app/channels/config_tree_services.h"
#include "app/channels/warn_channel.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "device/device_config.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <QApplication>
#include <QLabel>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <memory>

const std::string RemoveAssignedChannelQuestion = "Are you sure you want to remove the assigned channel ?";

namespace {

// A fresh tree over the document; null when there is none or it makes none.
ConfigTreePtr TreeOf(CDeviceConfig* config)
{
    // The empty pointer carries the same deleter type as a real tree, so callers test one result
    // for both "no document" and "no tree".
    if (config == nullptr)
        return ConfigTreePtr(nullptr, ConfigTreeDeleter{});
    return MakeConfigTree(*config, 0);
}

// Shows the warning with the single channel's users; true for Yes.
bool WarnChannelInUse(QWidget* owner, std::int16_t channel, CDeviceConfig* config, const QString& question)
{
    // Zero or a negative id is an empty field: there is nothing to lose, so no tree is built and
    // the caller may go on.
    if (channel <= 0)
        return true;
    // Declared before the form, so the tree is destroyed after it and outlives the summary
    // populated from it.
    const ConfigTreePtr tree = TreeOf(config);
    if (!tree || !GetChannelConfigServices().IsChannelUsed(*tree, channel))
        return true;

    TFormWarnChannel form(owner);
    form.UsedSummary->SetShowDestinations(true);
    form.UsedSummary->SingleChannelId = channel;
    form.UsedSummary->SetDisplayOption(ChannelSummarySingleChannel);
    form.UsedSummary->Populate(*tree);
    form.LabelFirstLine->setText(QStringLiteral("The selected channel is used by the following functions :"));
    form.LabelSecondLine->setText(question);
    form.ArrangeControls();
    // A result other than IDYES counts as a refusal.
    return form.exec() == IDYES;
}

} // namespace

// ---- Pickers -----------------------------------------------------------------

bool RunChannelSelectDialog(QWidget* owner, std::int16_t& channel, std::int16_t defaultChannel,
                            std::int16_t defaultCategory, CDeviceConfig* config, CChannelListFiler* filer,
                            const DataTypeSet& dataTypes, const ChannelAcceptCallback& accept,
                            std::int32_t argument, bool assignmentMode, bool* settingsEdited,
                            const QString& searchText)
{
    // Reading pickers offer what the configuration generates; assigning ones
    // offer everything and refuse what something else generates.
    IdentSet generated;
    // Held by pointer because the two sources need different constructors, while the setup below
    // is shared.
    std::unique_ptr<TFormChannelSelect> form;
    if (config != nullptr) {
        GetChannelConfigServices().GetOutputChannels(*config, generated);
        form = std::make_unique<TFormChannelSelect>(owner, config, true, generated, !assignmentMode, channel);
    } else {
        // Without a document there is nothing to ask for outputs, so the generated set goes in
        // empty.
        form = std::make_unique<TFormChannelSelect>(owner, filer, true, generated, !assignmentMode, channel);
    }
    // An empty set means no type restriction; the form then also keeps the help context it was
    // built with.
    if (!dataTypes.empty()) {
        form->SetAvailableChannels(dataTypes);
        form->HelpContext = assignmentMode ? 1089 : 1088;
    }
    // The callback is copied into the lambda, so the validator does not depend on the caller's
    // reference. The caller's argument travels along as the context.
    if (accept)
        form->SetValidator([accept](std::int16_t id, int context) { return accept(id, context); }, argument);
    // The defaults matter only for an empty field: channel 0 with default 120 asks for 120, while
    // channel 45 stays with the 45 given to the constructor.
    if (channel <= 0)
        form->SelectChannel(defaultChannel, defaultCategory);
    form->SearchFor(searchText);

    const bool ok = form->exec() == QDialog::Accepted;
    if (ok)
        channel = form->GetSelectedChannel();
    if (settingsEdited != nullptr)
        *settingsEdited = form->ChannelsEdited;
    return ok;
}

// Reading mode: assignment mode is off, so channels that the configuration generates remain on
// offer.
bool PickChannel(QWidget* owner, std::int16_t& channel, std::int16_t defaultChannel, std::int16_t defaultCategory,
                 CDeviceConfig* config, bool* settingsEdited)
{
    return RunChannelSelectDialog(owner, channel, defaultChannel, defaultCategory, config, nullptr, DataTypeSet(),
                                  ChannelAcceptCallback(), 0, false, settingsEdited);
}

bool PickChannelFiltered(QWidget* owner, std::int16_t& channel, std::int16_t defaultChannel,
                         std::int16_t defaultCategory, CDeviceConfig* config, const DataTypeSet& dataTypes,
                         const ChannelAcceptCallback& accept, std::int32_t argument, bool* settingsEdited)
{
    return RunChannelSelectDialog(owner, channel, defaultChannel, defaultCategory, config, nullptr, dataTypes, accept,
                                  argument, false, settingsEdited);
}

// The question concerns the channel now in the field, before a new one is known. On No, neither
// the channel nor the settings-edited flag is written, so the caller must initialise that flag.
bool PickChannelFilteredConfirm(QWidget* owner, std::int16_t& channel, std::int16_t defaultChannel,
                                std::int16_t defaultCategory, CDeviceConfig* config, const DataTypeSet& dataTypes,
                                const ChannelAcceptCallback& accept, std::int32_t argument, bool* settingsEdited,
                                const QString& searchText)
{
    if (!ConfirmReassignChannel(owner, channel, config))
        return false;
    return RunChannelSelectDialog(owner, channel, defaultChannel, defaultCategory, config, nullptr, dataTypes, accept,
                                  argument, true, settingsEdited, searchText);
}

// Passes an empty type set and an empty callback, which RunChannelSelectDialog treats as no
// restriction and no validator.
bool PickChannelConfirm(QWidget* owner, std::int16_t& channel, std::int16_t defaultChannel,
                        std::int16_t defaultCategory, CDeviceConfig* config, bool* settingsEdited,
                        const QString& searchText)
{
    return PickChannelFilteredConfirm(owner, channel, defaultChannel, defaultCategory, config, DataTypeSet(),
                                      ChannelAcceptCallback(), 0, settingsEdited, searchText);
}

// The null configuration is what selects the filer branch of RunChannelSelectDialog; given a
// configuration, that function ignores the filer.
bool PickChannelFromList(QWidget* owner, std::int16_t& channel, std::int16_t defaultChannel,
                         std::int16_t defaultCategory, CChannelListFiler* filer, bool* settingsEdited)
{
    return RunChannelSelectDialog(owner, channel, defaultChannel, defaultCategory, nullptr, filer, DataTypeSet(),
                                  ChannelAcceptCallback(), 0, false, settingsEdited);
}

bool PickChannels(QWidget* owner, IdentSet& selection, CDeviceConfig& config, const DataTypeSet&,
                  const ChannelSelectFilter* filter, const ChannelAcceptCallback& accept, std::int32_t maxChannels,
                  bool* settingsEdited)
{
    IdentSet generated;
    GetChannelConfigServices().GetOutputChannels(config, generated);
    // The limit is clamped before the cast because a negative value would wrap: -1 would become
    // 4294967295 instead of 0.
    TFormChannelMultiSelect form(owner, selection, filter, static_cast<unsigned>(std::max(0, maxChannels)), &config,
                                 generated, true);
    if (accept)
        form.CanAddChannel = [accept](std::int16_t id, int context) { return accept(id, context); };
    // This picker takes no callback argument from its caller, so the context is fixed at 0.
    form.CallbackContext = 0;
    const bool ok = form.exec() == QDialog::Accepted;
    if (settingsEdited != nullptr)
        *settingsEdited = form.ChannelsEdited;
    return ok;
}

// ---- Questions ---------------------------------------------------------------

bool ConfirmReassignChannel(QWidget* owner, std::int16_t channel, CDeviceConfig* config)
{
    return WarnChannelInUse(owner, channel, config, QStringLiteral("Are you sure you want to assign a different channel ?"));
}

bool ConfirmClearChannel(QWidget* owner, std::int16_t channel, CDeviceConfig* config, bool ask)
{
    // With ask false the answer is Yes at once, without building a tree or looking up users.
    if (!ask)
        return true;
    return WarnChannelInUse(owner, channel, config, QStringLiteral("Are you sure you want to clear the assigned channel ?"));
}

bool ClearSelectedChannels(QWidget* owner, const IdentSet& channels, CDeviceConfig* config, bool ask)
{
    const ConfigTreePtr tree = TreeOf(config);
    if (!tree)
        return true;

    // Built before it is known to be needed, because its summary collects the used ids in the
    // loop. It is shown only if one was found and ask is set.
    TFormWarnChannel form(owner);
    bool validSeen = false;
    bool usedSeen = false;
    for (const std::int16_t id : channels) {
        // Empty entries are skipped. For {0, 12, 15} with only 15 in use, both flags end up true
        // and the summary lists just 15.
        if (id <= 0)
            continue;
        validSeen = true;
        if (GetChannelConfigServices().IsChannelUsed(*tree, id)) {
            form.UsedSummary->ChannelIds.push_back(id);
            usedSeen = true;
        }
    }
    // A selection of nothing but empty entries leaves nothing to clear, so no question is asked.
    if (!validSeen)
        return true;

    // Unlike in ConfirmClearChannel, ask false does not silence the question: it drops the list of
    // users and falls through to the general warning, which also covers channels that nothing
    // uses.
    if (usedSeen && ask) {
        form.UsedSummary->SetShowDestinations(true);
        form.UsedSummary->SetDisplayOption(ChannelSummaryListedChannels);
        form.UsedSummary->Populate(*tree);
        form.LabelFirstLine->setText(QStringLiteral("The selected channels are used by the following functions :"));
        form.LabelSecondLine->setText(QStringLiteral("Are you sure you want to clear the selected channels ?"));
        form.ArrangeControls();
        return form.exec() == IDYES;
    }
    return ShowMessageBox(QStringLiteral("Warning: This action will clear all of the selected channels and their "
                                         "calibrations.\n\nDo you want to continue ?"),
                          QStringLiteral("Clear Channels"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1)
        == IDYES;
}

bool ConfirmWarning(const std::string& question)
{
    // Null when no window of the program is active; the caption is then empty.
    const QWidget* active = QApplication::activeWindow();
    return ShowMessageBox(AnsiToUnicode(question), active != nullptr ? active->windowTitle() : QString(),
                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
        == IDYES;
}

// ---- Display helpers -------------------------------------------------------------

void ShowChannelName(const CDeviceConfig* config, QWidget* control, std::int16_t id)
{
    if (control == nullptr)
        return;
    // There are three outcomes: an empty field stays blank, a listed channel gives its name, and a
    // missing configuration, list or entry gives "Channel Not Found".
    QString text;
    if (id > 0) {
        const ChannelList* list = config != nullptr ? config->GetChannelList() : nullptr;
        text = list != nullptr && list->HasChannel(id)
            ? AnsiToUnicode(list->GetChannelName(id, std::string(), std::string()))
            : QStringLiteral("Channel Not Found");
    }
    // Setting the property by name serves labels and edits without a cast. On a widget lacking a
    // text property, Qt merely stores a dynamic property and nothing is shown.
    control->setProperty("text", text);
}

DisplayUnits GetChannelBaseUnits(const CChannelListFiler* filer, std::int16_t id)
{
    CHANNEL_LIST_ENTRY entry;
    // A null filer raises the same Exception as an unlisted id, so the text helpers below handle
    // both in one catch.
    if (filer == nullptr || !filer->GetChannelList()->TryGetChannel(id, entry))
        throw Exception("Could not get channel data for base units.");
    const DisplayUnits base = DisplayUnits::GetBaseUnits(entry.DataType);
    // Only the units come from the base; the scale is the entry's own DecimalExponent, so two
    // channels of one data type may differ in it.
    return DisplayUnits(entry.DataType, base.GetUnits(), entry.DecimalExponent, -1);
}

QString ChannelResolutionText(const CChannelListFiler* filer, std::int16_t id)
{
    // An unlisted id is an ordinary case for a display field, so its Exception becomes empty text
    // here.
    try {
        return AnsiToUnicode(GetChannelBaseUnits(filer, id).GetResolutionText());
    } catch (const Exception&) {
        return QString();
    }
}

QString ChannelUnitsDescription(const CChannelListFiler* filer, std::int16_t id)
{
    try {
        return AnsiToUnicode(GetChannelBaseUnits(filer, id).GetUnitsDescription());
    } catch (const Exception&) {
        return QString();
    }
}

void ShowChannelResolution(const CChannelListFiler* filer, QWidget* control, std::int16_t id)
{
    // An unlisted id blanks the control instead of leaving the previous channel's text standing.
    if (control != nullptr)
        control->setProperty("text", ChannelResolutionText(filer, id));
}
