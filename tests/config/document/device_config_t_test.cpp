/*
 * Drives CDeviceConfigT, a configuration document that keeps its settings in one flat byte image
 * with a device tree, zero sensors, telemetry and maths expressions beside it. Most tests build a
 * document, write bytes through WriteImage or a setter, and read fixed offsets back with Word and
 * Dword, so the offsets here pin down the image layout. Calls that finish an image, such as
 * SetImage, StampImage and SetConfigName, must leave a CRC in bytes 0 to 3 that matches the rest.
 * The channel reference list reads the same image through an index, so a large part of the checks
 * writes first and looks up afterwards. Registry state and the installed DBC exporter outlive a
 * test and are put back by the tests that change them.
 */
#include "config/document/device_config_t.h"

#include "channels/references/image_sections.h"
#include "config/document/config_image.h"
#include "config/document/device_config_helper_t.h"
#include "config/document/panel_studio_dbc.h"
#include "config/file/device_config_filer_t.h"
#include "config/telemetry/telemetry2_t.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "foundation/missing_wiring.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"
#include "tests/config/document/document_test_support.h"
#include "tests/config/document/image_test_support.h"

#include <gtest/gtest.h>

#include <concepts>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace doctest_support;

namespace {

// Runs the same checks for each device kind in the list below. A kind has to supply
// GetChannelMathsRecordCount and GetFamilyId as static functions, since the expectations are
// computed from them.
template <class Kind>
class NewDocumentTest : public ::testing::Test {
protected:
    void SetUp() override { QuietChannelFilers(); }
};

using Kinds = ::testing::Types<Dev_WFT, Dev_RQV3, Dev_NQV3, Dev_HQV3>;
TYPED_TEST_SUITE(NewDocumentTest, Kinds);

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override { QuietChannelFilers(); }
    // The value lives in the user's registry and would outlast the process, so it is deleted after
    // each test, also when a failed assertion left the test early.
    void TearDown() override { SetInitialConfig(std::nullopt); }

    // Passing nullopt deletes the value, which is a third state beside true and false: the stamp
    // test checks that a missing value acts like false.
    static void SetInitialConfig(std::optional<bool> value)
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        if (value)
            reg.WriteBool("SetInitialConfig", *value);
        else
            reg.DeleteValue("SetInitialConfig");
    }
};

} // namespace

TYPED_TEST(NewDocumentTest, CarriesTheProductVersionFamilyAndDefaults)
{
    CDeviceConfigT<TypeParam> document;
    const std::uint8_t* image = document.GetImage();
    EXPECT_EQ(document.GetImageSize(), kImageBytes);
    // A new document carries 170 whatever its kind, even for RQV3, whose accepted images are
    // stored as 560. The version of a new image therefore doesn't come from the kind's own family.
    EXPECT_EQ(document.GetImageVersion(), 170);
    EXPECT_EQ(Word(image, 2284), 2);
    EXPECT_EQ(Word(image, kLogging + 19848), 120);
    EXPECT_EQ(Word(image, 676608 + 16), 1);
    // Until a save or a send, no CRC is stored.
    EXPECT_EQ(document.GetImageCrc(), 0u);

    // The loop covers 50 records for every kind, so a kind with fewer is also checked for leaving
    // the rest unset. With 30 records, the words of records 0 to 29 are 1 and those of 30 to 49
    // are 0.
    const int records = TypeParam::GetChannelMathsRecordCount();
    for (int record = 0; record < 50; ++record)
        EXPECT_EQ(Word(image, 683030 + 178 * record + 136), record < records ? 1 : 0) << record;

    ASSERT_NE(document.GetRootDevice(), nullptr);
    EXPECT_EQ(document.GetRootDevice()->GetConfig(), &document);
    ASSERT_NE(document.GetZeroSensors(), nullptr);
    EXPECT_TRUE(document.GetZeroSensors()->GetGroups().empty());
    ASSERT_NE(document.GetTelemetry(), nullptr);
    EXPECT_EQ(document.GetTelemetry()->GetDocument(), &document);
    EXPECT_TRUE(document.GetMathExpressions().empty());
    ASSERT_NE(document.GetHelperT(), nullptr);
    EXPECT_EQ(document.GetHelperT()->GetDocument(), &document);
    ASSERT_NE(document.GetFiler(), nullptr);
    EXPECT_EQ(document.GetFiler()->GetDocument(), &document);
    EXPECT_EQ(document.GetFamilyInfo()->FamilyIndex, TypeParam::GetFamilyId());
}

