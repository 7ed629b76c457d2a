/*
 * Builds, on the first query, a graph linking each channel to the system writing it and the
 * systems reading it. Build holds the image's bytes while three root builders run in turn; they
 * create systems, add channel fields as outputs or inputs, and let FinishSystem drop the empty
 * ones. GetChannel hands builders one shared node per id, so an output from one builder meets an
 * input from another there. The tree owns the nodes and root systems, a system owns its children,
 * and other links are plain pointers.
 */
#pragma once

// Members of the configuration tree, its systems and its channel nodes;
// included only where the four device kinds are instantiated.

#include "config/document/device_config_t.h"
#include "config/tree/calc_sections.h"
#include "config/tree/calc_item_sections.h"
#include "config/tree/device_config_tree.h"
#include "config/tree/function_sections.h"
#include "config/memo_message_seam.h"
#include "channels/dictionary/channel_list.h"
#include "device/device_config.h"
#include "foundation/prompt.h"
#include "foundation/string_utils.h"

#include <algorithm>
#include <cstdio>

// ---- RQVChannel ----

template <class Dev>
std::int16_t RQVChannel<Dev>::GetChannelId() const
{
    // Read from the record on each call, not cached, so the id follows edits to the record; NodeOf
    // relies on this.
    return m_record != nullptr ? ReadChanxId(m_record) : 0;
}

template <class Dev>
std::uint16_t RQVChannel<Dev>::GetChanxX() const
{
    return m_record != nullptr ? ReadChanxX(m_record) : 0;
}

template <class Dev>
CDeviceConfigT<Dev>* RQVChannel<Dev>::GetDeviceConfig() const
{
    return m_tree != nullptr ? m_tree->GetDocument() : nullptr;
}

template <class Dev>
bool RQVChannel<Dev>::GetSourceText(std::string& text) const
{
    if (m_source == nullptr)
        return false;
    text = m_source->GetPath() + " " + m_source->GetOutputRole(this);
    return true;
}

// ---- RQVSystem ----

template <class Dev>
RQVSystem<Dev>::~RQVSystem()
{
    // The tree's destructor destroys the nodes before the systems, so these entries may point at
    // dead nodes: drop them without following the pointers.
    m_children.clear();
    m_outputs.clear();
    m_inputs.clear();
}

template <class Dev>
void RQVSystem<Dev>::AddChild(std::unique_ptr<RQVSystem> child)
{
    m_children.push_back(std::move(child));
}

// Hands ownership back with the parent link cleared; a caller that ignores the result destroys the
// child, as FinishSystem does. Null when child is not directly below this system.
template <class Dev>
std::unique_ptr<RQVSystem<Dev>> RQVSystem<Dev>::RemoveChild(RQVSystem* child)
{
    std::unique_ptr<RQVSystem> removed;
    for (auto it = m_children.begin(); it != m_children.end();) {
        if (it->get() == child) {
            removed = std::move(*it);
            it = m_children.erase(it);
        } else {
            ++it;
        }
    }
    if (removed)
        removed->m_parent = nullptr;
    return removed;
}

template <class Dev>
void RQVSystem<Dev>::AddOutput(RQVChannel<Dev>* node, const std::string& role)
{
    RQVSystem* source = node->GetSource();
    // A system may add a channel again without a conflict only if it is itself the source and
    // carries the repeat flag, so that flag must be set before its outputs are added.
    const bool repeatAllowed = (m_flags & tree_flags::kSystemRepeatsOutputs) != 0 && source == this;
    // With collecting on, the first system to add a node stays its source, and the second is
    // reported and not entered. With collecting off nothing is reported, and the last one to add
    // it becomes the source.
    if (source != nullptr && m_tree != nullptr && m_tree->GetCollectConflicts() && !repeatAllowed) {
        m_tree->AddMessage(m_tree->GetChannelName(node));
        m_tree->AddMessage("\t- " + source->GetPath() + ":" + source->GetOutputRole(node));
        m_tree->AddMessage("\t- " + GetPath() + ":" + role);
        m_tree->AddMessage("");
        return;
    }
    // An existing entry under role is kept. Builders mostly add roles in
    // order, and then the end is the place without a search.
    m_outputs.emplace_hint(m_outputs.end(), role, node);
    node->SetSource(this);
}

