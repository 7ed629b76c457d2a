#pragma once

#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/channel_list_filers.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/units/data_types.h"
#include "channels/units/display_units.h"
#include "commssetup/comms_setup_services.h"
#include "config/document/device_config_t.h"
#include "tests/channels/channel_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace dbctest {

// A channel of the dictionary that is not user-defined.
constexpr std::int16_t kPlainChannel = 5;
constexpr std::int16_t kFirstUserChannel = 1000;

// A KVR configuration over the program's dictionary, given spare
// user-defined channels of a few data types as the loggers' dictionaries
// hold them; the configuration file keeps what the import renames against
// that dictionary, and a configuration opened again reads it over the same.
class CanDatabaseDocument {
public:
    CanDatabaseDocument()
    {
        // The program's own wiring, once: the comms filer of every document kind.
        static const bool installed = (InstallCommsSetupServices(), true);
        (void)installed;
        ChannelList& list = *GetChannelListFiler()->GetChannelList();
        list.AddChannel(chantest::Entry(kPlainChannel, "Engine Speed"));
        std::int16_t id = kFirstUserChannel;
        const struct {
            std::int32_t dataType;
            std::int16_t exponent;
            int count;
        } kinds[] = {{dtTemperature, -1, 48}, {dtPressure, 0, 48},    {dtRotationalSpeed, -2, 48},
                     {dtUnitless, -2, 128},   {dtAcceleration, -3, 16}};
        for (const auto& kind : kinds) {
            for (int n = 0; n < kind.count; ++n, ++id) {
                const std::string number = std::to_string(id);
                CHANNEL_LIST_ENTRY entry = chantest::Entry(id, "User " + number, {}, "U" + number);
                entry.DataType = static_cast<std::int16_t>(kind.dataType);
                entry.Units = DisplayUnits::GetBaseUnits(kind.dataType).GetUnits();
                entry.DecimalExponent = kind.exponent;
                entry.UserDefined = 1;
                list.AddChannel(entry);
            }
        }
        Document.SetChannelListFiler(new CChannelListFiler(GetChannelListFiler()), true);
        Document.GetChannelListFiler()->ResetToParent();
    }

private:
    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;

public:
    CDeviceConfigT<Dev_WFT> Document;
};

// A KVR configuration over the master channel list the program ships, as a
// fresh installation has it: nothing added to it. The program's dictionary
// in use holds that list while the document lives (a configuration opened
// reads its channels over that one), and what it held before afterwards.
class ShippedDictionaryDocument {
public:
    ShippedDictionaryDocument()
    {
        static const bool installed = (InstallCommsSetupServices(), true);
        (void)installed;
        ChannelList shipped;
        std::ifstream in(KVR_MASTER_CHANNEL_FILE, std::ios::in | std::ios::binary);
        EXPECT_TRUE(in.is_open()) << "no master channel list at " << KVR_MASTER_CHANNEL_FILE;
        shipped.Read(in, ReadAllOverrides, nullptr);
        m_inUse.Assign(*GetChannelListFiler()->GetChannelList());
        GetChannelListFiler()->SetChannelList(&shipped);
        Document.SetChannelListFiler(new CChannelListFiler(GetChannelListFiler()), true);
        Document.GetChannelListFiler()->ResetToParent();
    }
    ~ShippedDictionaryDocument() { GetChannelListFiler()->SetChannelList(&m_inUse); }
    ShippedDictionaryDocument(const ShippedDictionaryDocument&) = delete;
    ShippedDictionaryDocument& operator=(const ShippedDictionaryDocument&) = delete;

    const ChannelList& Shipped() const { return *GetChannelListFiler()->GetChannelList(); }
    ChannelList& Channels() { return *Document.GetChannelList(); }

private:
    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    ChannelList m_inUse;

public:
    CDeviceConfigT<Dev_WFT> Document;
};

// Sixteen standard messages of eight byte-aligned signals each, with two
// signals more that no entry holds (kSixteenByEightLeftOut).
inline std::string SixteenByEightDbc()
{
    static const char* const kUnits[] = {"C", "kPa", "rpm", ""};
    std::string text = "VERSION \"\"\n\nBU_: Ecu\n\n";
    for (int m = 0; m < 16; ++m) {
        const std::string id = std::to_string(0x300 + m);
        text += "BO_ " + id + " Block" + std::to_string(m) + ": 8 Ecu\n";
        for (int s = 0; s < 8; ++s) {
            const bool isSigned = s % 3 == 1;
            text += " SG_ Value" + std::to_string(m) + "_" + std::to_string(s) + " : " + std::to_string(8 * s + 7)
                    + "|8@0" + (isSigned ? "-" : "+") + " (0.5," + (isSigned ? "-10" : "0") + ") ["
                    + (isSigned ? "-74|53.5" : "0|127.5") + "] \"" + kUnits[s % 4] + "\" Logger\n";
        }
        if (m == 0)
            text += " SG_ Fuel : 7|32@0+ (1,0) [0|0] \"l\" Logger\n";
        if (m == 1)
            text += " SG_ Mode m2 : 15|8@0+ (1,0) [0|255] \"\" Logger\n";
        text += "\n";
    }
    text += "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 65535;\n";
    for (int m = 0; m < 16; ++m)
        text += "BA_ \"GenMsgCycleTime\" BO_ " + std::to_string(0x300 + m) + " " + std::to_string(10 * (m + 1)) + ";\n";
    text += "SIG_VALTYPE_ 768 Fuel : 1;\n";
    return text;
}

inline constexpr const char* kSixteenByEightLeftOut =
    "Block0.Fuel: a floating-point value, which no entry format holds\n"
    "Block1.Mode: multiplexed (present when the selector reads 2); a template tells its messages apart by their identifiers alone\n";

} // namespace dbctest