TEST(NewDocuments, ChannelMathsRecordsSetUpPerKind)
{
    QuietChannelFilers();
    CDeviceConfigT<Dev_WFT> kvr;
    CDeviceConfigT<Dev_NQV3> nqv3;
    // Checks both sides of each boundary with literal counts, independent of
    // GetChannelMathsRecordCount. Records are 178 bytes apart, so record 49 has its word at 683030
    // + 8722 + 136 = 691888. Index 50 is one past the last WFT record and must read 0, as index 30
    // does for NQV3.
    EXPECT_EQ(Word(kvr.GetImage(), 683030 + 178 * 49 + 136), 1);
    EXPECT_EQ(Word(kvr.GetImage(), 683030 + 178 * 50 + 136), 0);
    EXPECT_EQ(Word(nqv3.GetImage(), 683030 + 178 * 29 + 136), 1);
    EXPECT_EQ(Word(nqv3.GetImage(), 683030 + 178 * 30 + 136), 0);
}

TEST_F(DocumentTest, SetImageTakesOnlyTheCurrentSizeAndTheFamilyVersion)
{
    // The RQV3 family stores version 56.
    std::vector<std::uint8_t> data = PatternImage();
    struct Case {
        std::int32_t size;
        std::int16_t version;
        bool taken;
    };
    // The last decimal digit of the version is ignored: 561 and 569 both give 56 when divided by
    // 10 and are taken, while 550 gives 55 and 570 gives 57. The size has to match exactly, one
    // byte either way being refused.
    const Case cases[] = {
        {kImageBytes, 561, true}, {kImageBytes, 560, true},  {kImageBytes, 569, true},
        {kImageBytes, 550, false}, {kImageBytes, 570, false}, {kImageBytes - 1, 560, false},
        {kImageBytes + 1, 560, false}, {0, 560, false},
    };
    for (const Case& c : cases) {
        CDeviceConfigT<Dev_RQV3> document;
        // A copy of the fresh image, to show that a refused call changes no byte rather than
        // stopping halfway.
        const std::vector<std::uint8_t> before(document.GetImage(), document.GetImage() + kImageBytes);
        EXPECT_EQ(document.SetImage(data.data(), c.size, c.version), c.taken) << c.size << " " << c.version;
        const std::uint8_t* image = document.GetImage();
        if (!c.taken) {
            EXPECT_EQ(std::memcmp(image, before.data(), before.size()), 0) << c.version;
            continue;
        }
        // The stored version is brought to the family's version times ten, so an image offered as
        // 561 or 569 reads 560 afterwards.
        EXPECT_EQ(document.GetImageVersion(), 560);
        // A taken image holds 3 in this word, where a newly made document holds 2.
        EXPECT_EQ(Word(image, 2284), 3);
        // SetImage zeroes 544 bytes, 626288 to 626831, whatever the caller's data had there. The
        // byte just before the range is compared further down to show that the clearing starts no
        // earlier.
        for (std::int32_t i = 626288; i < 626288 + 544; ++i)
            ASSERT_EQ(image[i], 0) << i;
        // The comparison leaves out the head of the image, where the CRC is rewritten, and stops
        // before the word at 2284, which SetImage sets itself.
        EXPECT_EQ(std::memcmp(image + 8, data.data() + 8, 2284 - 8), 0);
        EXPECT_EQ(image[626287], data[626287]);
        // The CRC is taken over the image as stored, after the version, the marker word and the
        // cleared range were changed, so it can't be computed from the caller's data.
        EXPECT_EQ(document.GetImageCrc(), ReferenceCrc32(image + 4, kImageBytes - 4));
    }
    CDeviceConfigT<Dev_RQV3> document;
    EXPECT_FALSE(document.SetImage(nullptr, kImageBytes, 560));
}

TEST_F(DocumentTest, CompareImageGivesTheSizeDifferenceOrTheByteOrder)
{
    CDeviceConfigT<Dev_WFT> document;
    std::vector<std::uint8_t> data(document.GetImage(), document.GetImage() + kImageBytes);
    // With unequal sizes the result is the document's size minus the given size, and the bytes
    // play no part.
    EXPECT_EQ(document.CompareImage(data.data(), kImageBytes - 1), 1);
    EXPECT_EQ(document.CompareImage(data.data(), 1000), kImageBytes - 1000);
    EXPECT_EQ(document.CompareImage(data.data(), kImageBytes), 0);
    // With equal sizes the sign follows the given data against the document: 1 against the
    // document's 0 is positive, and once the document holds 2 it is negative. This is the opposite
    // direction from the size difference, which is positive when the given data is the smaller
    // one.
    data[500000] = 1;
    EXPECT_GT(document.CompareImage(data.data(), kImageBytes), 0);
    document.WriteImage().SetByte(500000, 2);
    EXPECT_LT(document.CompareImage(data.data(), kImageBytes), 0);
}

