#pragma once

#include "channels/references/image_write_handle.h"
#include "config/tree/config_tree_base.h"
#include "config/tree/rqv_channel.h"
#include "config/tree/rqv_system.h"
#include "config/tree/tree_image_view.h"
#include "device/dash_logger_traits.h"
#include "device/kvr/dev_wft.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class CDeviceConfig;
template <class Dev>
class CDeviceConfigT;

// The configuration tree of one document: which function of the
// configuration writes each channel and which functions read it. Systems
// hang under up to three roots, "Connections", "Calculations" and
// "Functions"; every channel any system mentions has one node, shared by
// all of them. Built once, on the first query, from the document's image
// (through one bounded view of it); never updated afterwards.
//
// Builders are members. Each takes its parent system and the settings area
// of the image as a CTreeImageView (no area: nothing to build) and follows
// the same steps: create its system(s), add outputs (flag 2 on 32-bit
// values first) and inputs of the channel fields whose id is above 0, add
// condition lists with AddConditionInputs, set system flags, finish the
// sub-systems and then its own system.
//
// The table, timer, min/max and tell-tale, user condition, channel maths
// and advanced maths builders are defined beside the others in their own
// files (build_tables.cpp, build_timers.cpp, build_min_max.cpp,
// build_conditions.cpp, build_advanced_maths.cpp), each with its explicit
// instantiations for the four device kinds; BuildCalculations calls them at
// the marked place in device_config_tree_impl.h.
template <class Dev>
class CDeviceConfigTree : public CConfigTreeBase {
public:
    using System = RQVSystem<Dev>;
    using Channel = RQVChannel<Dev>;
    using Messages = std::vector<std::string>;

    // Root system type numbers.
    static constexpr std::int32_t kConnectionsType = 14;
    static constexpr std::int32_t kCalculationsType = 23;
    static constexpr std::int32_t kFunctionsType = 54;
    // Bytes of one condition (comparison) record; its first two fields are
    // the compared and the second channel records.
    static constexpr std::int32_t kComparisonBytes = 28;

    // A tree of the document; value is kept and not read. Unbuilt.
    CDeviceConfigTree(CDeviceConfigT<Dev>* config, std::int32_t value);
    // A tree over a document seen only through its base (no per-device
    // parts: GetDocument gives null).
    CDeviceConfigTree(CDeviceConfig& config, std::int32_t value);
    CDeviceConfigTree(const CDeviceConfigTree&) = delete;
    CDeviceConfigTree& operator=(const CDeviceConfigTree&) = delete;
    // Channel nodes first, then the root systems, then the messages.
    ~CDeviceConfigTree() override;

    // Virtual slots for the connection and function builders (built apart).
    virtual void BuildCommsSystems(System* connections);
    virtual void BuildFunctionSystems(System* functions);
    // True for every device kind; nothing asks it.
    virtual bool IsTreeAvailable() const { return true; }
    // False for every device kind: min/max outputs are named after their statistic.
    virtual bool UseGenericMinMaxRoles() const { return false; }
    virtual std::string GetShiftLightsName() const { return "Shift Lights"; }
    virtual std::string GetUserConditionsName() const { return "User Conditions"; }

    // Queries; each builds the tree first when it is not built.
    const std::vector<std::unique_ptr<System>>& GetRootSystems();
    // The first node whose record's id equals id; null when none. The node
    // made for id is found at once while its record still holds id.
    Channel* FindChannelById(std::int16_t id);
    const std::vector<std::unique_ptr<Channel>>& GetChannels();
    // "none", replaced by the source text of the id's node when a system
    // generates it; returns whether it was replaced.
    bool GetChannelSourceText(std::int16_t id, std::string& text);
    // Whether any system, roots first and their children depth first, has
    // every bit of mask among its flags.
    bool HasSystemWithFlags(std::int32_t mask);

    bool IsBuilt() const { return m_built; }
    CDeviceConfigT<Dev>* GetDocument() const { return m_document; }
    CDeviceConfig* GetDeviceConfig() const { return m_config; }
    std::int32_t GetCreationValue() const { return m_value; }
    bool HasTelemetryLink() const { return m_telemetryLink; }
    void SetTelemetryLink(bool link) { m_telemetryLink = link; }

    // true also sets the collect-conflicts flag; false leaves it.
    void SetReportConflicts(bool report);
    bool GetReportConflicts() const { return m_reportConflicts; }
    void SetCollectConflicts(bool collect) { m_collectConflicts = collect; }
    bool GetCollectConflicts() const { return m_collectConflicts; }

