/*
 * Gives the panel studio tests a document in memory and a way to read whole files. Constructing
 * the document silences the channel filers, then builds the device configuration, then fills its
 * dictionary with the seven listed channels. Tests then reach the panel studio section of the
 * image through offsets counted from its start, so both the word accessors and the table copy add
 * the same base.
 */
#pragma once

#include "channels/dictionary/channel_list.h"
#include "channels/references/image_sections.h"
#include "config/document/config_image.h"
#include "config/document/device_config_t.h"
#include "tests/config/document/document_test_support.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace panel_studio_test {

// Channels of the test dictionary: the ids, and the image fields that make
// the configuration tree see three of them as 32-bit values.
constexpr std::int16_t kBatteryVolts = 2001;
constexpr std::int16_t kThrottle = 2002;
constexpr std::int16_t kEngineSpeed = 2003;
constexpr std::int16_t kRunTime = 2004;
constexpr std::int16_t kOilTemp = 2005;
constexpr std::int16_t kLapTime = 2006;
constexpr std::int16_t kLapSpeed = 2007;
// The constructor gives this id no dictionary entry, so it stands for a channel the document does
// not know.
constexpr std::int16_t kUnlisted = 2099;

constexpr std::int32_t kPanel = image_sections::kPanelStudio;

// Before the document's base builds its channel filer, which would otherwise
// ask for a master file.
struct QuietFilers {
    QuietFilers() { doctest_support::QuietChannelFilers(); }
};

// A KVR document whose dictionary lists the test channels.
class Document : private QuietFilers, public CDeviceConfigT<Dev_WFT> {
public:
    // Bases are constructed in the order they are listed, so QuietFilers has to stay ahead of
    // CDeviceConfigT.
    Document()
    {
        // Limits are raw integers scaled by the decimal exponent: 1600 with exponent -2 reads as
        // 16.00.
        List(kBatteryVolts, "Battery Volts", 16, -2, 0, 1600);
        List(kThrottle, "Throttle Angle", 7, -1, 0, 1000);
        List(kEngineSpeed, "Engine Speed", 9, 0, 0, 20000);
        List(kRunTime, "Run Time", 2, -3, 0, 32767);
        List(kOilTemp, "Oil Temp (Pre)", 0, -1, -400, 1500);
        List(kLapTime, "Lap Time", 2, -3, 0, 32767);
        List(kLapSpeed, "Lap Speed", 4, -1, 0, 3000);
    }

    void List(std::int16_t id, const std::string& name, std::int16_t dataType, std::int16_t exponent,
              std::int16_t minimum, std::int16_t maximum)
    {
        CHANNEL_LIST_ENTRY entry {};
        entry.Id = id;
        SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
        entry.DataType = dataType;
        entry.DecimalExponent = exponent;
        entry.DisplayMin = minimum;
        entry.DisplayMax = maximum;
        ChannelList* list = GetChannelList();
        // Listing an id again replaces its entry, so a test can redefine one of the constructor's
        // channels without adding a duplicate.
        if (list->HasChannel(id))
            list->SetChannel(id, entry);
        else
            list->AddChannel(entry);
    }

    // Channels the tree knows as 32-bit outputs.
    void Make32Bit()
    {
        WriteImage().SetWord(image_sections::kLogging + 19856, kRunTime);
        WriteImage().SetWord(image_sections::kLapGainLoss + 18, kLapTime);
        WriteImage().SetWord(image_sections::kLapGainLoss + 22, kLapSpeed);
    }

    // The image holds signed words, and the casts keep the bits: 0xFFFF is stored as -1 and comes
    // back as 65535.
    std::uint16_t Word(std::int64_t tableOffset) { return static_cast<std::uint16_t>(ReadImageInt16(GetImage(), static_cast<std::int32_t>(kPanel + tableOffset))); }
    void SetWord(std::int64_t tableOffset, std::uint16_t value)
    {
        WriteImage().SetWord(static_cast<std::int32_t>(kPanel + tableOffset), static_cast<std::int16_t>(value));
    }
    // Returns a copy, so a table taken before an edit can be compared with one taken after it.
    std::vector<std::uint8_t> Table() { return {GetImage() + kPanel, GetImage() + kPanel + 4800}; }
};

inline std::string ReadFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace panel_studio_test