TEST_F(DocumentTest, ImageCrcIsAnIndependentCrc32OfBytesFourToTheEnd)
{
    CDeviceConfigT<Dev_WFT> document;
    // The pattern fills the whole image, so the area that UpdateImageCrc clears holds something
    // before the call. On an empty image the clearing would leave the CRC as it was and the last
    // check could not tell.
    const std::vector<std::uint8_t> pattern = PatternImage();
    document.WriteImage().Edit([&](std::span<std::uint8_t> image) {
        std::memcpy(image.data(), pattern.data(), pattern.size());
    });
    const std::uint32_t expected = ReferenceCrc32(document.GetImage() + 4, kImageBytes - 4);
    EXPECT_EQ(document.ComputeImageCrc(), expected);
    // The CRC is stored low byte first, so 0x01020304 puts 0x04 into byte 0. It lies outside the
    // range it covers, which starts at byte 4, so storing it doesn't change the value to be
    // computed.
    document.SetImageCrc(0x01020304u);
    EXPECT_EQ(document.GetImage()[0], 0x04);
    EXPECT_EQ(document.GetImageCrc(), 0x01020304u);

    document.UpdateImageCrc();
    // UpdateImageCrc changes the image before it computes, unlike ComputeImageCrc, which gave the
    // plain CRC of the bytes as they stood. The reference is therefore computed again from the
    // image after the call.
    EXPECT_EQ(document.GetImageCrc(), ReferenceCrc32(document.GetImage() + 4, kImageBytes - 4));
    EXPECT_NE(document.GetImageCrc(), expected) << "the volatile area is cleared first";
}

TEST_F(DocumentTest, ConfigNameKeepsTheFirst255CharactersOfTheTitle)
{
    CDeviceConfigT<Dev_WFT> document;
    const std::string title(300, 'q');
    // The folder and the extension are dropped and the title goes to offset 20. Of 300 characters
    // 255 are kept, which fill bytes 20 to 274, and byte 275 holds the terminating zero. Setting
    // the name also refreshes the CRC.
    document.SetConfigName("/data/" + title + ".K17");
    const std::uint8_t* image = document.GetImage();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image + 20)), title.substr(0, 255));
    EXPECT_EQ(image[20 + 255], 0);
    EXPECT_EQ(document.GetImageCrc(), ReferenceCrc32(image + 4, kImageBytes - 4));
}

TEST_F(DocumentTest, StampWithAndWithoutInitialConfiguration)
{
    for (const bool initial : {false, true}) {
        SetInitialConfig(initial);
        CDeviceConfigT<Dev_WFT> document;
        // This pointer is taken before the writes and read after them, so the checks depend on the
        // image staying at one address. Inside the lambda below, the parameter of the same name
        // hides it and is the writable span.
        const std::uint8_t* image = document.GetConstImage();
        document.WriteImage().Edit([&](std::span<std::uint8_t> image) {
            SetLogged(image.data(), false, 0, 20, 5, false);
        });
        document.StampImage(0x00A1B2C3, 0x55667788u, 100, 1234, 9);
        // The flag words at 2276 and 2278 are opposites. The first argument is split with its high
        // word at 2280 and its low word at 2282, and both are zeroed for an initial configuration.
        // The low word 0xB2C3 needs the cast because it reads back as a negative 16-bit number,
        // -19773.
        EXPECT_EQ(Word(image, 2276), initial ? 1 : 0);
        EXPECT_EQ(Word(image, 2278), initial ? 0 : 1);
        EXPECT_EQ(Word(image, 2280), initial ? 0 : 0x00A1);
        EXPECT_EQ(Word(image, 2282), initial ? 0 : static_cast<std::int16_t>(0xB2C3));
        EXPECT_EQ(Dword(image, 8), 0x55667788u);
        EXPECT_EQ(Word(image, 12), 100);
        EXPECT_EQ(Dword(image, 16), 1234u);
        EXPECT_EQ(Word(image, 2286), 9);
        // 50 Hz of 16-bit samples: 50 words per second, high word first.
        EXPECT_EQ(Word(image, kLogging + 18340), 1);
        // The number 50 is stored as the words 0 and 50. Read as one little-endian double word,
        // the second word lands in the upper half, which gives 50 << 16.
        EXPECT_EQ(Dword(image, kLogging + 18344), 50u << 16);
        // The divisor 100 is the same rate in bytes: 50 samples a second of two bytes each.
        EXPECT_EQ(Word(image, kLogging + 18348),
                  static_cast<std::int16_t>(document.GetLogBlockDataSize() / 100));
        EXPECT_EQ(document.GetImageCrc(), ReferenceCrc32(image + 4, kImageBytes - 4));
    }
    // With the value absent, stamping behaves as it does for false: the word at 2278 is set and
    // the first argument is written.
    SetInitialConfig(std::nullopt);
    CDeviceConfigT<Dev_WFT> document;
    document.StampImage(0x00010002, 0, 0, 0, 0);
    EXPECT_EQ(Word(document.GetImage(), 2278), 1);
    EXPECT_EQ(Word(document.GetImage(), 2282), 2);
}

