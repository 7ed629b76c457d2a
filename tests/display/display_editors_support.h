/*
 * Gives the display tests a document with ten known channels and views into its display settings.
 * The fixture's constructor lists the channels and then makes the image generate them, which the
 * channel picker needs before it offers them. Mode() returns a view for reading and writing in
 * place, while Image() returns a copy for comparing before and after. PickWith() opens a picker
 * through a button and chooses a channel in it.
 */
#pragma once

#include "app/channels/channel_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/channels/kvr_channel_services.h"
#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_t.h"
#include "config/tree/function_sections.h"
#include "setup/bitcombine/bit_combine_records.h"
#include "display/display_records.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/channels/channel_test_support.h"
#include "tests/config/document/document_test_support.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace display_test {

// Channels of the editor tests.
constexpr std::int16_t kEngineSpeed = 1;      // rpm
constexpr std::int16_t kWaterTemp = 5;        // tenths of a degree
constexpr std::int16_t kLapTimeDecimal = 6024; // seconds, hundredths
constexpr std::int16_t kSplitTime = 6030;     // seconds, hundredths
constexpr std::int16_t kRunTime = 6040;       // whole seconds
constexpr std::int16_t kSpeedMin = 7304;
constexpr std::int16_t kSpeedMax = 7305;
constexpr std::int16_t kGearChannelId = 124;
constexpr std::int16_t kShowSwitch = 6500;
constexpr std::int16_t kRpmB = 8865;

// Puts the call into a constructor so that it can be a fixture member and run before the members
// declared after it.
struct QuietFilers {
    QuietFilers() { doctest_support::QuietChannelFilers(); }
};

