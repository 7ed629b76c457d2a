#include "channels/references/rqv3_chan_desc_list.h"

#include "channels/references/image_sections.h"

#include <string>

namespace {

namespace is = image_sections;

std::string N(int number)
{
    return std::to_string(number);
}

// Comms blocks: four serial blocks, then the CAN blocks; the channel list of
// a block starts 2 bytes in, and its mode word lies kCommsModeWord further.
constexpr std::int32_t kRs232Blocks = 4;
constexpr std::int32_t kRs232BlockBytes = 8052;
constexpr std::int32_t kCanBlocks = 64;
constexpr std::int32_t kCanBlockBytes = 8044;
constexpr std::int32_t kCanBlocksStart = 32208;
constexpr std::int32_t kCommsListStart = 2;
constexpr std::int32_t kCommsModeWord = 7684;

// The second-generation telemetry packet table inside the comms section:
// its group count, and the groups packed from the table's start.
constexpr std::int32_t kTelemetryGroupCount = 548452;
constexpr std::int32_t kTelemetryGroups = 548548;
constexpr std::int32_t kTelemetryGroupsBytes = 7520;
constexpr std::int32_t kTelemetryHeaderBytes = 20;
constexpr std::int32_t kTelemetryEntryBytes = 8;

constexpr int kPanelStudioEntries = 200;
constexpr std::int32_t kPanelStudioHeaderBytes = 16;
constexpr std::int32_t kPanelStudioItemBytes = 8;

} // namespace

CCfgChanDesc& CRqv3ChanDescList::Append(std::int32_t offset, bool output, const std::string& text)
{
    CCfgChanDesc& desc = EditDescs().emplace_back(this, offset, offset + 2);
    desc.SetOutput(output);
    desc.SetDescription(text);
    return desc;
}

void CRqv3ChanDescList::AddOutput(std::int32_t offset, const std::string& text)
{
    Append(offset, true, text);
}

void CRqv3ChanDescList::AddInput(std::int32_t offset, const std::string& text)
{
    Append(offset, false, text);
}

void CRqv3ChanDescList::AddInputPair(std::int32_t offset, const std::string& text)
{
    if (text.empty()) {
        AddInput(offset, text);
        AddInput(offset + 4, text);
        return;
    }
    AddInput(offset, text + " first source");
    AddInput(offset + 4, text + " second source");
}

void CRqv3ChanDescList::AddCommsOutput(std::int32_t offset, const std::string& text)
{
    Append(offset, true, text).SetSuppressOffset(offset + 20);
}

void CRqv3ChanDescList::AddLoggedChannel(std::int32_t offset, const std::string& text)
{
    CCfgChanDesc& desc = Append(offset, false, text);
    desc.SetLogged(true);
    desc.SetThirdOffset(offset + 8);
}

void CRqv3ChanDescList::AddAuxOutputInputs(std::int32_t entryOffset, const std::string& text)
{
    for (const std::int32_t at : {0, 10, 24})
        Append(entryOffset + at, false, text).SetQualifierOffset(entryOffset + 22);
}

void CRqv3ChanDescList::AddCommsChannels(std::int32_t listOffset, const std::string& prefix)
{
    const std::int32_t modeWord = listOffset + kCommsModeWord;
    auto guard = [modeWord](CCfgChanDesc& desc, std::int16_t mode) {
        desc.SetEnableOffset(modeWord);
        desc.SetExpectedEnableValue(mode);
    };
    // Mode 0: one list of 256 channels.
    for (int n = 1; n <= 256; ++n) {
        const std::int32_t at = listOffset + 30 * (n - 1);
        AddCommsOutput(at, prefix + " channel " + N(n));
        guard(EditDescs().back(), 0);
        AddInput(at + 22, prefix + " source channel " + N(n));
        guard(EditDescs().back(), 0);
    }
    // Mode 1: sixteen message types of sixteen channels over the same bytes.
    for (int t = 1; t <= 16; ++t) {
        for (int c = 1; c <= 16; ++c) {
            const std::int32_t at = listOffset + 480 * (t - 1) + 30 * (c - 1);
            const std::string type = prefix + " message type " + N(t);
            AddCommsOutput(at, type + " channel " + N(c));
            guard(EditDescs().back(), 1);
            AddInput(at + 22, type + " source channel " + N(c));
            guard(EditDescs().back(), 1);
        }
    }
}