TEST_F(DocumentTest, FailedLoggingLayoutStillStampsTheImage)
{
    CDeviceConfigT<Dev_WFT> document;
    const std::uint8_t* image = document.GetConstImage();
    // No such rate.
    document.WriteImage().Edit([](std::span<std::uint8_t> image) { SetLogged(image.data(), false, 0, 20, 99, false); });
    document.WriteImage().SetWord(kLogging + 18348, static_cast<std::int16_t>(7));
    document.StampImage(5, 0, 0, 0, 0);
    // The 7 put in beforehand must be gone: a layout that fails resets the rate and the word after
    // it to zero instead of leaving old figures. The stamp and the CRC are still written.
    EXPECT_EQ(Dword(image, kLogging + 18344), 0u);
    EXPECT_EQ(Word(image, kLogging + 18348), 0);
    EXPECT_EQ(Word(image, 2282), 5);
    EXPECT_EQ(document.GetImageCrc(), ReferenceCrc32(image + 4, kImageBytes - 4));
}

TEST_F(DocumentTest, CloneCopyFromAndIsEqualCoverImageZeroSensorsAndDevices)
{
    CDeviceConfigT<Dev_WFT> document;
    document.WriteImage().SetByte(300000, 42);
    // A new document has no zero sensor groups, so one is added here. Without it, clearing the
    // copy's groups further down would change nothing and the documents would stay equal.
    document.GetZeroSensors()->GetGroups().push_back(CZeroSensorPersistenceMgr::CreateDefault());
    document.GetRootDevice()->SetSerialNumber(1234);

    std::unique_ptr<CDeviceConfig> clone = document.Clone();
    auto* copy = dynamic_cast<CDeviceConfigT<Dev_WFT>*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsEqual(document));
    // The clone's parts have to point back at the clone. A pointer copied along from the source
    // would leave them working on the other document, and dangling once that one is gone.
    EXPECT_EQ(copy->GetRootDevice()->GetConfig(), copy);
    EXPECT_NE(copy->GetRootDevice(), document.GetRootDevice());
    EXPECT_EQ(copy->GetHelperT()->GetDocument(), copy);
    EXPECT_EQ(copy->GetFiler()->GetDocument(), copy);

    // Each part on its own makes the documents differ.
    copy->WriteImage().Edit([&](std::span<std::uint8_t> image) { image.data()[kImageBytes - 1] ^= 1; });
    // Only the last byte of the image was flipped, so the comparison has to reach the very end.
    // CopyFrom then restores equality before the next part is changed, which keeps the three
    // differences apart.
    EXPECT_FALSE(copy->IsEqual(document));
    copy->CopyFrom(document);
    EXPECT_TRUE(copy->IsEqual(document));
    copy->GetZeroSensors()->Clear();
    EXPECT_FALSE(copy->IsEqual(document));
    copy->CopyFrom(document);
    copy->GetRootDevice()->SetSerialNumber(99);
    EXPECT_FALSE(copy->IsEqual(document));
    copy->CopyFrom(document);
    EXPECT_TRUE(copy->IsEqual(document));

    // CreateNew gives a document with defaults and takes nothing from the one it is called on:
    // byte 300000 is 0 there, not 42.
    std::unique_ptr<CDeviceConfig> fresh = document.CreateNew();
    EXPECT_FALSE(fresh->IsEqual(document));
    EXPECT_EQ(fresh->GetImage()[300000], 0);
}

TEST_F(DocumentTest, DocumentsOfAnotherKindAreNeverEqualAndCopyOnlyTheBase)
{
    CDeviceConfigT<Dev_WFT> kvr;
    CDeviceConfigT<Dev_HQV3> hqv3;
    hqv3.WriteImage().SetByte(300000, 42);
    EXPECT_FALSE(kvr.IsEqual(hqv3));
    EXPECT_FALSE(hqv3.IsEqual(kvr));
    // Copying between kinds is allowed but leaves the target's image alone, so the 42 doesn't
    // arrive. Callers can't take a finished CopyFrom as proof that the documents are now equal.
    kvr.CopyFrom(hqv3);
    EXPECT_EQ(kvr.GetImage()[300000], 0);
}