template <class Dev>
void RQVSystem<Dev>::AddInput(RQVChannel<Dev>* node, const std::string& role)
{
    m_inputs.emplace_hint(m_inputs.end(), role, node); // after equal roles
    node->AddConsumer(this);
}

// Joins the names from below the root down, as a root gives an empty path. For example, "Timer 2"
// under "Timers" under "Calculations" gives "Timers Timer 2".
template <class Dev>
std::string RQVSystem<Dev>::GetPath() const
{
    if (m_parent == nullptr)
        return {};
    std::string path = m_parent->GetPath();
    if (!path.empty())
        path += ' ';
    return path + m_name;
}

template <class Dev>
std::string RQVSystem<Dev>::GetOutputRole(const RQVChannel<Dev>* node) const
{
    for (const auto& [role, output] : m_outputs)
        if (output == node)
            return role;
    return "Not generated";
}

// ---- CDeviceConfigTree ----

template <class Dev>
CDeviceConfigTree<Dev>::CDeviceConfigTree(CDeviceConfigT<Dev>* config, std::int32_t value)
    : m_document(config), m_config(config), m_value(value)
{
}

template <class Dev>
CDeviceConfigTree<Dev>::CDeviceConfigTree(CDeviceConfig& config, std::int32_t value)
    : m_config(&config), m_value(value)
{
}

template <class Dev>
CDeviceConfigTree<Dev>::~CDeviceConfigTree()
{
    m_channelByPositiveId.clear();
    m_channelById.clear();
    m_channels.clear();
    m_roots.clear();
    m_unfinished.clear();
    m_messages.clear();
}

template <class Dev>
void CDeviceConfigTree<Dev>::EnsureBuilt()
{
    if (!m_built)
        Build();
}

template <class Dev>
const std::vector<std::unique_ptr<RQVSystem<Dev>>>& CDeviceConfigTree<Dev>::GetRootSystems()
{
    EnsureBuilt();
    return m_roots;
}

template <class Dev>
RQVChannel<Dev>* CDeviceConfigTree<Dev>::FindChannelById(std::int16_t id)
{
    EnsureBuilt();
    return NodeOf(id, true);
}

template <class Dev>
RQVChannel<Dev>* CDeviceConfigTree<Dev>::NodeOf(std::int16_t id, bool walkWhenUnindexed) const
{
    Channel* const indexed = IndexedNode(id);
    // An index entry counts only while its record still holds the id. If a node was made for 12
    // and its record now says 15, asking for 12 goes on to the walk, which may find another node
    // or none.
    if (indexed != nullptr && indexed->GetChannelId() == id)
        return indexed;
    if (indexed == nullptr && !walkWhenUnindexed)
        return nullptr;
    // The records are read afresh: a write into the image may have given
    // the id to another node.
    for (const auto& node : m_channels)
        if (node->GetChannelId() == id)
            return node.get();
    return nullptr;
}

template <class Dev>
RQVChannel<Dev>* CDeviceConfigTree<Dev>::IndexedNode(std::int16_t id) const
{
    // Ids above 0 are positions in the vector; a position past its end means no node was made.
    if (id > 0) {
        const auto at = static_cast<std::size_t>(id);
        return at < m_channelByPositiveId.size() ? m_channelByPositiveId[at] : nullptr;
    }
    const auto found = m_channelById.find(id);
    return found != m_channelById.end() ? found->second : nullptr;
}

template <class Dev>
void CDeviceConfigTree<Dev>::IndexNode(std::int16_t id, Channel* node)
{
    if (id <= 0) {
        m_channelById.insert_or_assign(id, node);
        return;
    }
    const auto at = static_cast<std::size_t>(id);
    // Grows just far enough: with 100 entries, id 250 makes it 251, the new ones null. An existing
    // entry is replaced when its record has moved on to another id.
    if (at >= m_channelByPositiveId.size())
        m_channelByPositiveId.resize(at + 1, nullptr);
    m_channelByPositiveId[at] = node;
}

template <class Dev>
const std::vector<std::unique_ptr<RQVChannel<Dev>>>& CDeviceConfigTree<Dev>::GetChannels()
{
    EnsureBuilt();
    return m_channels;
}

template <class Dev>
bool CDeviceConfigTree<Dev>::GetChannelSourceText(std::int16_t id, std::string& text)
{
    text = "none";
    const Channel* node = FindChannelById(id);
    return node != nullptr && node->GetSourceText(text);
}