// A fresh document is built for each test, so changes made to channels or records do not leak into
// the next one.
class DisplayEditors : public ::testing::Test {
protected:
    DisplayEditors()
    {
        // The category goes in before the channels, which all name category 1 in their entries.
        Document.GetChannelList()->InsertCategory(chantest::Category(1, -1, 1, "Display"));
        // After the name come data type, units and decimal exponent. Type 2 is used for the three
        // time channels and type 9 for the two engine speeds; tests rely on that difference for
        // clock formats and rpm templates.
        List(kEngineSpeed, "Engine Speed", 9, 0, 0, "RPM");
        List(kWaterTemp, "Water Temp", 0, 0, -1, "WaterT");
        List(kLapTimeDecimal, "Lap Time", 2, 2, -2, "Lap");
        List(kSplitTime, "Split Time", 2, 2, -2, "Split");
        List(kRunTime, "Run Time", 2, 2, 0, "RunT");
        List(kSpeedMin, "Min Speed", 22, 0, -1, "MinSpd");
        List(kSpeedMax, "Max Speed", 22, 0, -1, "MaxSpd");
        List(kGearChannelId, "Gear", 22, 0, 0, "Gear");
        List(kShowSwitch, "Show Switch", 22, 0, 0, "Show");
        List(kRpmB, "Engine Speed B", 9, 0, 0, "RPMB");
        // Reading pickers offer what the configuration generates: bit
        // combines of the image generate every test channel.
        Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            // GetBitCombineSettings() sets this pointer into the image being edited, so the
            // records below are filled in place.
            std::uint8_t* block = nullptr;
            GetBitCombineSettings(written, block);
            auto* combines = reinterpret_cast<BIT_COMBINE_BLOCK*>(block);
            const std::int16_t generated[] = {kEngineSpeed, kWaterTemp, kLapTimeDecimal, kSplitTime, kRunTime,
                                              kSpeedMin,    kSpeedMax,  kGearChannelId,           kShowSwitch, kRpmB};
            for (std::size_t i = 0; i < std::size(generated); ++i)
                combines->Records[i].Output.ID = generated[i];
            // The count has to cover the records just filled, ten here, one for each listed
            // channel.
            combines->Count = static_cast<std::int16_t>(std::size(generated));
        });
    }

    // Adds a channel, or replaces the entry when the id is already listed, so a test can call it
    // again to change one of the fixture's channels.
    void List(std::int16_t id, const std::string& name, std::int16_t dataType, std::int16_t units,
              std::int16_t exponent, const std::string& abbreviation, std::int16_t filter = 0)
    {
        // Zeroed first, so the fields that are not set below are 0.
        CHANNEL_LIST_ENTRY entry {};
        entry.Id = id;
        SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
        SetFixedFieldText(entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize, abbreviation);
        entry.DataType = dataType;
        entry.Units = units;
        entry.DecimalExponent = exponent;
        entry.DisplayFilterTime = filter;
        entry.CheckRecommendedRate = 1;
        entry.NoAntiAliasFilter = 1;
        // The picker offers channels by category.
        entry.CategoryIds[0] = 1;
        // Positions count from 1: with three channels in the list, the next new one gets position
        // 4.
        entry.CategoryPositions[0] = static_cast<std::int16_t>(Document.GetChannelList()->GetChannels().size() + 1);
        ChannelList* list = Document.GetChannelList();
        if (list->HasChannel(id))
            list->SetChannel(id, entry);
        else
            list->AddChannel(entry);
    }

    // Edit() hands out the image for writing, and the section pointer is picked up inside it. The
    // pointer leads into the image itself, which Mode() and ImageOffset() both depend on.
    std::uint8_t* Section()
    {
        std::uint8_t* section = nullptr;
        Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            CDeviceConfigT<Dev_WFT>::GetDisplaySettings(written, section);
        });
        return section;
    }
    // The DISPLAY_MODE of the mode.
    CDisplayBytes Mode(int mode)
    {
        // Narrows the view twice, first to the whole setup and then to the one mode. No bytes are
        // copied, so a SetInt16() on the result changes the document.
        return CDisplayBytes(Section(), display_records::kSetupSize)
            .Part(display_records::ModeOffset(mode), display_records::kModeSize);
    }
    // Returns a copy, so a snapshot taken before an edit stays as it was.
    std::vector<std::uint8_t> Image() { return {Document.GetImage(), Document.GetImage() + Document.GetImageSize()}; }
    // Offset of a mode record's byte within the image.
    std::size_t ImageOffset(int mode, std::size_t offset)
    {
        // The subtraction is valid because Section() and GetImage() point into the same buffer.
        // The result is the start of the section, plus the start of the mode, plus the offset
        // within the mode.
        return static_cast<std::size_t>(Section() - Document.GetImage()) + display_records::ModeOffset(mode) + offset;
    }
    // Fails for a byte that changed outside [from, from + bytes) of the image.
    void ExpectChangedOnlyWithin(const std::vector<std::uint8_t>& before, std::size_t from, std::size_t bytes)
    {
        const std::vector<std::uint8_t> after = Image();
        // Ends the check when the sizes differ, since the loop indexes both copies with the same
        // i.
        ASSERT_EQ(after.size(), before.size());
        int reported = 0;
        // Stops after five reports, so that a record written to the wrong place does not flood the
        // log.
        for (std::size_t i = 0; i < after.size() && reported < 5; ++i)
            if ((i < from || i >= from + bytes) && after[i] != before[i]) {
                ADD_FAILURE() << "byte " << i << " changed outside " << from << "+" << bytes;
                ++reported;
            }
    }
    static void Screenshot(QWidget& window, const char* name)
    {
        EXPECT_TRUE(window.grab().save(kvrtest::ArtefactPath(QString::fromLatin1(name))));
    }

    // Members are built in this order, so the two helpers are in place before the document is
    // created and are still there when it is destroyed.
    QuietFilers m_quiet;
    KvrChannelWindowsScope m_windows;
    CDeviceConfigT<Dev_WFT> Document;
};

// Clicks the button and picks the channel in the picker it opens.
inline void PickWith(QAbstractButton* button, std::int16_t channel)
{
    // Queued before the click, because click() returns only after the modal picker has closed.
    kvrtest::ModalDialogDriver driver;
    driver.Then([channel](QWidget& picker) {
        // The cast is to a reference, so it throws if the button opened some other kind of window.
        auto& form = dynamic_cast<TFormChannelSelect&>(picker);
        form.ChannelSelect->SelectChannel(channel, -1, false);
        EXPECT_EQ(form.GetSelectedChannel(), channel) << "the picker does not offer the channel";
        // When the channel is not offered the picker is rejected, so the modal loop ends and the
        // test fails instead of hanging.
        if (form.GetSelectedChannel() == channel)
            form.ButtonOk->click();
        else
            form.reject();
    });
    button->click();
}

} // namespace display_test