TEST_F(DocumentTest, AssignRootDeviceCopiesTheTreeAndBindsItToTheDocument)
{
    CDeviceConfigT<Dev_WFT> document;
    CDeviceConfigT<Dev_WFT> source;
    source.GetRootDevice()->SetSerialNumber(777);
    IQuarnDevice* root = document.GetRootDevice();
    // The source's values are copied into the existing root device, so pointers to it held
    // elsewhere stay good. It must remain bound to its own document, not to the source's.
    document.AssignRootDevice(source.GetRootDevice());
    EXPECT_EQ(document.GetRootDevice(), root);
    EXPECT_EQ(root->GetSerialNumber(), 777);
    EXPECT_TRUE(root->IsEqual(source.GetRootDevice()));
    EXPECT_EQ(root->GetConfig(), &document);
}

TEST_F(DocumentTest, ChannelReferenceListIsBuiltOnceOverTheImage)
{
    CDeviceConfigT<Dev_WFT> document;
    CCfgChanDescList* list = document.GetChanDescList();
    ASSERT_NE(list, nullptr);
    // The list works on the document's own bytes, not on a copy, which is why later image writes
    // can affect it. Building again keeps the list already there, so a pointer to it stays valid.
    EXPECT_EQ(list->GetImage(), document.GetImage());
    EXPECT_EQ(list->GetImageSize(), static_cast<std::size_t>(kImageBytes));
    EXPECT_FALSE(list->GetDescs().empty());
    document.BuildChanDescList();
    EXPECT_EQ(document.GetChanDescList(), list);
}

// The first output whose activity only its identifier decides.
const CCfgChanDesc* PlainOutput(const CCfgChanDescList& list)
{
    for (const CCfgChanDesc& desc : list.GetDescs()) {
        // An enable or suppress offset of zero means that no other word in the image switches the
        // output on or off. The test for a negative offset has to come before the cast, which
        // would turn it into a huge number, and the added 2 makes sure that the whole identifier
        // word lies within the image.
        if (desc.IsOutput() && desc.GetEnableOffset() == 0 && desc.GetSuppressOffset() == 0 &&
            desc.GetIdentOffset() >= 0 && static_cast<std::size_t>(desc.GetIdentOffset()) + 2 <= list.GetImageSize())
            return &desc;
    }
    return nullptr;
}