std::uint16_t CRqv3ChanDescList::ReadStructureWord(std::int32_t offset)
{
    NoteStructure(offset, 2);
    return CImageWord(GetImage(), GetImageSize(), offset).GetUnsigned();
}

void CRqv3ChanDescList::BuildSections(const std::uint8_t* image, std::size_t size)
{
    EditDescs().clear();
    SetImage(image, size);
    ForgetStructure();
    EditDescs().reserve(kFixedReferenceCount + 1024);

    WalkAlarms();
    WalkShiftLights();
    WalkRunningMinMax();
    WalkComms();
    WalkDisplay();
    WalkEngineLogs();
    WalkDiagnosticLogs();
    WalkSpeeds();
    WalkFuelPrediction();
    WalkTimers();
    WalkLaps();
    WalkGearDetection();
    WalkAuxTables();
    WalkAuxOutputs();
    WalkUserConditions();
    WalkLapGainLoss();
    WalkChannelMaths();
    WalkConstants();
    WalkPidControllers();
    WalkBitCombine();
    WalkPreserved();
    WalkShiftLightModules();
    WalkPanelStudio();
    WalkLogging();

    constexpr std::size_t kBlocksEnd = is::kExpanderBlocks + is::kExpanderBlockCount * is::kExpanderBlockBytes;
    if (image != nullptr && size < kBlocksEnd) {
        // No pointer is formed past a short image's end.
        WalkExpanderBlocks(is::kExpanderBlocks);
        return;
    }
    const std::uint8_t* blocks = nullptr;
    if (GetExpanderConfigBlocks(image, blocks) && blocks != nullptr)
        WalkExpanderBlocks(static_cast<std::int32_t>(blocks - image));
}

void CRqv3ChanDescList::WalkAlarms()
{
    const std::int32_t b = is::kAlarms;
    AddOutput(b + 11622, "alarm warning channel");
    for (int n = 1; n <= 48; ++n)
        AddOutput(b + 242 * (n - 1), "alarm " + N(n) + " output channel");
    AddInput(b + 11618, "alarm acknowledge");
    for (int n = 1; n <= 48; ++n) {
        const std::int32_t r = b + 242 * (n - 1);
        AddInput(r + 192, "alarm " + N(n) + " value channel");
        for (int m = 1; m <= 6; ++m)
            AddInputPair(r + 4 + 28 * (m - 1), "alarm " + N(n) + " condition " + N(m));
    }
}

void CRqv3ChanDescList::WalkShiftLights()
{
    const std::int32_t b = is::kShiftLights;
    AddOutput(b + 12, "up shift high rpm");
    for (int n = 1; n <= 8; ++n)
        AddOutput(b + 16 + 4 * (n - 1), "up shift light " + N(n));
    AddOutput(b + 248, "down shift high rpm");
    AddOutput(b + 252, "down shift light");
    AddInput(b + 0, "shift lights rpm");
    AddInput(b + 8, "shift lights gear");
}

void CRqv3ChanDescList::WalkRunningMinMax()
{
    const std::int32_t b = is::kRunningMinMax;
    for (int n = 1; n <= 30; ++n)
        AddOutput(b + 132 * (n - 1) + 4, "running min/max item " + N(n));
    for (int n = 1; n <= 40; ++n)
        AddOutput(b + 136 * (n - 1) + 3966, "telltale item " + N(n));
    AddOutput(b + 9404, "speed min/max item 1");
    AddOutput(b + 9408, "speed min/max item 1");
    AddInput(b + 9412, "speed min/max source");
    for (int n = 1; n <= 30; ++n) {
        const std::int32_t r = b + 132 * (n - 1);
        AddInput(r, "running min/max " + N(n) + " source");
        for (int m = 1; m <= 4; ++m)
            AddInputPair(r + 12 + 28 * (m - 1), "running min/max " + N(n) + " condition " + N(m));
    }
    for (int n = 1; n <= 40; ++n) {
        const std::int32_t r = b + 136 * (n - 1);
        AddInput(r + 3962, "telltale " + N(n) + " source");
        AddInput(r + 4090, "telltale " + N(n) + " reset");
        for (int m = 1; m <= 4; ++m)
            AddInputPair(r + 3974 + 28 * (m - 1), "telltale " + N(n) + " condition " + N(m));
    }
}