    // Conflict messages: four lines per channel generated twice.
    const Messages& GetMessages() const { return m_messages; }
    void AddMessage(const std::string& line) { m_messages.push_back(line); }
    bool HasMessages() const { return !m_messages.empty(); }
    void ClearMessages() { m_messages.clear(); }
    // With conflict lines: shows them under the title "Incorrectly
    // Configured Channels" and returns true; otherwise false. Keeps the lines.
    bool CheckMultipleInputs();

    // The dictionary name of the node's channel, else "Undefined - <id>".
    std::string GetChannelName(const Channel* node) const;

    // The whole image of the document; no area when it has none. During a
    // build it is the bytes the build's write handle lends, which the build
    // writes X words through; outside a build it is only to read.
    CTreeImageView GetImageView() const;

    // Building primitives, used while the tree is being built.
    // Capitalises after the start, white space and "/"; lowers nothing.
    System* CreateSystem(const std::string& name, std::int32_t type, System* parent);
    // CapitaliseWords of the base name, directly followed by number.
    System* CreateNumberedSystem(const std::string& baseName, std::int32_t type, std::int32_t number,
                                 System* parent);
    // Discards a system without children and channels (the pointer is then
    // dead); a kept system without parent becomes the next root.
    void FinishSystem(System* system);
    // The node for the record's channel id, made on first use. When a node
    // exists and the record's X word is 0, the node's X word is written into
    // the record (inside the image only through the bounded view). Null for
    // a null record.
    Channel* GetChannel(CHANX* record);
    // The first node whose record holds id: the node made for id while its
    // record still holds it, else (for an id the index has, or always with
    // walkWhenUnindexed) the first found walking the nodes; null when none.
    Channel* NodeOf(std::int16_t id, bool walkWhenUnindexed) const;
    // The channel records of count comparisons at the start of area, as
    // inputs "<prefix>Condition n first input" / "... second input" (with
    // a prefix: "<prefix> condition n ..."). A count that does not fit the
    // area adds nothing.
    void AddConditionInputs(System* system, const CTreeImageView& comparisons, std::int32_t count,
                            const std::string& prefix);

    // The node of the channel field at offset of block as output / input
    // when the field is set (id above 0); for an output, flags are ORed into
    // the node first. A field outside block adds nothing.
    void AddOutputField(System* system, const CTreeImageView& block, std::int64_t offset, const std::string& role,
                        std::int32_t flags = 0);
    void AddInputField(System* system, const CTreeImageView& block, std::int64_t offset, const std::string& role);


    // The three roots, in order; run once by the first query.
    void Build();
    void BuildConnections();
    void BuildCalculations();
    void BuildFunctions();

    // Calculation builders.
    void BuildLapTimeSystem(System* parent, const CTreeImageView& block);
    void BuildSpeedDistanceSystem(System* parent, const CTreeImageView& block);
    void BuildLapGainLossSystem(System* parent, const CTreeImageView& block);
    void BuildGearDetectionSystem(System* parent, const CTreeImageView& block);
    void BuildFuelPredictionSystem(System* parent, const CTreeImageView& block);
    void BuildTableSystems(System* parent, const CTreeImageView& block);
    void BuildTimerSystems(System* parent, const CTreeImageView& block);
    void BuildMinMaxSystems(System* parent, const CTreeImageView& block);
    void BuildUserConditionSystems(System* parent, const CTreeImageView& block);
    void BuildChannelMathsSystems(System* parent, const CTreeImageView& block);
    void BuildAdvancedMathsSystem(System* parent, const CTreeImageView& block);
    // The constant channels (40 entries of 12 bytes), last of "Calculations".
    void BuildConstantsSystem(System* calculations, const CTreeImageView& block);

    // Connection builders (build_comms_dispatch.cpp, build_communications.cpp,
    // build_comms_items.cpp, build_devices.cpp). The template areas hold
    // serialCount / canCount whole templates at most; templates beyond the
    // area are not visited. No area for either: nothing is added.
    void AddCommunicationsSystems(System* parent, const CTreeImageView& serialTemplates, std::int32_t serialCount,
                                  const CTreeImageView& canTemplates, std::int32_t canCount);
    // The items of one template (its items area, from block offset 2) as
    // outputs (received) or inputs (transmitted) of list.
    void AddCommsItems(System* list, const CTreeImageView& itemsArea, bool transmit);
    // "Item <number>", or with option bit 0 the item's position, scaling and mask.
    std::string GetCommsItemDescription(const CTreeImageView& itemsArea, const CTreeImageView& item,
                                        std::int32_t number) const;
    // "Devices": one system per device slot in use, with its pins.
    void BuildDeviceSystems(System* parent, const CTreeImageView& deviceBlocks, const CTreeImageView& auxOutputs);
    // "Inputs " and, with output records, "Outputs" of one device.
    void AddPinoutSystems(System* device, const CTreeImageView& block, const CTreeImageView& outputs,
                          std::int32_t count);

