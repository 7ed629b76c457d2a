/*
 * Holds a working copy of the lap settings block between its load from the device image and its
 * write back, and answers the questions a lap timing window asks about channels, beacons and
 * units. The constructor copies the block out and opens an ident session on the document, edits
 * touch just the copy, Commit writes the whole block back, and the destructor closes the session.
 * The beacon check is the largest part: it finds what generates the beacon channel, compares that
 * with the selected beacon type and puts mismatches to the user. Selector items carry their type
 * or unit id as item data, so lookups there go by data and not by text.
 */
#include "setup/calculations/lap_time_number_helper.h"

#include "channels/dictionary/channel_list.h"
#include "channels/units/display_units.h"
#include "channels/units/unit_tables.h"
#include "config/document/device_config_helper_t.h"
#include "config/document/device_config_t.h"
#include "config/document/device_tree_utils.h"
#include "config/tree/calc_sections.h"
#include "config/tree/device_config_tree.h"
#include "details/details_collection.h"
#include "details/event_details.h"
#include "device/device_pin.h"
#include "foundation/prompt.h"
#include "platform/exception.h"
#include "setup/calculations/calculation_controls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

constexpr std::int32_t kDistanceDataType = 3;
constexpr std::int32_t kFlagCan = 128;
constexpr std::int32_t kFlagRs232 = 256;
constexpr std::int32_t kFlagDigital = 16;
constexpr std::int32_t kFlagInput = 8;

const char* const kMultipleSourcesCaption = "Multiple Beacon Channels Sources";
const char* const kVenueCaption = "Lap Time and Number Setup";

// Null stands for both "no document" and "no lap settings in this image", so callers need a single
// test. The pointer leads into the document's own image and is for immediate use, not for keeping.
const std::uint8_t* SettingsBlock(const CDeviceConfigT<Dev_WFT>* document)
{
    const std::uint8_t* block = nullptr;
    if (document == nullptr || !GetLapTimeNumberSettings(document->GetConstImage(), block))
        return nullptr;
    return block;
}

// The unit that values of the data type are stored in: no scaling, no offset.
std::int16_t BaseUnitId(std::int32_t dataType)
{
    // The first unit with equal multiplier and divisor, such as 1/1, and with zero offset and
    // exponent wins. With no such unit the result is id 0.
    for (const UNITS_INFO& units : CUnitInfoMgr::Instance().GetUnits(dataType))
        if (units.Multiplier == units.Divisor && units.Offset == 0 && units.Exponent == 0)
            return units.Id;
    return 0;
}

std::string NotGeneratedText(const std::string& name, const char* remedy)
{
    return "Functions have been configured that require a " + name +
           " Beacon channel.This channel is not being generated.\n\n" + remedy;
}

} // namespace

// The cast gives null for a configuration of another device type, and the methods that call into
// the document test for that. Without a settings block the copy keeps its default values.
CLapTimeNumberHelper::CLapTimeNumberHelper(CDeviceConfig* document, QString title)
    : m_document(dynamic_cast<CDeviceConfigT<Dev_WFT>*>(document)), m_title(std::move(title))
{
    if (const std::uint8_t* block = SettingsBlock(m_document))
        std::memcpy(&Settings, block, sizeof(Settings));
    // Opens the session that AddGeneratedChannel adds to; the destructor ends it.
    if (m_document != nullptr)
        m_document->BeginIdentChanges();
}

// Runs after OK as well as after Cancel, so idents added during the session do not outlive the
// helper in either case.
CLapTimeNumberHelper::~CLapTimeNumberHelper()
{
    if (m_document != nullptr)
        m_document->ResetIdentChanges();
}

// Overwrites the whole block, including fields no control shows, which is why the constructor has
// to load the block first. The test before the edit means that a document without the block is
// never opened for writing.
void CLapTimeNumberHelper::Commit()
{
    if (SettingsBlock(m_document) == nullptr)
        return;
    m_document->WriteImage().Edit([this](std::span<std::uint8_t> image) {
        std::uint8_t* block = nullptr;
        // Looked up again because the edit hands over its own writable span; the pointer from the
        // check above is const and belongs to the read view.
        GetLapTimeNumberSettings(image, block);
        std::memcpy(block, &Settings, sizeof(Settings));
    });
}

// With no document or no document helper there is no limit to exceed, so the answer is true. The
// true argument is passed on to the count check.
bool CLapTimeNumberHelper::CheckChannelLimit()
{
    CDeviceConfigHelperT<Dev_WFT>* helper = m_document != nullptr ? m_document->GetHelperT() : nullptr;
    return helper == nullptr || helper->CheckChannelCount(true);
}