void CRqv3ChanDescList::WalkComms()
{
    const std::int32_t b = is::kComms;
    for (int k = 1; k <= kRs232Blocks; ++k) {
        const std::int32_t block = b + kRs232BlockBytes * (k - 1);
        const std::string prefix = "rs232 comms " + N(k);
        AddCommsChannels(block + kCommsListStart, prefix);
        AddOutput(block + 7904, prefix + " diagnostic channel");
    }
    for (int k = 1; k <= kCanBlocks; ++k) {
        const std::int32_t block = b + kCanBlocksStart + kCanBlockBytes * (k - 1);
        const std::string prefix = "can comms " + N(k);
        AddCommsChannels(block + kCommsListStart, prefix);
        AddOutput(block + 7890, prefix + " diagnostic channel");
    }
    for (int n = 1; n <= 128; ++n) {
        AddInput(b + 547026 + 4 * (n - 1), "real time telemetry channel " + N(n));
        EditDescs().back().SetTelemetry(true);
    }
    for (int n = 1; n <= 128; ++n) {
        AddInput(b + 547540 + 4 * (n - 1), "end of lap telemetry channel " + N(n));
        EditDescs().back().SetTelemetry(true);
    }
    WalkTelemetryGroups();
    for (int k = 1; k <= kRs232Blocks; ++k)
        AddInput(b + kRs232BlockBytes * (k - 1) + 7900, "rs232 comms " + N(k) + " transmission control");
    for (int bus = 0; bus <= 5; ++bus)
        AddOutput(b + 556556 + 4 * bus, "CAN Bus " + N(bus) + " RX Error Count");
    for (int bus = 0; bus <= 5; ++bus)
        AddOutput(b + 556580 + 4 * bus, "CAN Bus " + N(bus) + " TX Error Count");
    for (int bus = 0; bus <= 5; ++bus)
        AddOutput(b + 556604 + 4 * bus, "CAN Bus " + N(bus) + " Utilization");
}

void CRqv3ChanDescList::WalkTelemetryGroups()
{
    // The group count comes from the image: the walk stops where a header or
    // an entry would pass the end of the packet table.
    const std::int32_t tableEnd = is::kComms + kTelemetryGroups + kTelemetryGroupsBytes;
    const int groups = ReadStructureWord(is::kComms + kTelemetryGroupCount);
    std::int32_t at = is::kComms + kTelemetryGroups;
    int n = 0;
    for (int g = 0; g < groups; ++g) {
        if (at + kTelemetryHeaderBytes > tableEnd)
            return;
        const int entries = ReadStructureWord(at + 2);
        at += kTelemetryHeaderBytes;
        for (int e = 0; e < entries; ++e) {
            if (at + kTelemetryEntryBytes > tableEnd)
                return;
            AddInput(at, "real time telemetry channel " + N(++n));
            EditDescs().back().SetTelemetry(true);
            at += kTelemetryEntryBytes;
        }
    }
}