namespace tree_detail {

template <class System>
bool AnySystemHasFlags(const System& system, std::int32_t mask)
{
    // All bits must be on the same system: mask 6 is met by flags 7, but not by a parent with 2
    // and its child with 4. Mask 0 is met at once.
    if ((system.GetFlags() & mask) == mask)
        return true;
    for (const auto& child : system.GetChildren())
        if (AnySystemHasFlags(*child, mask))
            return true;
    return false;
}

} // namespace tree_detail

template <class Dev>
bool CDeviceConfigTree<Dev>::HasSystemWithFlags(std::int32_t mask)
{
    for (const auto& root : GetRootSystems())
        if (tree_detail::AnySystemHasFlags(*root, mask))
            return true;
    return false;
}

template <class Dev>
void CDeviceConfigTree<Dev>::SetReportConflicts(bool report)
{
    m_reportConflicts = report;
    // AddOutput records conflicts only with collecting on, so a report needs it. Build uses both
    // settings, so make them before the first query.
    if (report)
        m_collectConflicts = true;
}

template <class Dev>
bool CDeviceConfigTree<Dev>::CheckMultipleInputs()
{
    if (m_messages.empty())
        return false;
    MemoMessage message;
    message.Caption = "Incorrectly Configured Channels";
    message.TopText = "These channels are incorrectly configured to retrieve their values from multiple inputs:";
    message.BottomText = "Please ensure all channels have only one valid input.";
    message.Lines = m_messages;
    ShowMemoMessage(message);
    return true;
}

template <class Dev>
std::string CDeviceConfigTree<Dev>::GetChannelName(const Channel* node) const
{
    const std::int16_t id = node != nullptr ? node->GetChannelId() : 0;
    const ChannelList* dictionary = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    CHANNEL_LIST_ENTRY entry{};
    if (dictionary != nullptr && dictionary->TryGetChannel(id, entry))
        return FixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize);
    return "Undefined - " + std::to_string(id);
}

template <class Dev>
CTreeImageView CDeviceConfigTree<Dev>::GetImageView() const
{
    if (m_buildBytes.data() != nullptr)
        return CTreeImageView(m_buildBytes.data(), static_cast<std::int64_t>(m_buildBytes.size()));
    if (m_config == nullptr || m_config->GetConstImage() == nullptr)
        return {};
    // Read only: the one write outside a build takes a handle of its own.
    return CTreeImageView(const_cast<std::uint8_t*>(m_config->GetConstImage()),
                          static_cast<std::int64_t>(std::max(m_config->GetImageSize(), 0)));
}

template <class Dev>
void CDeviceConfigTree<Dev>::WriteRecordX(CHANX* record, std::uint16_t x)
{
    const auto write = [record, x](const CTreeImageView& image) {
        // A record in the image is written only through the bounded view;
        // one that straddles the image's end is left alone. Records outside
        // the image (maths expressions) are the document's own.
        if (image.Overlaps(record, sizeof(CHANX)))
            image.WriteChanxX(record, x);
        else
            WriteChanxXWord(record, x);
    };
    // A build already holds the handle's bytes, so no second Edit is opened inside the first.
    if (m_buildBytes.data() != nullptr || m_config == nullptr) {
        write(GetImageView());
        return;
    }
    m_config->WriteImage().Edit([&](std::span<std::uint8_t> bytes) {
        write(CTreeImageView(bytes.data(), static_cast<std::int64_t>(bytes.size())));
    });
}

namespace tree_detail {

inline bool IsSpaceByte(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Upper case at the start and after white space or "/"; nothing is lowered.
inline std::string CapitaliseSystemName(std::string name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        // For example, "lap gain/loss" becomes "Lap Gain/Loss". Testing i == 0 first keeps name[i
        // - 1] from reading before the start.
        const bool starts = i == 0 || IsSpaceByte(static_cast<unsigned char>(name[i - 1])) || name[i - 1] == '/';
        if (starts && name[i] >= 'a' && name[i] <= 'z')
            name[i] = static_cast<char>(name[i] - 'a' + 'A');
    }
    return name;
}

} // namespace tree_detail

template <class Dev>
RQVSystem<Dev>* CDeviceConfigTree<Dev>::CreateSystem(const std::string& name, std::int32_t type, System* parent)
{
    return AddSystem(tree_detail::CapitaliseSystemName(name), type, parent);
}

