#pragma once

#include "display/display_records.h"

#include <string>

class ChannelList;

// The texts the mode tabs of the display setup window show for the items of
// one DISPLAY_MODE: each item's channel with its format or units, and a
// sample of how the value or the line looks on the display.
class CDisplayModeTexts {
public:
    explicit CDisplayModeTexts(const ChannelList& channels) : m_channels(channels) {}

    // A numeric or alpha item: empty without a channel, "Undefined - n" for
    // one the dictionary lacks.
    std::string ItemText(CDisplayBytes item) const;
    // "<sample>" of a numeric item at the position (0 top, 1 left, 2 right);
    // empty without a channel.
    static std::string NumericPreview(CDisplayBytes item, int position);
    // The two cells of the bar graph; false, leaving them, for a channel
    // the dictionary lacks.
    bool BarGraphTexts(CDisplayBytes bar, std::string& name, std::string& range) const;
    std::string GainLossText(CDisplayBytes gainLoss) const;
    // A layout sample of a bottom (or override) line; empty when none of its
    // items has a channel.
    static std::string LinePreview(CDisplayBytes line);
    // The caption of the bottom-line grids.
    static std::string BottomLabel(int usedLines, int usedOverrides);

private:
    const ChannelList& m_channels;
};