void CRqv3ChanDescList::WalkDisplay()
{
    const std::int32_t b = is::kDisplay;
    AddOutput(b + 17840, "display mode output");
    AddOutput(b + 17874, "display page output");
    AddInput(b + 0, "mode button");
    AddInput(b + 4, "clear button");
    AddInput(b + 8, "next button");
    AddInput(b + 12, "previous button");
    AddInput(b + 17862, "page up button");
    AddInput(b + 17866, "page down button");
    AddInput(b + 17870, "page reset button");
    AddInput(b + 17848, "backlight brightness");

    // The stored mode names are read only where the image holds them.
    const std::uint8_t* display = nullptr;
    if (GetImage() != nullptr &&
        GetImageSize() >= static_cast<std::size_t>(b + is::kDisplayModeBytes * is::kDisplayModeCount)) {
        display = GetImage() + b;
        for (int i = 0; i < is::kDisplayModeCount; ++i)
            NoteStructure(b + is::kDisplayModeBytes * i + is::kDisplayModeNameOffset, is::kDisplayModeNameBytes);
    }
    std::string names[is::kDisplayModeCount];
    for (int i = 0; i < is::kDisplayModeCount; ++i)
        names[i] = GetDisplayModeName(display, i, true);

    static const char* const kPositions[3] = {"Top", "Left", "Right"};
    static const char* const kMessages[3] = {"Default", "Override 1", "Override 2"};
    for (int i = 0; i < is::kDisplayModeCount; ++i) {
        const std::int32_t d = b + is::kDisplayModeBytes * i;
        const std::string m = names[i] + " mode";
        AddInput(d + 56, m + " centre numeric display");
        AddInput(d + 112, m + " bar graph display");
        AddInput(d + 150, m + " bar graph limit channel");
        for (int p = 0; p < 3; ++p) {
            for (int q = 0; q < 3; ++q) {
                const std::string field = m + " " + kPositions[p] + " display " + kMessages[q];
                AddInput(d + 204 * p + 66 * q + 4860, field + " message ");
                AddInput(d + 204 * p + 66 * q + 4896, field + " show when");
            }
        }
        for (int l = 0; l < 20; ++l) {
            const std::string line =
                l == 0 ? m + " message display default line" : m + " message display line " + N(l + 1);
            for (int c = 1; c <= 3; ++c)
                AddInput(d + 192 * l + 62 * (c - 1) + 190, line + " channel " + N(c));
        }
        for (int n = 1; n <= 4; ++n) {
            for (int c = 1; c <= 3; ++c)
                AddInput(d + 204 * (n - 1) + 62 * (c - 1) + 4034,
                         m + " message display override line " + N(n) + " channel " + N(c));
            AddInput(d + 204 * (n - 1) + 4230, m + " " + "message display override " + N(n) + " show when channel");
        }
    }
    for (int i = 0; i < is::kDisplayModeCount; ++i) {
        for (int n = 1; n <= 4; ++n)
            AddInputPair(b + 17364 + 114 * i + 28 * (n - 1), "display " + names[i] + " mode condition  " + N(n));
    }
    for (int n = 1; n <= 4; ++n)
        AddInputPair(b + 17706 + 28 * (n - 1), "display analysis mode condition  " + N(n));
}

void CRqv3ChanDescList::WalkEngineLogs()
{
    const std::int32_t b = is::kEngineLogs;
    for (int n = 1; n <= 4; ++n)
        AddOutput(b + 714 + 4 * (n - 1), "engine log engine hours output " + N(n));
    for (int n = 1; n <= 4; ++n) {
        for (int m = 1; m <= 6; ++m)
            AddInputPair(b + 174 * (n - 1) + 28 * (m - 1), "engine log " + N(n) + " condition " + N(m));
    }
    for (int n = 1; n <= 4; ++n)
        AddInput(b + 698 + 4 * (n - 1), "engine log RPM channel " + N(n));
}

void CRqv3ChanDescList::WalkDiagnosticLogs()
{
    const std::int32_t b = is::kDiagnosticLogs;
    AddOutput(b + 1478, "diagnostic log engine hours output");
    for (int n = 1; n <= 16; ++n) {
        for (int m = 1; m <= 3; ++m)
            AddInputPair(b + 92 * (n - 1) + 28 * (m - 1), "diagnostic log " + N(n) + " condition " + N(m));
    }
    AddInput(b + 1474, "diagnostic log RPM channel");
}

void CRqv3ChanDescList::WalkSpeeds()
{
    const std::int32_t b = is::kSpeeds;
    AddOutput(b + 48, "drive speed output");
    AddOutput(b + 8, "ground speed output");
    AddOutput(b + 404, "slip output");
    AddOutput(b + 80, "lap distance output");
    AddOutput(b + 84, "trip distance output");
    AddOutput(b + 266, "odometer output");
    AddInput(b + 0, "ground speed left source");
    AddInput(b + 4, "ground speed right source");
    AddInput(b + 16, "ground speed G correction");
    AddInput(b + 40, "drive speed left source");
    AddInput(b + 44, "drive speed right source");
    AddInput(b + 396, "slip ground speed source");
    AddInput(b + 400, "slip drive speed source");
    AddInput(b + 76, "distance ground speed source");
    for (int n = 1; n <= 3; ++n)
        AddInputPair(b + 94 + 28 * (n - 1), "distance: reset lap distance condition " + N(n));
    for (int n = 1; n <= 3; ++n)
        AddInputPair(b + 180 + 28 * (n - 1), "distance: reset trip distance condition " + N(n));
    for (int n = 1; n <= 3; ++n)
        AddInputPair(b + 270 + 28 * (n - 1), "distance: missed beacon correction condition " + N(n));
}

