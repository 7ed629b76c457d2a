// The Panel Studio transmit table at the end of a configuration image, read
// from outside bytes into a KVR document (the input is the start of the
// table, the rest stays zero), then exported as a CAN database. Whatever the
// bytes, at most 200 channels are read and every line exported ends in CR
// LF; a table written from what was read reads back valid with the same
// channels and CRC.
#include "channels/references/image_sections.h"
#include "config/document/device_config_t.h"
#include "device/kvr/dev_wft.h"
#include "display/dbc_database.h"
#include "display/panel_studio_channels.h"
#include "display/rss_config.h"
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

bool LinesEndInCrLf(const std::string& text)
{
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        if (at == 0 || text[at - 1] != '\r')
            return false;
    }
    return text.empty() || text.back() == '\n';
}

std::string Exported(const CPanelStudioChannels& model)
{
    DbcDatabase database;
    BuildCanDatabase(model, database);
    std::string text;
    WriteDbcFile(text, &database);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvrfuzz::QuietChannelFilers();
    static const auto document = std::make_unique<CDeviceConfigT<Dev_WFT>>();
    const auto bytes = static_cast<std::size_t>(rss_config::kTableBytes);
    {
        CImageWriteHandle written = document->WriteImage();
        written.Fill(image_sections::kPanelStudio, bytes, 0);
        written.Write(image_sections::kPanelStudio, std::span<const std::uint8_t>(data, std::min(size, bytes)));
    }

    CPanelStudioChannels model(*document);
    KVR_FUZZ_REQUIRE(model.GetChannelCount() <= 200);
    KVR_FUZZ_REQUIRE(LinesEndInCrLf(Exported(model)));
    if (model.GetChannelCount() == 0)
        return 0;

    // Written back in rate order, the same channels come again.
    std::vector<std::pair<std::int16_t, std::int16_t>> read;
    for (unsigned i = 0; i < model.GetChannelCount(); ++i)
        read.emplace_back(model.GetChannel(i)->GetRate(), model.GetChannel(i)->GetChannelId());
    std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    model.WriteRssConfig();
    CPanelStudioChannels again(*document);
    KVR_FUZZ_REQUIRE(again.IsRssConfigValid());
    KVR_FUZZ_REQUIRE(again.GetCrc() == model.GetCrc());
    KVR_FUZZ_REQUIRE(again.GetCanBus() == model.GetCanBus());
    KVR_FUZZ_REQUIRE(again.GetChannelCount() == read.size());
    for (unsigned i = 0; i < again.GetChannelCount(); ++i) {
        KVR_FUZZ_REQUIRE(again.GetChannel(i)->GetRate() == read[i].first);
        KVR_FUZZ_REQUIRE(again.GetChannel(i)->GetChannelId() == read[i].second);
    }
    KVR_FUZZ_REQUIRE(LinesEndInCrLf(Exported(again)));
    return 0;
}