// Here a missing document gives false, the opposite default to CheckChannelLimit: nothing is
// generated, so any id is free to take.
bool CLapTimeNumberHelper::IsChannelGenerated(std::int16_t id)
{
    CDeviceConfigHelperT<Dev_WFT>* helper = m_document != nullptr ? m_document->GetHelperT() : nullptr;
    return helper != nullptr && helper->IsChannelAvailable(id);
}

// Notes an id in the session opened by the constructor, so that a channel picked in the window is
// known to the document before Commit.
void CLapTimeNumberHelper::AddGeneratedChannel(std::int16_t id)
{
    if (m_document != nullptr)
        m_document->AddIdent(id);
}

// Ids of 0 or below mean "no channel" and give an empty text, while a positive id that cannot be
// resolved gives a visible one. Without a channel list, id 0 yields "" and id 57 yields "Channel
// Not Found".
std::string CLapTimeNumberHelper::GetChannelName(std::int16_t id) const
{
    if (id <= 0)
        return {};
    const ChannelList* list = m_document != nullptr ? m_document->GetChannelList() : nullptr;
    return list != nullptr ? list->GetChannelName(id, "Channel Not Found", "") : "Channel Not Found";
}

std::string CLapTimeNumberHelper::GetPointGeneratorChannelName() const
{
    return GetChannelName(Settings.GpsPointGeneratorInput.ID);
}

bool CLapTimeNumberHelper::GetChannelGenerator(std::int16_t id, std::string& text)
{
    return FindChannelGenerator(m_document, id, text);
}

// Fills an output that has no channel yet. With channel 0 and a free default of 57, channel
// becomes 57; if 57 is already generated, the user is told and channel stays 0. A channel that is
// already set is left alone. The result is true on every path, so the outcome has to be read from
// channel.
bool CLapTimeNumberHelper::ApplyDefaultOutputChannel(const std::string& name, std::int16_t defaultChannel,
                                                     std::int16_t& channel)
{
    if (channel != 0 || defaultChannel <= 0)
        return true;
    if (!IsChannelGenerated(defaultChannel)) {
        channel = defaultChannel;
        return true;
    }
    std::string text = "The default channel for the " + name + " Output is \"" + GetChannelName(defaultChannel) +
                       "\".This channel is already being generated";
    std::string generator;
    // The generator's description is optional: when none is found the sentence simply ends with a
    // full stop.
    if (GetChannelGenerator(defaultChannel, generator))
        text += " by\n\n\"" + generator + "\".";
    else
        text += ".";
    text += "\n\nYou will need to manually select a different channel for this Output.";
    Warn(text, m_title, MB_OK);
    channel = 0;
    return true;
}

// Blanks the entries as well as the count, because Commit copies the whole block and old
// conditions would otherwise go into the image behind a count of 0.
void CLapTimeNumberHelper::ClearResetConditions()
{
    std::fill(std::begin(Settings.ResetConditions), std::end(Settings.ResetConditions), COMPARISON{});
    Settings.ResetConditionCount = 0;
}

// The counter is a zero-based index, 0 or 1; any other value is ignored, which keeps the array
// access below in range.
void CLapTimeNumberHelper::ClearPresetConditions(int counter)
{
    if (counter < 0 || counter > 1)
        return;
    LAP_COUNTER_SETTINGS& lapCounter = Settings.LapCounters[counter];
    std::fill(std::begin(lapCounter.PresetConditions), std::end(lapCounter.PresetConditions), COMPARISON{});
    lapCounter.PresetConditionCount = 0;
}

// Units 0 selects the first entry of the distance selector, since FillDistanceUnits uses this
// field as an index and not as a unit id.
void CLapTimeNumberHelper::ResetGpsSettings()
{
    Settings.GpsDetectionRadius = lap_settings::kDefaultRadius;
    Settings.GpsRadiusUnits = 0;
    Settings.GpsBeaconOutput = CHANX{};
    Settings.GpsPointGeneratorInput = CHANX{};
}

// Two unused outputs do not clash: IDs 0 and 0 give false, 57 and 57 give true, 57 and 58 give
// false.
bool CLapTimeNumberHelper::LapCounterOutputsClash() const
{
    const std::int16_t first = Settings.LapCounters[0].Output.ID;
    return first > 0 && first == Settings.LapCounters[1].Output.ID;
}