void CRqv3ChanDescList::WalkFuelPrediction()
{
    const std::int32_t b = is::kFuelPrediction;
    AddOutput(b + 8, "fuel prediction: fuel remaining");
    AddOutput(b + 12, "fuel prediction: laps remaining (by laps/tank)");
    AddOutput(b + 16, "fuel prediction: fuel used");
    AddOutput(b + 20, "fuel prediction: fuel usage");
    AddOutput(b + 204, "fuel prediction: fuel used per lap");
    AddOutput(b + 208, "fuel prediction: laps remaining (by last lap)");
    AddInput(b + 0, "raw fuel used");
    AddInput(b + 4, "fuel level");
    for (int n = 1; n <= 6; ++n)
        AddInputPair(b + 24 + 28 * (n - 1), "fuel prediction condition " + N(n));
    AddOutput(b + 216, "fuel prediction: Total Fuel Used");
    for (int n = 1; n <= 3; ++n)
        AddInputPair(b + 220 + 28 * (n - 1), "total fuel prediction condition " + N(n));
    for (int n = 1; n <= 3; ++n)
        AddInputPair(b + 308 + 28 * (n - 1), "save fuel used condition " + N(n));
}

void CRqv3ChanDescList::WalkTimers()
{
    const std::int32_t b = is::kTimers;
    for (int n = 1; n <= 20; ++n)
        AddOutput(b + 268 * (n - 1), "timer " + N(n));
    for (int n = 1; n <= 20; ++n) {
        const std::int32_t r = b + 268 * (n - 1);
        for (int m = 1; m <= 4; ++m)
            AddInputPair(r + 4 + 28 * (m - 1), "timer " + N(n) + " start condition " + N(m));
        for (int m = 1; m <= 4; ++m)
            AddInputPair(r + 118 + 28 * (m - 1), "timer " + N(n) + " stop condition " + N(m));
    }
}

void CRqv3ChanDescList::WalkLaps()
{
    const std::int32_t b = is::kLaps;
    AddOutput(b + 8, "lap time output");
    AddOutput(b + 102, "running lap time output");
    AddOutput(b + 106, "lap split times output");
    AddOutput(b + 110, "lap speed output");
    AddOutput(b + 534, "GPS beacon output");
    AddInput(b + 538, "GPS beacon point generator input");
    for (int n = 1; n <= 2; ++n)
        AddOutput(b + 134 + 198 * (n - 1), "lap counter " + N(n) + " output");
    for (int n = 1; n <= 3; ++n)
        AddInputPair(b + 14 + 28 * (n - 1), "lap time condition " + N(n));
    for (int n = 1; n <= 2; ++n) {
        for (int m = 1; m <= 6; ++m)
            AddInputPair(b + 138 + 198 * (n - 1) + 28 * (m - 1),
                         "lap counter " + N(n) + " preset condition " + N(m));
    }
}

void CRqv3ChanDescList::WalkGearDetection()
{
    const std::int32_t b = is::kGearDetection;
    AddOutput(b + 8, "gear detection output");
    AddInput(b + 0, "gear source");
    AddInput(b + 4, "gear rpm source");
}

void CRqv3ChanDescList::WalkAuxTables()
{
    const std::int32_t b = is::kAuxTables;
    for (int n = 1; n <= 16; ++n)
        AddOutput(b + 918 * (n - 1), "aux. 3d table 20x20 " + N(n));
    for (int n = 1; n <= 16; ++n)
        AddOutput(b + 14688 + 106 * (n - 1), "aux. 2d table " + N(n));
    for (int n = 1; n <= 16; ++n) {
        const std::string text = "auxiliary 3d table " + N(n);
        AddInput(b + 918 * (n - 1) + 4, text);
        AddInput(b + 918 * (n - 1) + 56, text);
    }
    for (int n = 1; n <= 16; ++n)
        AddInput(b + 14692 + 106 * (n - 1), "auxiliary 2d table " + N(n));
}

