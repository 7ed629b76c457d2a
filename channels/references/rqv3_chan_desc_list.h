#pragma once

#include "channels/references/cfg_chan_desc_list.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The reference list over the third-generation image layout (the same for
// every device kind that uses it): the adders, and the walk of every section
// but the advanced maths code, which the per-device list adds. Building only
// reads the image.
class CRqv3ChanDescList : public CCfgChanDescList {
public:
    // References the sections give whatever the image holds, and the part of
    // them that the comms section gives.
    static constexpr std::size_t kFixedReferenceCount = 76705;
    static constexpr std::size_t kCommsReferenceCount = 69978;

    // Adders: each appends at the end of the list; offset is the byte offset
    // of the channel record in the image.
    void AddOutput(std::int32_t offset, const std::string& text);
    void AddInput(std::int32_t offset, const std::string& text);
    // The two operands of a condition: text + " first source" at offset and
    // text + " second source" at offset + 4 (both empty for an empty text).
    void AddInputPair(std::int32_t offset, const std::string& text);
    // An output that counts only while the word 20 bytes after it is 0.
    void AddCommsOutput(std::int32_t offset, const std::string& text);
    // A logging list entry, with its flag word 8 bytes after the record.
    void AddLoggedChannel(std::int32_t offset, const std::string& text);
    // The three inputs of an auxiliary output entry (at +0, +10 and +24),
    // qualified by the word at +22.
    void AddAuxOutputInputs(std::int32_t entryOffset, const std::string& text);
    // Both layouts of one comms block's channel list; the block's mode word
    // chooses which of them is live.
    void AddCommsChannels(std::int32_t listOffset, const std::string& prefix);

protected:
    // Empties the list, keeps the image and walks every section but the
    // advanced maths code. Reads of the image stay inside size bytes: a
    // short image gives the same fixed references, those past its end
    // reading 0; without an image the expander blocks give none.
    void BuildSections(const std::uint8_t* image, std::size_t size);
    void Rebuild() override { BuildSections(GetImage(), GetImageSize()); }

    // A word that decides which references there are, noted as such.
    std::uint16_t ReadStructureWord(std::int32_t offset);

private:
    CCfgChanDesc& Append(std::int32_t offset, bool output, const std::string& text);

    void WalkAlarms();
    void WalkShiftLights();
    void WalkRunningMinMax();
    void WalkComms();
    void WalkTelemetryGroups();
    void WalkDisplay();
    void WalkEngineLogs();
    void WalkDiagnosticLogs();
    void WalkSpeeds();
    void WalkFuelPrediction();
    void WalkTimers();
    void WalkLaps();
    void WalkGearDetection();
    void WalkAuxTables();
    void WalkAuxOutputs();
    void WalkUserConditions();
    void WalkLapGainLoss();
    void WalkChannelMaths();
    void WalkConstants();
    void WalkPidControllers();
    void WalkBitCombine();
    void WalkPreserved();
    void WalkShiftLightModules();
    void WalkPanelStudio();
    void WalkLogging();
    void WalkExpanderBlocks(std::int32_t blocksOffset);
};
