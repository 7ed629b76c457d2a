#include "display/windows/display_assign.h"

#include "display/display_section.h"

#include "tests/display/display_editors_support.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>
#include <vector>

namespace {

using namespace display_records;
using namespace display_test;

class CopyItems : public DisplayEditors {
protected:
    CopyItems()
    {
        // Every byte of each mode different, so that any copied byte shows.
        for (int mode = 0; mode < kModeCount; ++mode)
            for (std::size_t i = 0; i < kModeSize; ++i)
                Mode(mode).Data()[i] = static_cast<std::uint8_t>(1 + mode + 3 * (i % 83));
        // No stored names: the modes go by their fixed names.
        for (int mode = 0; mode < kModeCount; ++mode)
            Mode(mode).Zero(5600, 20);
    }
    std::vector<QCheckBox*> Boxes(TFormDisplayAssign& form)
    {
        return {form.BarCheckBox,      form.GearCheckBox,      form.TopCheckBox,        form.LeftCheckBox,
                form.RightCheckBox,    form.BottomCheckBox,    form.TopOverCheckBox,    form.LeftOverCheckBox,
                form.RightOverCheckBox, form.BottomOverCheckBox, form.GainLossCheckBox};
    }
    // Whether the target's bytes equal the source's exactly over the ranges
    // and the target's own bytes everywhere else.
    void ExpectCopied(const std::vector<std::uint8_t>& before, int source, int target,
                      const std::vector<std::pair<std::size_t, std::size_t>>& ranges, const char* what)
    {
        const std::vector<std::uint8_t> after = Image();
        for (std::size_t i = 0; i < after.size(); ++i) {
            const std::size_t targetStart = ImageOffset(target, 0);
            bool copied = false;
            for (const auto& [offset, bytes] : ranges)
                copied = copied || (i >= targetStart + offset && i < targetStart + offset + bytes);
            const std::uint8_t want = copied ? before[i - targetStart + ImageOffset(source, 0)] : before[i];
            if (after[i] != want) {
                ADD_FAILURE() << what << ": byte " << i << " of the image";
                return;
            }
        }
    }

    // The section the window copies within, through a handle held for the test.
    CImageWriteHandle m_held = Document.WriteImage();
    CDisplaySection m_section {m_held};
};

TEST_F(CopyItems, OpenedForPracticeItOffersRaceAndWarmup)
{
    TFormDisplayAssign form(m_section, nullptr, 1);
    EXPECT_FALSE(form.PracticeRadioButton->isEnabled());
    EXPECT_TRUE(form.RaceRadioButton->isChecked());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Copy items from RACE to PRACTICE"));
    EXPECT_EQ(form.HelpContext, 1064);
    EXPECT_TRUE(form.GainLossCheckBox->isHidden());
    for (QCheckBox* box : Boxes(form))
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    form.show();
    Screenshot(form, "display-copy-items.png");
    form.WarmupRadioButton->click();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Copy items from WARMUP to PRACTICE"));

    TFormDisplayAssign race(m_section, nullptr, 0);
    EXPECT_TRUE(race.PracticeRadioButton->isChecked());
    EXPECT_FALSE(race.RaceRadioButton->isEnabled());
}

TEST_F(CopyItems, TheCaptionUsesCustomPageLabels)
{
    std::memcpy(Mode(0).Data() + 5600, "QUALI", 5);
    std::memcpy(Mode(2).Data() + 5600, "PITS", 4);
    TFormDisplayAssign form(m_section, nullptr, 2);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Copy items from QUALI to PITS"));
}

TEST_F(CopyItems, EachBoxCopiesItsRangesAndNothingElse)
{
    using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;
    const struct {
        const char* Box;
        Ranges Copied;
    } cases[] = {
        {"BarCheckBox", {{56, 78}}},
        {"GearCheckBox", {{0, 56}}},
        {"TopCheckBox", {{4804, 66}}},
        {"LeftCheckBox", {{5008, 66}}},
        {"RightCheckBox", {{5212, 66}}},
        {"BottomCheckBox", {{134, 3840}, {3974, 2}}},
        {"TopOverCheckBox", {{4870, 66}, {4936, 66}}},
        {"LeftOverCheckBox", {{5074, 66}, {5140, 66}}},
        {"RightOverCheckBox", {{5278, 66}, {5344, 66}}},
        {"BottomOverCheckBox", {{3978, 816}, {4794, 2}}},
        {"GainLossCheckBox", {}},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> before = Image();
        TFormDisplayAssign form(m_section, nullptr, 1);
        for (QCheckBox* box : Boxes(form))
            box->setChecked(box->objectName() == QString::fromLatin1(c.Box));
        form.OkButton->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        ExpectCopied(before, 0, 1, c.Copied, c.Box);
        // Back as it was for the next box.
        Document.SetImage(before.data(), static_cast<std::int32_t>(before.size()), Document.GetImageVersion());
    }
}

TEST_F(CopyItems, AllBoxesCopyFromTheChosenModeButNeverTheGainLossBar)
{
    const std::vector<std::uint8_t> before = Image();
    TFormDisplayAssign form(m_section, nullptr, 0);
    form.WarmupRadioButton->click();
    form.OkButton->click();
    ExpectCopied(before, 2, 0,
                 {{0, 56}, {56, 78}, {134, 3840}, {3974, 2}, {3978, 816}, {4794, 2}, {4804, 66}, {4870, 66},
                  {4936, 66}, {5008, 66}, {5074, 66}, {5140, 66}, {5212, 66}, {5278, 66}, {5344, 66}},
                 "all");
}

TEST_F(CopyItems, CancelChangesNothing)
{
    const std::vector<std::uint8_t> before = Image();
    TFormDisplayAssign form(m_section, nullptr, 2);
    form.CancelButton->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(Image() == before);
}

} // namespace