void CRqv3ChanDescList::WalkAuxOutputs()
{
    const std::int32_t b = is::kAuxOutputs;
    for (int n = 1; n <= 8; ++n)
        AddAuxOutputInputs(b + 40 * (n - 1), "auxiliary output " + N(n));
    for (int n = 1; n <= 8; ++n)
        AddAuxOutputInputs(b + 320 + 40 * (n - 1), "expander 1 auxiliary output " + N(n));
    for (int n = 1; n <= 8; ++n)
        AddAuxOutputInputs(b + 640 + 40 * (n - 1), "expander 2 auxiliary output " + N(n));
}

void CRqv3ChanDescList::WalkUserConditions()
{
    const std::int32_t b = is::kUserConditions;
    for (int n = 1; n <= 50; ++n)
        AddOutput(b + 234 * (n - 1) + 226, "user condition " + N(n) + " output channel");
    for (int n = 1; n <= 50; ++n) {
        for (int m = 1; m <= 8; ++m)
            AddInputPair(b + 234 * (n - 1) + 28 * (m - 1), "user condition " + N(n) + " condition " + N(m));
    }
}

void CRqv3ChanDescList::WalkLapGainLoss()
{
    const std::int32_t b = is::kLapGainLoss;
    AddOutput(b + 8, "lap gain loss running difference");
    AddOutput(b + 12, "lap gain loss final difference");
    AddOutput(b + 18, "lap gain loss estimated lap time");
    AddOutput(b + 22, "lap gain loss estimated lap speed");
    AddOutput(b + 30, "lap gain loss reference lap time");
    AddInput(b + 0, "lap gain loss lap distance source");
    AddInput(b + 4, "lap gain loss lap time source");
    AddInput(b + 34, "lap gain loss lap time reset source");
}

void CRqv3ChanDescList::WalkChannelMaths()
{
    const std::int32_t b = is::kChannelMaths;
    for (int n = 1; n <= 50; ++n) {
        const std::int32_t r = b + 178 * (n - 1);
        AddOutput(r + 114, "channel maths " + N(n) + " result channel");
        AddOutput(r + 126, "channel maths " + N(n) + " output channel");
    }
    for (int n = 1; n <= 50; ++n) {
        const std::int32_t r = b + 178 * (n - 1);
        AddInput(r + 118, "channel maths " + N(n) + " source channel 1");
        AddInput(r + 122, "channel maths " + N(n) + " source channel 2");
        for (int m = 1; m <= 4; ++m)
            AddInputPair(r + 28 * (m - 1), "channel maths " + N(n) + " condition " + N(m));
    }
}

void CRqv3ChanDescList::WalkConstants()
{
    for (int n = 1; n <= 40; ++n)
        AddOutput(is::kConstants + 12 * (n - 1), "constant channel " + N(n));
}

void CRqv3ChanDescList::WalkPidControllers()
{
    const std::int32_t b = is::kPidControllers;
    for (int n = 1; n <= 4; ++n) {
        const std::int32_t r = b + 114 * (n - 1);
        const std::string p = "pid controller " + N(n);
        AddOutput(r + 86, p + " output channel");
        AddOutput(r + 26, p + " p component output channel");
        AddOutput(r + 48, p + " i component output channel");
        AddOutput(r + 70, p + " d component output channel");
    }
    for (int n = 1; n <= 4; ++n) {
        const std::int32_t r = b + 114 * (n - 1);
        const std::string p = "pid controller " + N(n);
        AddInput(r + 0, p + " aim channel");
        AddInput(r + 6, p + " feedback channel");
        AddInput(r + 82, p + " linearisation channel");
        AddInput(r + 16, p + " p component value channel");
        AddInput(r + 30, p + " p component run channel");
        AddInput(r + 38, p + " i component value channel");
        AddInput(r + 52, p + " i component run channel");
        AddInput(r + 60, p + " d component value channel");
        AddInput(r + 74, p + " d component run channel");
    }
}

