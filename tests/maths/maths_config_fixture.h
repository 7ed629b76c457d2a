/*
 * Supplies the document that maths tests compile against: a device configuration with no image and
 * no device, whose channel dictionary is filled from a fixed table. A test creates a
 * MathsTestConfig and then calls AddStandardChannels, or the variant that leaves out one channel.
 * While the document lives, requests for files and questions to the user are answered by the
 * fixture itself, so no dialog can hold up a run.
 */
#pragma once

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/open_file_seam.h"
#include "device/device_config.h"
#include "foundation/prompt.h"

#include <cstdint>
#include <memory>
#include <string>

// Empty tag type that fills the device parameter of the compiler templates.
struct MathsTestDev {};

// Declines every request for a channel list file and says no to the
// question that follows: the maths tests run without the program's channel
// files, on dictionaries of their own.
class DeclineChannelFiles : public IOpenFileSeam, public IPromptSeam {
public:
    // Puts itself in place as both seams and remembers the ones before it. Objects of this class
    // have to end in the reverse order of their creation, or the destructor would put back a
    // pointer to one that is already gone.
    DeclineChannelFiles() : m_previousFiles(SetOpenFileSeam(this)), m_previousPrompts(SetPromptSeam(this)) {}
    ~DeclineChannelFiles() override
    {
        SetPromptSeam(m_previousPrompts);
        SetOpenFileSeam(m_previousFiles);
    }
    QString ChooseFile(const OpenFileRequest&) override { return QString(); }
    int Ask(const PromptRequest&) override { return IDNO; }

private:
    IOpenFileSeam* m_previousFiles;
    IPromptSeam* m_previousPrompts;
};

// A configuration document that only carries a channel dictionary of its
// own: all the maths compiler asks of a document.
class MathsTestConfig : private DeclineChannelFiles, public CDeviceConfig {
public:
    // The seams are in place before CDeviceConfig is constructed and stay until after it is
    // destroyed, because DeclineChannelFiles is the first base. Keep that order when changing the
    // base list.
    MathsTestConfig() : CDeviceConfig(2, nullptr, nullptr)
    {
        SetChannelListFiler(new CChannelListFiler(nullptr), true);
    }

    ChannelList& List() { return *GetChannelList(); }

    // The decimal exponent gives the weight of one raw step: with -1, a raw 1234 stands for 123.4
    // in the channel's base units.
    void AddChannel(std::int16_t id, const std::string& name, std::int16_t dataType, std::int16_t units,
                    std::int16_t decimalExponent)
    {
        CHANNEL_LIST_ENTRY entry;
        entry.Id = id;
        SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
        entry.DataType = dataType;
        entry.Units = units;
        entry.DecimalExponent = decimalExponent;
        List().AddChannel(entry);
    }

    // The overrides from here on answer with null, zero or false, or do nothing, as this document
    // has no image behind it. Code that clones the document or reads its image gets nothing from
    // it.
    std::unique_ptr<CDeviceConfig> Clone() const override { return nullptr; }
    std::unique_ptr<CDeviceConfig> CreateNew() const override { return nullptr; }
    // Compares addresses: two documents with the same channels are still unequal.
    bool IsEqual(const CDeviceConfig& other) const override { return &other == this; }
    std::uint8_t* GetWritableImage() override { return nullptr; }
    const std::uint8_t* GetImage() const override { return nullptr; }
    std::int32_t GetImageSize() const override { return 0; }
    std::int16_t GetImageVersion() const override { return 0; }
    bool SetImage(const std::uint8_t*, std::int32_t, std::int16_t) override { return false; }
    std::int32_t CompareImage(const std::uint8_t*, std::int32_t) const override { return 0; }
    std::uint32_t ComputeImageCrc() const override { return 0; }
    std::uint32_t GetImageCrc() const override { return 0; }
    void SetImageCrc(std::uint32_t) override {}
    void StampImage(std::int32_t, std::uint32_t, std::int16_t, std::uint32_t, std::int16_t) override {}
    void UpdateImageCrc() override {}
    void SetConfigName(const std::string&) override {}
    bool ExportDbcFile(const std::string&) override { return false; }
    IQuarnDevice* GetRootDevice() override { return nullptr; }
    void AssignRootDevice(const IQuarnDevice*) override {}
    void BuildChanDescList() override {}
};

// Channel ids of the standard test dictionary.
enum TestChannel : std::int16_t {
    // Ids start at 1, which leaves 0 free to mean "skip none" in AddStandardChannels.
    kSpeed = 1,          // Speed, decimal exponent -1
    kRatioUnitless = 2,  // Unitless, exponent -2
    kPlainUnitless = 3,  // Unitless, exponent 0
    kSwitch = 4,         // Off/On, exponent 1
    kGear = 5,           // Enum
    kPressure = 6,       // Pressure, exponent 0
    kTemperature = 7,    // Temperature, exponent 0
    kOutSpeed0 = 10,     // Speed, exponent 0
    // Exponent -1: the raw value counts tenths.
    kOutSpeedMinus1 = 11,
    // Exponent 2: the raw value counts hundreds.
    kOutSpeed2 = 12,
    kOutUnitless = 13,   // Unitless, exponent 0
};

// The rows below fill the members by position. The last three share one type, so swapping two of
// them still compiles.
struct TestChannelRow {
    std::int16_t id;
    const char* name;
    std::int16_t dataType;
    std::int16_t units;
    std::int16_t decimalExponent;
};

inline constexpr TestChannelRow kTestChannels[] = {
    {kSpeed, "Speed", 4, 2, -1},
    {kRatioUnitless, "Ratio", 22, 0, -2},
    {kPlainUnitless, "Count", 22, 0, 0},
    {kSwitch, "Switch", 19, 0, 1},
    {kGear, "Gear", 23, 0, 0},
    {kPressure, "Oil Pressure", 1, 1, 0},
    {kTemperature, "Water Temp", 0, 0, 0},
    {kOutSpeed0, "Out Speed", 4, 2, 0},
    {kOutSpeedMinus1, "Out Speed Tenths", 4, 2, -1},
    {kOutSpeed2, "Out Speed Hundreds", 4, 2, 2},
    {kOutUnitless, "Out", 22, 0, 0},
};

// Adds the standard channels but one, for tests that need a channel to be missing; an id that is
// not in the table leaves nothing out.
inline void AddStandardChannelsExcept(MathsTestConfig& config, std::int16_t skipped)
{
    for (const TestChannelRow& row : kTestChannels) {
        if (row.id != skipped)
            config.AddChannel(row.id, row.name, row.dataType, row.units, row.decimalExponent);
    }
}

inline void AddStandardChannels(MathsTestConfig& config)
{
    AddStandardChannelsExcept(config, 0);
}