// Derives the decimals from the output channel's exponent, so it has to run again after the lap
// speed output changes. An exponent of -1 gives 1 decimal and -2 gives 2. No channel, or one the
// list does not know, gives 0.
void CLapTimeNumberHelper::UpdateLapSpeedDecimals()
{
    CHANNEL_LIST_ENTRY entry{};
    const ChannelList* list = m_document != nullptr ? m_document->GetChannelList() : nullptr;
    const std::int16_t id = Settings.LapSpeedOutput.ID;
    if (id > 0 && list != nullptr && list->TryGetChannel(id, entry))
        Settings.LapSpeedDecimals = static_cast<std::int16_t>(-entry.DecimalExponent);
    else
        Settings.LapSpeedDecimals = 0;
}

void CLapTimeNumberHelper::FillBeaconTypes(QComboBox& selector)
{
    selector.clear();
    // Relies on kBeaconNone being the value just after the last real type, so it gets no item of
    // its own. The type goes in as item data, which the lookups below read back.
    for (int type = kBeaconSwitchedOutput; type < kBeaconNone; ++type)
        selector.addItem(QString::fromUtf8(lap_settings::BeaconTypeText(type)), type);
    selector.setCurrentIndex(0);
}

// Leaves the current selection as it is when the type is kBeaconNone or has no item.
void CLapTimeNumberHelper::SelectBeaconType(QComboBox& selector, int type)
{
    if (type == kBeaconNone || selector.count() == 0)
        return;
    const int items = std::min(selector.count(), static_cast<int>(kBeaconNone));
    for (int item = 0; item < items; ++item) {
        if (selector.itemData(item).toInt() == type) {
            selector.setCurrentIndex(item);
            return;
        }
    }
}

// The test for kBeaconNone comes first because GetBeaconType also returns that value for a
// selector without a current item; the two must not count as a match.
bool CLapTimeNumberHelper::IsBeaconType(const QComboBox& selector, int type)
{
    if (type == kBeaconNone || selector.count() == 0)
        return false;
    return GetBeaconType(selector) == type;
}

int CLapTimeNumberHelper::GetBeaconType(const QComboBox& selector)
{
    // With no current item Qt returns an invalid variant, and toInt on that would give 0, which
    // could be mistaken for a type.
    const QVariant value = selector.currentData();
    return value.isValid() ? value.toInt() : kBeaconNone;
}

TFormConditionPanel* CLapTimeNumberHelper::CreateConditionPanel(int capacity, QWidget* placeholder,
                                                                const COMPARISON* comparisons,
                                                                std::function<void()> onChange, QWidget* owner)
{
    return PlaceConditionPanel(owner, capacity, 0, m_document, placeholder, comparisons, std::move(onChange));
}

// Clears the result first, so false always comes with an empty source. Input pins are asked before
// the configuration tree because a pin can tell Speed and Switch apart, which the tree's flags do
// not; the tree then covers sources that are not pins, such as communications.
bool CLapTimeNumberHelper::GetBeaconChannelSource(BeaconChannelSource& source)
{
    source = BeaconChannelSource{};
    if (m_document == nullptr || !IsChannelGenerated(lap_settings::kBeaconChannel))
        return false;
    if (IInputPin* pin = FindInputPinByChannel(m_document->GetRootDevice(), lap_settings::kBeaconChannel)) {
        source.Digital = pin->IsDigital();
        source.Speed = pin->IsSpeed();
        source.Switch = pin->IsSwitch();
        source.Input = true;
        return true;
    }
    std::unique_ptr<CConfigTreeBase> tree;
    if (!m_document->CreateConfigTree(tree, 0))
        return false;
    auto* deviceTree = dynamic_cast<CDeviceConfigTree<Dev_WFT>*>(tree.get());
    if (deviceTree == nullptr)
        return false;
    // Set before the lookup, as this temporary tree serves just to find one channel.
    deviceTree->SetReportConflicts(false);
    const RQVChannel<Dev_WFT>* channel = deviceTree->FindChannelById(lap_settings::kBeaconChannel);
    const RQVSystem<Dev_WFT>* system = channel != nullptr ? channel->GetSource() : nullptr;
    if (system == nullptr)
        return false;
    // The tree is owned by this function, so the flags are taken out as plain values before it is
    // destroyed.
    const std::int32_t flags = system->GetFlags();
    // The flags are separate bits and can combine: 136 is 128 + 8, so it reads as CAN and as an
    // input, which is what a WN2 beacon needs. Speed and Switch stay false on this path.
    source.Can = (flags & kFlagCan) != 0;
    source.Rs232 = (flags & kFlagRs232) != 0;
    source.Digital = (flags & kFlagDigital) != 0;
    source.Input = (flags & kFlagInput) != 0;
    return true;
}

