#pragma once

#include "channels/chanx.h"
#include "channels/references/image_sections.h"
#include "channels/references/rqv3_chan_desc_list.h"
#include "maths/chanx_operand.h"
#include "maths/chanx_ptrs_retriever.h"
#include "maths/maths_code.h"
#include "maths/maths_code_walker.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

static_assert(image_sections::kAdvancedMaths == kAdvancedMathsAreaOffset);

// The reference list of one device kind's configuration image: every
// section of the image layout, then the channels the advanced maths code
// writes and those it reads.
template <typename Dev>
class CCfgChanDescListT : public CRqv3ChanDescList {
public:
    std::unique_ptr<CCfgChanDescList> CreateEmpty() const override
    {
        return std::make_unique<CCfgChanDescListT<Dev>>();
    }

    // Rebuilds the list over size bytes of image; reads only.
    void Build(const std::uint8_t* image, std::size_t size)
    {
        BuildSections(image, size);
        AddAdvancedMaths();
    }

protected:
    void Rebuild() override { Build(GetImage(), GetImageSize()); }

private:
    void AddAdvancedMaths()
    {
        // A code block the image does not hold whole is not walked.
        constexpr std::size_t kEnd = static_cast<std::size_t>(kAdvancedMathsAreaOffset) + kAdvancedMathsCodeBytes;
        if (GetImage() == nullptr || GetImageSize() < kEnd)
            return;
        // The walk runs over a copy of the code words; its records give the
        // offsets of the channel records in the image.
        std::vector<std::int16_t> code = ReadAdvancedMathsCode(GetImage() + kAdvancedMathsAreaOffset);
        std::vector<bool> recordWords(code.size(), false);
        for (const int kind : {1, 0}) {
            std::vector<CHANX*> records;
            CChanxPtrsRetriever<Dev> retriever(kind, records);
            if (!WalkAdvancedMathsCode(retriever, code.data()))
                continue;
            int n = 0;
            for (CHANX* record : records) {
                const auto word = static_cast<std::int32_t>(ChanxRecordWords(record) - code.data());
                const std::int32_t offset = kAdvancedMathsAreaOffset + 2 * word;
                const std::string text = "Advanced Maths " + std::to_string(++n);
                if (kind == 1)
                    AddOutput(offset, text);
                else
                    AddInput(offset, text);
                // The walk keeps a record's two words inside the block.
                recordWords[static_cast<std::size_t>(word)] = true;
                recordWords[static_cast<std::size_t>(word) + 1] = true;
            }
        }
        NoteCodeStructure(recordWords);
    }

    // Every code word but the references' own identifier and index words
    // decides where the channel records lie; those two never do, so writing
    // them leaves the list as it is.
    void NoteCodeStructure(const std::vector<bool>& recordWords)
    {
        std::size_t word = 0;
        while (word < recordWords.size()) {
            if (recordWords[word]) {
                ++word;
                continue;
            }
            const std::size_t first = word;
            while (word < recordWords.size() && !recordWords[word])
                ++word;
            NoteStructure(kAdvancedMathsAreaOffset + static_cast<std::int32_t>(2 * first), 2 * (word - first));
        }
    }
};

// A built list of the image for a document's cache.
template <typename Dev>
std::unique_ptr<CCfgChanDescList> MakeCfgChanDescList(const std::uint8_t* image, std::size_t size)
{
    auto list = std::make_unique<CCfgChanDescListT<Dev>>();
    list->Build(image, size);
    return list;
}