    // Function block builders, run by BuildFunctionSystems in this order,
    // each with the "Functions" group and its settings area (no area when
    // the image lacks it). Each is defined as a template member in its own
    // header, which build_functions.cpp includes and instantiates:
    // build_logging.h, build_display.h, build_alarms.h, build_shift_lights.h,
    // build_pid_control.h, build_telemetry.h (both generations),
    // build_engine_logs.h (engine and diagnostic logs), build_preserve.h
    // (preserved channels and bit combines), build_shift_light_modules.h,
    // build_panel_studio.h.
    void BuildLoggingSystems(System* parent, const CTreeImageView& block);
    void BuildDisplaySystems(System* parent, const CTreeImageView& block);
    void BuildAlarmSystems(System* parent, const CTreeImageView& block);
    void BuildShiftLightSystems(System* parent, const CTreeImageView& block);
    void BuildPidControlSystems(System* parent, const CTreeImageView& block);
    void BuildTelemetrySystems(System* parent, const CTreeImageView& block);
    void BuildTelemetryV2Systems(System* parent, const CTreeImageView& block);
    void BuildEngineLogSystems(System* parent, const CTreeImageView& block);
    void BuildPreserveSystems(System* parent, const CTreeImageView& block);
    void BuildDiagnosticLogSystems(System* parent, const CTreeImageView& block);
    void BuildBitCombineSystems(System* parent, const CTreeImageView& block);
    void BuildShiftLightModuleSystems(System* parent, const CTreeImageView& block);
    void BuildPanelStudioChannelSystems(System* parent, const CTreeImageView& block);

    // Channel status of the configuration check, built first when needed:
    // bit 1 a channel read that no system generates, bit 4 a generated
    // channel without index that is not logged, bit 2 a channel a telemetry
    // system reads while no template talks to a telemetry device.
    std::int32_t CheckChannelSources();

private:
    void EnsureBuilt();
    // A system under the name as given, joined to its parent's children.
    System* AddSystem(std::string name, std::int32_t type, System* parent);

    CDeviceConfigT<Dev>* m_document = nullptr; // not owned
    CDeviceConfig* m_config = nullptr;         // the same document through its base
    std::vector<std::unique_ptr<System>> m_roots;
    // Root systems created and not yet finished.
    std::vector<std::unique_ptr<System>> m_unfinished;
    std::vector<std::unique_ptr<Channel>> m_channels;
    // The node GetChannel made for each channel id: ids above 0 (all a
    // built tree asks for) by position, null where none was made; the
    // others in the map.
    std::vector<Channel*> m_channelByPositiveId;
    std::unordered_map<std::int16_t, Channel*> m_channelById;
    // The node made for id; null when none was.
    Channel* IndexedNode(std::int16_t id) const;
    void IndexNode(std::int16_t id, Channel* node);
    bool m_built = false;
    // The bytes the write handle lends the build, while it runs.
    std::span<std::uint8_t> m_buildBytes;
    void BuildParts();
    // The X word of a record, through the build's bytes or a handle of its own.
    void WriteRecordX(CHANX* record, std::uint16_t x);
    bool m_telemetryLink = false;
    std::int32_t m_value = 0;
    bool m_reportConflicts = false;
    bool m_collectConflicts = false;
    Messages m_messages;
};

extern template class CDeviceConfigTree<Dev_WFT>;
extern template class CDeviceConfigTree<Dev_RQV3>;
extern template class CDeviceConfigTree<Dev_NQV3>;
extern template class CDeviceConfigTree<Dev_HQV3>;
extern template class RQVSystem<Dev_WFT>;
extern template class RQVSystem<Dev_RQV3>;
extern template class RQVSystem<Dev_NQV3>;
extern template class RQVSystem<Dev_HQV3>;
extern template class RQVChannel<Dev_WFT>;
extern template class RQVChannel<Dev_RQV3>;
extern template class RQVChannel<Dev_NQV3>;
extern template class RQVChannel<Dev_HQV3>;