// A child belongs to its parent at once; a root waits in m_unfinished until FinishSystem moves it
// to m_roots or drops it. The returned pointer owns nothing.
template <class Dev>
RQVSystem<Dev>* CDeviceConfigTree<Dev>::AddSystem(std::string name, std::int32_t type, System* parent)
{
    auto system = std::make_unique<System>(std::move(name), type, parent, this);
    System* created = system.get();
    if (parent != nullptr)
        parent->AddChild(std::move(system));
    else
        m_unfinished.push_back(std::move(system));
    return created;
}

template <class Dev>
RQVSystem<Dev>* CDeviceConfigTree<Dev>::CreateNumberedSystem(const std::string& baseName, std::int32_t type,
                                                             std::int32_t number, System* parent)
{
    // Named once: no second capitalising after "/".
    return AddSystem(CapitaliseWords(baseName) + std::to_string(number), type, parent);
}

// Finish children before their parent: an empty child still listed makes the parent count as
// non-empty, so it would be kept.
template <class Dev>
void CDeviceConfigTree<Dev>::FinishSystem(System* system)
{
    if (system == nullptr)
        return;
    System* parent = system->GetParent();
    if (system->IsEmpty()) {
        if (parent != nullptr) {
            parent->RemoveChild(system); // destroyed here
            return;
        }
        std::erase_if(m_unfinished, [system](const auto& root) { return root.get() == system; });
        return;
    }
    if (parent != nullptr)
        return;
    auto it = std::find_if(m_unfinished.begin(), m_unfinished.end(),
                           [system](const auto& root) { return root.get() == system; });
    if (it != m_unfinished.end()) {
        m_roots.push_back(std::move(*it));
        m_unfinished.erase(it);
    }
}

template <class Dev>
RQVChannel<Dev>* CDeviceConfigTree<Dev>::GetChannel(CHANX* record)
{
    if (record == nullptr)
        return nullptr;
    const std::int16_t id = ReadChanxId(record);
    // While the tree is built only X words are written: an id the index
    // does not know is taken as new, without walking the nodes.
    if (Channel* node = NodeOf(id, false)) {
        // The node's own record, the first one met for the id, supplies the X word. If it holds 5,
        // a later record with 0 becomes 5 and one with 7 stays 7.
        if (ReadChanxX(record) == 0) {
            WriteRecordX(record, node->GetChanxX());
        }
        return node;
    }
    // Each node is its own heap object, so pointers in the index and the systems stay valid while
    // this vector grows.
    m_channels.push_back(std::make_unique<Channel>(this, record));
    IndexNode(id, m_channels.back().get());
    return m_channels.back().get();
}

template <class Dev>
void CDeviceConfigTree<Dev>::AddConditionInputs(System* system, const CTreeImageView& comparisons,
                                                std::int32_t count, const std::string& prefix)
{
    // Multiplying in 64 bits keeps a large count from overflowing before the bounds test. Three
    // comparisons need 84 bytes; if they do not fit, none is added, not even those that would.
    if (system == nullptr || count <= 0 || !comparisons.Fits(0, std::int64_t{count} * kComparisonBytes))
        return;
    for (std::int32_t i = 0; i < count; ++i) {
        // With i = 2 the record starts at 56 and its second channel at 60; prefix "Start" gives
        // the roles "Start condition 3 first input" and "Start condition 3 second input".
        const std::int64_t record = std::int64_t{i} * kComparisonBytes;
        // The roles are named only for comparisons that read a channel.
        if (!comparisons.IsChannelSet(record) && !comparisons.IsChannelSet(record + 4))
            continue;
        const std::string label =
            prefix + (prefix.empty() ? "C" : " c") + "ondition " + std::to_string(i + 1) + " ";
        AddInputField(system, comparisons, record, label + "first input");
        AddInputField(system, comparisons, record + 4, label + "second input");
    }
}

template <class Dev>
void CDeviceConfigTree<Dev>::AddOutputField(System* system, const CTreeImageView& block, std::int64_t offset,
                                            const std::string& role, std::int32_t flags)
{
    if (!block.IsChannelSet(offset))
        return;
    Channel* node = GetChannel(block.Chanx(offset));
    // The flags go on the shared node before AddOutput, so they stay even if that call reports a
    // conflict and refuses the output.
    if (flags != 0)
        node->SetFlags(flags);
    system->AddOutput(node, role);
}