// The order decides when several kinds are set: a source that is both Digital and Speed is called
// "Digital". A source of no known kind gives an empty text.
std::string CLapTimeNumberHelper::SourceKindText(const BeaconChannelSource& source)
{
    if (source.Digital)
        return "Digital";
    if (source.Can)
        return "Can";
    if (source.Rs232)
        return "RS232";
    if (source.Speed)
        return "Speed";
    if (source.Switch)
        return "Switch";
    return {};
}

// False means that the caller should not go on: a control is missing or the user chose Cancel. The
// warnings with just an OK button inform and still return true, so a configuration without a
// beacon source can be kept.
bool CLapTimeNumberHelper::CheckBeaconChannel(const QComboBox* selector, const QRadioButton* coordinate,
                                              const QRadioButton* pushButton)
{
    if (selector == nullptr || coordinate == nullptr || pushButton == nullptr)
        return false;
    const int type = GetBeaconType(*selector);
    // The radio buttons count only for the GPS type, since they can stay checked while another
    // type is selected.
    const bool coordinateTrigger = type == kBeaconGps && coordinate->isChecked();
    const bool pushButtonTrigger = type == kBeaconGps && pushButton->isChecked();
    BeaconChannelSource source;
    const bool hasSource = GetBeaconChannelSource(source);
    const std::string kind = SourceKindText(source);

    // The coordinate trigger generates the channel itself, so it enters here even without a source
    // and skips the "not being generated" warnings at the end. With no source it then leaves at
    // the Input test.
    if (hasSource || coordinateTrigger) {
        const bool anyKind = source.Digital || source.Can || source.Rs232 || source.Speed || source.Switch;
        if (coordinateTrigger && hasSource && anyKind) {
            Warn("The beacon type is currently set to GPS (Coordinate Trigger) which generates the Beacon "
                 "channel.Currently the Beacon channel is also being generated by an incorrect " +
                     kind + " Input pin.\n\nThe Beacon channel must be deleted from the incorrect Input section.",
                 QString::fromUtf8(kMultipleSourcesCaption), MB_OK | MB_ICONWARNING);
            return true;
        }
        // Tested ahead of Input and whatever the type, because RS232 is not accepted for any
        // beacon. Just the suggested remedy depends on the type.
        if (source.Rs232) {
            std::string text = "The Beacon channel is being generated by an RS232 input. RS232 "
                               "communicationsinputs cannot be used to generate the Beacon channel.\n\nThe Beacon "
                               "channel must be deleted from the RS232 communcations setup, then ";
            text += type == kBeaconWn2 ? "theWN2 template should be loaded into the CAN Communications setup."
                                       : "aDigital Input should be configured to generate the Beacon channel.";
            Warn(text, m_title, MB_OK | MB_ICONWARNING);
            return true;
        }
        // A source that is not an input is accepted without a look at its kind; the rules below
        // concern inputs.
        if (!source.Input)
            return true;
        std::string text;
        // For example, WN2 with a Digital pin has Can false, so the text names a "Digital" input
        // and the user gets the OK/Cancel question.
        if (type == kBeaconWn2 && !source.Can) {
            text = "The beacon type is currently set to WN2. WN2 Beacon channels must be generated bya CAN input. "
                   "Currently the Beacon channel is being generated by a " +
                   kind + " Input, which is incorrect for this type of beacon.\n\nThe Beacon channel must be "
                          "deleted from the " +
                   kind + " Input section, then theWN2 template should be loaded into the CAN Communications setup.";
        } else if (type == kBeaconSwitchedOutput && !source.Digital && !source.Speed && !source.Switch) {
            text = "The beacon type is currently set to Switched Output Beacon / WNX. Switched Output Beacon / WNX "
                   "Beacon channels must be generated by a Digital or a Speed or a Switch input pin. Currently the "
                   "Beacon channel is being generated by an " +
                   kind + " incorrect Input pin.\n\nThe Beacon channel must be deleted from the Input section that "
                          "it is currently in, and a Digital or a Speed or a Switch input should be configured to "
                          "generate the Beacon channel.";
        } else if (type == kBeaconWnxSplits && !source.Digital && !source.Speed) {
            // Stricter than the rule above: a Switch pin satisfies a switched output beacon but
            // not one with splits.
            text = "The beacon type is currently set to WNX with Splits. WNX with Splits Beacon channels must be "
                   "generated by a Digital or a Speed input pin. Currently the Beacon channel is being generated "
                   "by an " +
                   kind + " incorrect Input pin.\n\nThe Beacon channel must be deleted from the Input section that "
                          "it is currently in, and a Digital or a Speed input should be configured to generate the "
                          "Beacon channel.";
        }
        // Empty when the input suits the type, or when the type has no rule here, such as the
        // button beacon or the GPS push button.
        if (text.empty())
            return true;
        // Cancel keeps the window open so that the source can be put right.
        return Warn(text, m_title, MB_OKCANCEL | MB_ICONWARNING) != IDCANCEL;
    }

    // Reached when nothing generates the beacon channel and the coordinate trigger is off. GPS
    // with neither trigger checked gets no warning.
    if (type == kBeaconWn2) {
        Warn(NotGeneratedText("WN2", "The WN2 template should be loaded into the CAN Communications setup."),
             m_title, MB_OK | MB_ICONWARNING);
    } else if (type == kBeaconSwitchedOutput || type == kBeaconWnxSplits || type == kBeaconButton ||
               pushButtonTrigger) {
        Warn(NotGeneratedText(lap_settings::BeaconTypeText(type),
                              "A Digital Input should be configured to generate the Beacon channel."),
             m_title, MB_OK | MB_ICONWARNING);
    }
    return true;
}