// However the image is written, the lookups after it see the write: every
// way in reports itself to the list, which otherwise trusts its index.
TEST_F(DocumentTest, LookupsSeeEveryWayOfWritingTheImage)
{
    // An identifier that a new document doesn't contain, which is asserted for each case before
    // the write.
    constexpr std::int16_t kNew = 30001;
    struct Case {
        const char* name;
        std::function<void(CDeviceConfigT<Dev_WFT>&, std::int32_t offset)> write;
    };
    const std::vector<Case> cases = {
        {"through a handle that ended",
         [](CDeviceConfigT<Dev_WFT>& d, std::int32_t at) { d.WriteImage().SetWord(at, kNew); }},
        {"through a handle kept across a lookup",
         [](CDeviceConfigT<Dev_WFT>& d, std::int32_t at) {
             // The lookups run while the handle is still open and the bytes are changed through
             // the raw span, with no call that could announce each write. The list can't rely on
             // its index as long as a handle is held, and must see the word both set and taken
             // back to 0.
             d.WriteImage().Edit([&](std::span<std::uint8_t> image) {
                 EXPECT_FALSE(d.GetChanDescList()->Contains(kNew));
                 WriteImageInt16(image.data(), at, kNew);
                 EXPECT_TRUE(d.GetChanDescList()->Contains(kNew)) << "while held";
                 WriteImageInt16(image.data(), at, 0);
                 EXPECT_FALSE(d.GetChanDescList()->Contains(kNew)) << "while held";
                 WriteImageInt16(image.data(), at, kNew);
             });
         }},
        {"through a handle moved on after a lookup",
         [](CDeviceConfigT<Dev_WFT>& d, std::int32_t at) {
             CImageWriteHandle first = d.WriteImage();
             // The result is dropped; the lookup is made for its effect on the list, which has to
             // go on treating the image as held.
             d.GetChanDescList()->Contains(kNew);
             CImageWriteHandle second = std::move(first);
             // Ending the handle that was moved from must not end the hold, which now belongs to
             // the second one. Otherwise the next lookup could settle on an index that the write
             // through the second handle then makes stale.
             first.End();
             d.GetChanDescList()->Contains(kNew);
             second.SetWord(at, kNew);
         }},
        {"by the image put in whole",
         [](CDeviceConfigT<Dev_WFT>& d, std::int32_t at) {
             std::vector<std::uint8_t> image(d.GetConstImage(), d.GetConstImage() + d.GetImageSize());
             WriteImageInt16(image.data(), at, kNew);
             // A failed ASSERT leaves only this lambda, so the lookups after the write still run
             // and report as well.
             ASSERT_TRUE(d.SetImage(image.data(), d.GetImageSize(), d.GetImageVersion()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDeviceConfigT<Dev_WFT> document;
        CCfgChanDescList* list = document.GetChanDescList();
        const CCfgChanDesc* output = PlainOutput(*list);
        ASSERT_NE(output, nullptr);
        const std::int32_t at = output->GetIdentOffset();
        // The list goes over to an index only after some lookups, at most three here. The index
        // has to exist before the write, or the case would pass without a stale one ever being
        // possible.
        for (int i = 0; i < 3 && !list->IsIndexed(); ++i)
            list->Contains(kNew);
        ASSERT_TRUE(list->IsIndexed());
        ASSERT_FALSE(list->Contains(kNew));
        c.write(document, at);
        EXPECT_TRUE(document.GetChanDescList()->Contains(kNew));
        EXPECT_TRUE(document.GetChanDescList()->Contains(kNew)) << "asked again";
    }
}

// The descriptions of the live references that name the channel.
std::vector<std::string> Naming(const CCfgChanDescList& list, std::int16_t id)
{
    std::vector<std::string> texts;
    for (const CCfgChanDesc& desc : list.GetDescs()) {
        // References that are switched off are left out, even if their identifier word matches.
        // The texts keep the order of the list, so comparing the vectors also catches extra or
        // repeated references.
        if (desc.IsEnabled() && desc.GetIdent() == id)
            texts.push_back(desc.GetDescription());
    }
    return texts;
}

void PutWords(CDeviceConfigT<Dev_WFT>& document, std::int32_t offset, const std::vector<std::int16_t>& words)
{
    // The words are laid down one after another, two bytes each, under a single handle. The caller
    // has to choose an offset at which all of them fit into the image.
    document.WriteImage().Edit([&](std::span<std::uint8_t> image) {
        for (std::size_t i = 0; i < words.size(); ++i)
            WriteImageInt16(image.data(), offset + 2 * static_cast<std::int32_t>(i), words[i]);
    });
}

// Writes that change which references the image holds, or what they are
// called, each followed by a lookup that must see the image as it is now,
// with no one dropping the list: it stays the document's one list.
TEST_F(DocumentTest, TheReferenceListFollowsEveryWriteOfTheImagesStructure)
{
    using Document = CDeviceConfigT<Dev_WFT>;
    const auto telemetry = [](Document& d, std::int16_t id, int group) {
        // The channel first exists in the telemetry object; saving carries it into the image,
        // which is what the reference list reads.
        d.GetTelemetry()->CreateChannel(id, group, 0);
        d.GetTelemetry()->SaveToImage();
    };
    // Filled by one case's first step and written back by its second. It is declared outside the
    // table because the lambdas capture it by reference and both have to see the same bytes.
    std::vector<std::uint8_t> kept;
    struct Case {
        const char* name;
        std::function<void(Document&)> before;
        std::function<void(Document&)> write;
        std::int16_t id;
        std::vector<std::string> naming;
        // The expected answer of Contains, which is true only for the maths case. The other cases
        // merely use a channel, so their references are named but Contains stays false.
        bool generated;
    };
    const std::vector<Case> cases = {
        {"a telemetry channel joining its group", [&](Document& d) { telemetry(d, 7000, 0); },
         [&](Document& d) { telemetry(d, 7001, 0); }, 7001, {"real time telemetry channel 2"}, false},
        {"a telemetry group added", [&](Document& d) { telemetry(d, 7000, 0); },
         [&](Document& d) { telemetry(d, 7001, 1); }, 7001, {"real time telemetry channel 2"}, false},
        {"the image put back over a group that had grown",
         [&](Document& d) {
             // Numbers run on across groups: 7000 is channel 1 and 7002, in the next group, is
             // channel 2. Adding 7001 to the first group moves 7002 to channel 3, and putting the
             // kept bytes back must make it channel 2 again.
             telemetry(d, 7000, 0);
             telemetry(d, 7002, 1);
             kept.assign(d.GetConstImage(), d.GetConstImage() + d.GetImageSize());
             telemetry(d, 7001, 0);
         },
         [&](Document& d) { d.WriteImage().Write(0, kept); }, 7002,
         {"real time telemetry channel 2"}, false},
        {"a Panel Studio message added", [](Document&) {},
         [](Document& d) { PutWords(d, image_sections::kPanelStudio, {1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 7003}); },
         7003, {"Panel Studio channel 1"}, false},
        {"a Panel Studio item made a channel",
         [](Document& d) { PutWords(d, image_sections::kPanelStudio, {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 7004}); },
         [](Document& d) { PutWords(d, image_sections::kPanelStudio + 16, {3}); }, 7004, {"Panel Studio channel 1"},
         false},
        {"maths code moved on by a word", [](Document& d) { PutWords(d, image_sections::kAdvancedMaths, {302, 7005, 0}); },
         [](Document& d) { PutWords(d, image_sections::kAdvancedMaths, {200, 302, 7015, 0}); }, 7015,
         {"Advanced Maths 1"}, true},
        {"a display mode renamed", [](Document& d) { PutWords(d, image_sections::kDisplay + 56, {7006}); },
         [](Document& d) {
             // The words hold the name as text, low byte first: 0x5551 is "QU", 0x4C41 is "AL" and
             // 0x49 is "I" followed by the terminating zero. The identifier 7006 isn't touched, so
             // only the description changes.
             PutWords(d, image_sections::kDisplay + image_sections::kDisplayModeNameOffset, {0x5551, 0x4C41, 0x49});
         },
         7006, {"QUALI mode centre numeric display"}, false},
        {"another image taken whole", [](Document&) {},
         [&](Document& d) {
             // The other document is gone when the lambda returns, so the list has to read this
             // document's bytes and can't hold on to the source's.
             Document other;
             telemetry(other, 7007, 0);
             ASSERT_TRUE(d.SetImage(other.GetConstImage(), other.GetImageSize(), other.GetImageVersion()));
         },
         7007, {"real time telemetry channel 1"}, false},
        {"another document copied", [](Document&) {},
         [&](Document& d) {
             Document other;
             telemetry(other, 7008, 0);
             d.CopyFrom(other);
         },
         7008, {"real time telemetry channel 1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document document;
        c.before(document);
        CCfgChanDescList* list = document.GetChanDescList();
        for (int i = 0; i < 3 && !list->IsIndexed(); ++i)
            list->Contains(30001);
        ASSERT_TRUE(list->IsIndexed());
        // Makes sure that the expected naming isn't already true before the write, so that a later
        // match is due to the write.
        ASSERT_NE(Naming(*list, c.id), c.naming);

        c.write(document);
        // The same list object must have followed the change; a replaced one would leave callers
        // with an outdated pointer.
        EXPECT_EQ(document.GetChanDescList(), list);
        EXPECT_EQ(list->Contains(c.id), c.generated);
        EXPECT_EQ(Naming(*list, c.id), c.naming);
    }
}

TEST_F(DocumentTest, ConfigTreesAreMadeForTheCaller)
{
    CDeviceConfigT<Dev_WFT> document;
    std::unique_ptr<CConfigTreeBase> tree;
    EXPECT_TRUE(document.CreateConfigTree(tree, 0));
    EXPECT_NE(tree, nullptr);
}

TEST_F(DocumentTest, MathExpressionsAreCopiedInOrderAndCompiledUntilOneFails)
{
    CDeviceConfigT<Dev_WFT> document;
    // With no expressions there is nothing to fail, so compiling succeeds.
    EXPECT_TRUE(document.CompileAllMathExpressions());

    CDeviceConfigT<Dev_WFT>::ExpressionList expressions(2);
    expressions.front().SetExpression("1 + 1");
    expressions.back().SetExpression("2");
    document.SetMathExpressions(expressions);
    ASSERT_EQ(document.GetMathExpressions().size(), 2u);
    EXPECT_EQ(document.GetMathExpressions().front().Text, "1 + 1");
    EXPECT_EQ(document.GetMathExpressions().back().Text, "2");
    // An expression without an output channel does not compile.
    EXPECT_FALSE(document.CompileAllMathExpressions());

    // A clone leaves the maths expressions behind, unlike the image, the zero sensors and the
    // devices.
    std::unique_ptr<CDeviceConfig> clone = document.Clone();
    EXPECT_TRUE(static_cast<CDeviceConfigT<Dev_WFT>&>(*clone).GetMathExpressions().empty());
}

TEST_F(DocumentTest, SectionAccessorsPointIntoTheImage)
{
    using Document = CDeviceConfigT<Dev_WFT>;
    Document document;
    struct Case {
        // Each accessor has a writable and a read-only overload under one name, and the types of
        // these two members choose which one the table takes. Plain function pointers fit because
        // the accessors are static.
        bool (*write)(std::span<std::uint8_t>, std::uint8_t*&);
        bool (*read)(const std::uint8_t*, const std::uint8_t*&);
        std::int32_t offset;
    };
    const Case cases[] = {
        {&Document::GetConfigImage, &Document::GetConfigImage, 0},
        {&Document::GetCommsSettings, &Document::GetCommsSettings, 20652},
        {&Document::GetDisplaySettings, &Document::GetDisplaySettings, 577424},
        {&Document::GetLoggingSettings, &Document::GetLoggingSettings, 607020},
        {&Document::GetLapGainLossSettings, &Document::GetLapGainLossSettings, 676608},
        {&Document::GetChannelMathsSettings, &Document::GetChannelMathsSettings, 683030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        document.WriteImage().Edit([&](std::span<std::uint8_t> image) {
            std::uint8_t* section = nullptr;
            EXPECT_TRUE(c.write(image, section));
            EXPECT_EQ(section, image.data() + c.offset);
        });
        // With a handle made from no document, the accessor has to return false and leave the
        // section null.
        CImageWriteHandle().Edit([&](std::span<std::uint8_t> none) {
            std::uint8_t* section = nullptr;
            EXPECT_FALSE(c.write(none, section));
            EXPECT_EQ(section, nullptr);
        });
        const std::uint8_t* read = nullptr;
        EXPECT_TRUE(c.read(document.GetConstImage(), read));
        EXPECT_EQ(read, document.GetConstImage() + c.offset);
        // The pointer still holds the address from the successful call, so the null check shows
        // that a failing call resets it.
        EXPECT_FALSE(c.read(nullptr, read));
        EXPECT_EQ(read, nullptr);
    }
}

// Outside the document classes the image's bytes are reached only through
// a write handle: neither accessor hands them out.
template <class Document>
concept HandsOutWritableImage = requires(Document& d) {
    { d.GetImage() } -> std::same_as<std::uint8_t*>;
} || requires(Document& d) { d.GetWritableImage(); };
// A counterexample that does hand out writable bytes. Without it, a concept that is false for
// every type would let the two negative assertions pass unnoticed. The function needs no body, as
// it is only named in an unevaluated check.
struct OpenImage {
    std::uint8_t* GetImage();
};
static_assert(HandsOutWritableImage<OpenImage>);
static_assert(!HandsOutWritableImage<CDeviceConfig>);
static_assert(!HandsOutWritableImage<CDeviceConfigT<Dev_WFT>>);

#ifndef NDEBUG
// A handle must end before its document: checked builds stop at a document
// destroyed while held, before the handle's end writes into freed memory.
TEST(DocumentDeathTest, ADocumentDestroyedWhileHeldStopsACheckedBuild)
{
    // In this style the child process runs the test again from the start instead of continuing
    // from a fork, which suits a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            QuietChannelFilers();
            auto document = std::make_unique<CDeviceConfigT<Dev_WFT>>();
            CImageWriteHandle image = document->WriteImage();
            document.reset();
        },
        "held for writing");
}
#endif

namespace {

// Notes what it was given and returns false. Since an export with nothing to write returns true,
// the false seen by the test can only have come through this writer.
class CRecordingDbcExporter : public IPanelStudioDbcExporter {
public:
    bool ExportDbcFile(CDeviceConfig& document, const std::string& fileName) override
    {
        Document = &document;
        FileName = fileName;
        return false;
    }
    CDeviceConfig* Document = nullptr;
    std::string FileName;
};

} // namespace

TEST_F(DocumentTest, CanDatabaseGoesThroughTheDisplayWriter)
{
    CDeviceConfigT<Dev_WFT> document;
    // The folder doesn't exist, so the first export can succeed only by not opening a file.
    const std::string name = "/nonexistent-folder/car.dbc";
    // Without display-module channels there is nothing to write.
    EXPECT_TRUE(document.ExportDbcFile(name));
    // With channels and no writer installed, the program's wiring is at fault.
    document.WriteImage().SetWord(806552, static_cast<std::int16_t>(1));
    EXPECT_THROW(document.ExportDbcFile(name), EMissingWiring);

    CRecordingDbcExporter writer;
    // The exporter is shared by the whole process and this writer is a local object, so the
    // previous one is put back before the writer goes out of scope.
    IPanelStudioDbcExporter* previous = SetPanelStudioDbcExporter(&writer);
    EXPECT_FALSE(document.ExportDbcFile(name));
    SetPanelStudioDbcExporter(previous);
    EXPECT_EQ(writer.Document, &document);
    EXPECT_EQ(writer.FileName, name);
}
