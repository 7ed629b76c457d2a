#pragma once

#include "online/live_values.h"

#include <functional>
#include <memory>

class QWidget;
class RemoteController;
class TTelemetryGauge;

// The kind tags of gauges: a gauge's Tag, the Tag of the menu items that make
// it and the tag of its item in layout files and on the clipboard.
enum GaugeKindTag : int {
    kTagBarGauge1 = 1,
    kTagChartRecorder1 = 2,
    kTagDialGauge1 = 3,
    kTagTrackMap1 = 4,
    kTagNumericDisplay = 5,
    kTagXYGraph = 6,
    kTagWarningLight = 7,
    kTagLogoDisplay = 8,
    kTagSteeringWheel = 9,
    kTagCompass = 10,
    kTagChartRecorder2 = 11,
    kTagTrackMap2 = 12,
    kTagBarGauge2 = 13,
    kTagDialGauge2 = 14,
    kTagNumericList = 15,
    kTagBackgroundPicture = 100,
    kTagDefaultFont = 101,
    kTagRemoteControlButton = 200,
    kTagSimulateGaugeBar = 201,
    kTagSimulateGaugeButton = 202,
    kTagSimulateGaugeBeacon = 203,
};

// Makes a gauge of one kind owned by owner (not yet shown).
using GaugeCreator = std::function<std::unique_ptr<TTelemetryGauge>(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds)>;
using InputGaugeCreator = std::function<std::unique_ptr<TTelemetryGauge>(
    QWidget* owner, RemoteController* controller, std::shared_ptr<const TelemetrySlotIds> slotIds)>;

// What the window's Add command sets on a new gauge of the kind beyond its
// size and colour (the bar's colour, the dial's marker style); may be empty.
using NewGaugeDefaults = std::function<void(TTelemetryGauge& gauge)>;
// Makes the newer kind of an older gauge read from a layout or the
// clipboard, a copy of its state, owned as the new gauge's kind is owned.
using GaugeUpgrader = std::function<std::unique_ptr<TTelemetryGauge>(
    TTelemetryGauge& old, QWidget* inputParent, QWidget* owner, RemoteController* controller,
    std::shared_ptr<const TelemetrySlotIds> slotIds)>;

// Each kind registers its maker once, from its own file, while the program
// starts:
//   namespace { const bool kRegistered = RegisterGaugeKind(kTagX, MakeX); }
// Answers true; a second maker for a tag replaces the first.
bool RegisterGaugeKind(int tag, GaugeCreator creator, NewGaugeDefaults defaults = {});
bool RegisterInputGaugeKind(int tag, InputGaugeCreator creator, NewGaugeDefaults defaults = {});
// An older kind's tag and what it becomes (1 -> 13, 2 -> 11, 3 -> 14, 4 -> 12,
// 200 -> 202), from the newer kind's file.
bool RegisterGaugeUpgrade(int oldTag, GaugeUpgrader upgrader);
// The upgrade of the kinds that become a newer kind of tags 1 to 15: the
// newer kind made by its tag, then AssignGauge from the old one.
GaugeUpgrader UpgradeByAssign(int newTag);

bool HasGaugeKind(int tag);
bool HasInputGaugeKind(int tag);
// Empty for a kind without defaults or without a registration.
NewGaugeDefaults NewGaugeDefaultsOf(int tag);
// Empty when the tag's kind is not upgraded.
GaugeUpgrader GaugeUpgraderOf(int tag);

// A new gauge of the kind with its Tag set, or none for a tag no kind has.
std::unique_ptr<TTelemetryGauge> CreateGaugeByTag(int tag, QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds);
std::unique_ptr<TTelemetryGauge> CreateInputGaugeByTag(int tag, QWidget* owner, RemoteController* controller,
                                                       std::shared_ptr<const TelemetrySlotIds> slotIds);