// Coordinates belong to a venue, so without a current one the user is sent to the venue details
// once. If there is still none afterwards, the call ends without opening the editor.
void CLapTimeNumberHelper::EditGpsCoordinates(QWidget* owner)
{
    IEventDetails& details = GetEventDetails();
    CVenue* venue = GetCurrentVenue();
    if (venue == nullptr) {
        PromptRequest request;
        request.Text = QStringLiteral("Please select a venue to continue.");
        request.Caption = QString::fromUtf8(kVenueCaption);
        request.Flags = MB_OK | MB_ICONINFORMATION;
        GetPromptSeam().Ask(request);
        details.ShowDetails(owner, kDetailsVenue);
        // Fetched again because the choice made in the details window is not visible through the
        // null pointer read earlier.
        venue = GetCurrentVenue();
        if (venue == nullptr)
            return;
    }
    // The venue is saved only when the editor reports true, so a refused edit writes nothing.
    if (details.EditGpsCoordinates(owner, venue->Data->VenueType, *venue))
        venue->Save();
}

void CLapTimeNumberHelper::FillDistanceUnits(QComboBox& selector) const
{
    // Filling happens once; a later call keeps the items and the user's current choice.
    if (selector.count() > 0)
        return;
    for (const UNITS_INFO& units : CUnitInfoMgr::Instance().GetUnits(kDistanceDataType))
        selector.addItem(QString::fromStdString(units.Name + " (" + units.Abbreviation + ")"), units.Id);
    selector.setCurrentIndex(Settings.GpsRadiusUnits);
}

// Converts by way of the raw value: the text is read in the old unit and written in the new one.
// With previousIndex 0 and the selector now on 2, the text is read with the unit at 0, rewritten
// with the unit at 2, and previousIndex becomes 2. Both steps must share data type and exponent,
// or the raw value would change its meaning.
void CLapTimeNumberHelper::ConvertRadiusText(QComboBox& selector, int& previousIndex, std::int32_t dataType,
                                             std::int16_t exponent, QLineEdit& radius)
{
    if (selector.count() == 0 || previousIndex < 0 || radius.text().isEmpty())
        return;
    const auto unitAt = [&selector, dataType](int index) -> std::int16_t {
        // An index outside the list, such as -1 for no selection, falls back to the unscaled unit
        // of the data type.
        return index >= 0 && index < selector.count() ? static_cast<std::int16_t>(selector.itemData(index).toInt())
                                                      : BaseUnitId(dataType);
    };
    try {
        const DisplayUnits from(dataType, unitAt(previousIndex), exponent, 0);
        const DisplayUnits to(dataType, unitAt(selector.currentIndex()), exponent, 0);
        const std::uint32_t raw = from.TextToRawU32(radius.text().toStdString());
        radius.setText(QString::fromStdString(to.RawU32ToText(raw, false)));
    } catch (const Exception&) {
        // A text that does not read stays as typed.
    }
    // Moves on even after a text that did not read, so the next change takes the text to be in the
    // unit now shown.
    previousIndex = selector.currentIndex();
}

// Goes through the prompt seam and returns the chosen button. That matters where Cancel is
// offered; callers with a lone OK button ignore it.
int CLapTimeNumberHelper::Warn(const std::string& text, const QString& caption, unsigned buttons) const
{
    PromptRequest request;
    request.Text = QString::fromStdString(text);
    request.Caption = caption;
    request.Flags = buttons;
    return GetPromptSeam().Ask(request);
}