template <class Dev>
void CDeviceConfigTree<Dev>::AddInputField(System* system, const CTreeImageView& block, std::int64_t offset,
                                           const std::string& role)
{
    if (!block.IsChannelSet(offset))
        return;
    // The node may have no source yet: a channel can be read before the builder that generates it
    // has run, as that builder later gets the same node.
    system->AddInput(GetChannel(block.Chanx(offset)), role);
}

// The order carries over to m_roots, and with collecting on it decides which of two generating
// systems is the source and which the conflict. An empty root is dropped, so a root's position in
// the vector is not fixed.
template <class Dev>
void CDeviceConfigTree<Dev>::BuildParts()
{
    BuildConnections();
    BuildCalculations();
    BuildFunctions();
}

// Builders must not call queries that build on demand, such as GetRootSystems or FindChannelById:
// m_built is still false while they run, so the query would start another build. GetChannel and
// NodeOf do not check it.
template <class Dev>
void CDeviceConfigTree<Dev>::Build()
{
    if (m_config != nullptr) {
        m_config->WriteImage().Edit([this](std::span<std::uint8_t> bytes) {
            // The destructor empties m_buildBytes however the lambda ends, also by an exception,
            // so GetImageView does not go on using the bytes after Edit.
            struct Lend {
                std::span<std::uint8_t>& held;
                ~Lend() { held = {}; }
            } lend {m_buildBytes};
            m_buildBytes = bytes;
            BuildParts();
        });
    } else {
        BuildParts();
    }
    // Set before the conflict message is shown, so a query made meanwhile finds the finished tree.
    // With reporting off, collected lines stay for GetMessages.
    m_built = true;
    if (m_reportConflicts && CheckMultipleInputs())
        ClearMessages();
}

template <class Dev>
void CDeviceConfigTree<Dev>::BuildConnections()
{
    System* connections = CreateSystem("Connections", kConnectionsType, nullptr);
    connections->SetFlags(tree_flags::kSystemConnection);
    BuildCommsSystems(connections);
    FinishSystem(connections);
}

template <class Dev>
void CDeviceConfigTree<Dev>::BuildCalculations()
{
    using namespace calc_sections;
    System* calculations = CreateSystem("Calculations", kCalculationsType, nullptr);
    const CTreeImageView image = GetImageView();
    BuildLapTimeSystem(calculations, image.Area(kLapTimeNumberOffset, kLapTimeNumberBytes));
    BuildSpeedDistanceSystem(calculations, image.Area(kSpeedDistanceOffset, kSpeedDistanceBytes));
    BuildLapGainLossSystem(calculations, image.Area(kLapGainLossOffset, kLapGainLossBytes));
    BuildGearDetectionSystem(calculations, image.Area(kGearDetectionOffset, kGearDetectionBytes));
    BuildFuelPredictionSystem(calculations, image.Area(kFuelPredictionOffset, kFuelPredictionBytes));
    BuildTableSystems(calculations, image.Area(kAuxTablesOffset, kAuxTablesBytes));
    BuildTimerSystems(calculations, image.Area(kTimersOffset, kTimersBytes));
    BuildMinMaxSystems(calculations, image.Area(kMinMaxOffset, kMinMaxBytes));
    BuildUserConditionSystems(calculations, image.Area(kUserConditionsOffset, kUserConditionsBytes));
    BuildChannelMathsSystems(calculations, image.Area(kChannelMathsOffset, kChannelMathsBytes));
    if (const CTreeImageView maths = image.Area(kAdvancedMathsOffset, kAdvancedMathsBytes))
        BuildAdvancedMathsSystem(calculations, maths);
    BuildConstantsSystem(calculations,
                         image.Area(function_sections::kConstants, function_sections::kConstantsBytes));
    // Set before FinishSystem, which destroys the root if it stayed empty; the pointer must not be
    // used after that call.
    calculations->SetFlags(tree_flags::kSystemCalculation);
    FinishSystem(calculations);
}

template <class Dev>
void CDeviceConfigTree<Dev>::BuildFunctions()
{
    System* functions = CreateSystem("Functions", kFunctionsType, nullptr);
    // A virtual call, so a derived tree may supply its own systems; this root gets no flag here,
    // unlike the other two.
    BuildFunctionSystems(functions);
    FinishSystem(functions);
}