void CRqv3ChanDescList::WalkBitCombine()
{
    const std::int32_t b = is::kBitCombine;
    for (int n = 1; n <= 16; ++n)
        AddOutput(b + 72 * (n - 1) + 64, "bit combine " + N(n) + " output channel");
    for (int n = 1; n <= 16; ++n) {
        for (int m = 1; m <= 16; ++m)
            AddInput(b + 72 * (n - 1) + 4 * (m - 1), "bit combine " + N(n) + " input channel " + N(m));
    }
}

void CRqv3ChanDescList::WalkPreserved()
{
    const std::int32_t b = is::kPreserved;
    for (int n = 1; n <= 36; ++n) {
        for (int m = 1; m <= 3; ++m)
            AddInputPair(b + 100 * (n - 1) + 28 * (m - 1), "preserve " + N(n) + " condition " + N(m));
    }
    for (int n = 1; n <= 36; ++n)
        AddInput(b + 100 * (n - 1) + 86, "preserve channel " + N(n));
}

void CRqv3ChanDescList::WalkShiftLightModules()
{
    const std::int32_t b = is::kShiftLightModules;
    for (int n = 1; n <= 4; ++n) {
        const std::int32_t r = b + 1068 * (n - 1);
        const std::string s = "shift light module " + N(n);
        AddInput(r + 4, s + " brightness channel");
        AddOutput(r + 8, s + " active pattern");
        for (int m = 1; m <= 32; ++m)
            AddInput(r + 12 + 32 * (m - 1), s + " pattern " + N(m) + " on");
    }
}

void CRqv3ChanDescList::WalkPanelStudio()
{
    // Entries of a 16-byte header and its 8-byte items, packed; the walk
    // never reads past the block.
    const std::int32_t end = is::kPanelStudio + is::kPanelStudioBytes;
    std::int32_t at = is::kPanelStudio;
    int n = 0;
    for (int entry = 0; entry < kPanelStudioEntries; ++entry) {
        if (at + kPanelStudioHeaderBytes > end || ReadStructureWord(at) == 0)
            return;
        const int items = ReadStructureWord(at + 8);
        at += kPanelStudioHeaderBytes;
        for (int i = 0; i < items; ++i) {
            if (at + kPanelStudioItemBytes > end)
                return;
            const int kind = ReadStructureWord(at) & 0x0F;
            if (kind == 3 || kind == 5)
                AddInput(at + 4, "Panel Studio channel " + N(++n));
            at += kPanelStudioItemBytes;
        }
    }
}

void CRqv3ChanDescList::WalkLogging()
{
    const std::int32_t b = is::kLogging;
    AddOutput(b + 19828, "log time remaining");
    AddOutput(b + 19832, "log data available");
    AddOutput(b + 19836, "log unloading");
    AddOutput(b + 19840, "logging running");
    AddOutput(b + 19852, "logging memory busy");
    AddOutput(b + 19844, "cpu usage");
    AddOutput(b + 19856, "uptime");
    AddOutput(b + 19886, "usb busy");
    for (int n = 1; n <= 6; ++n)
        AddInputPair(b + 28 * (n - 1), "logging start condition " + N(n));
    for (int n = 1; n <= 6; ++n)
        AddInputPair(b + 170 + 28 * (n - 1), "logging stop condition " + N(n));
    for (int n = 1; n <= 1000; ++n)
        AddLoggedChannel(b + 340 + 18 * (n - 1), "normal logging channel " + N(n));
    for (int n = 1; n <= 50; ++n)
        AddLoggedChannel(b + 18356 + 18 * (n - 1), "fastest logging channel " + N(n));
}

void CRqv3ChanDescList::WalkExpanderBlocks(std::int32_t blocksOffset)
{
    for (int c = 0; c < is::kExpanderBlockCount; ++c) {
        const std::int32_t block = blocksOffset + is::kExpanderBlockBytes * c;
        const std::string connection = std::string("KVR") + " Connection " + N(c);
        AddOutput(block + 12764, connection + " diagnostic channel");
        for (int p = 0; p <= 56; ++p) {
            const std::string pin = connection + " Pin " + N(p);
            AddOutput(block + 220 * p + 200, pin);
            AddInput(block + 220 * p + 232, pin + " Reference");
        }
    }
}
