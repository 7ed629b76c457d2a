/*
 * Helpers for the tree tests: they write fields into a document's image, find systems by name path
 * and turn systems into lines of text. The setters build on SetInt16, which stores words low byte
 * first, and they belong before the tree is built, since the build reads the image. The finders
 * return pointers to systems owned by the tree, so the tree must outlive them.
 */
#include "tests/config/tree/tree_test_support.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/references/image_sections.h"

#include <gtest/gtest.h>

#include <sstream>

namespace treetest {

TreeDocument::TreeDocument()
{
    SetChannelListFiler(new CChannelListFiler(nullptr), true);
}

// The caller must keep both offset and offset + 1 inside the image. For example, 613 is 0x0265 and
// is stored as 65 02.
void TreeDocument::SetInt16(std::int64_t offset, std::int16_t value)
{
    WriteImage().Edit([&](std::span<std::uint8_t> held) {
        std::uint8_t* image = held.data();
        image[offset] = static_cast<std::uint8_t>(value & 0xFF);
        image[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    });
}

void TreeDocument::SetChanx(std::int64_t offset, std::int16_t id, std::uint16_t x)
{
    SetInt16(offset, id);
    // The cast keeps the bits, so an X word above 0x7FFF is stored unchanged.
    SetInt16(offset + 2, static_cast<std::int16_t>(x));
}

std::uint16_t TreeDocument::ChanxX(std::int64_t offset)
{
    const std::uint8_t* image = GetImage();
    // Puts the two bytes together low byte first, matching SetInt16, and skips the two bytes of
    // the id.
    return static_cast<std::uint16_t>(image[offset + 2] | (image[offset + 3] << 8));
}

void TreeDocument::SetComparison(std::int64_t offset, std::int16_t first, std::int16_t second)
{
    SetChanx(offset, first);
    // The second channel follows directly after the four bytes of the first. Both X words are set
    // to 0 by the default argument.
    SetChanx(offset + 4, second);
}

void TreeDocument::AddDictionaryChannel(std::int16_t id, const std::string& name)
{
    // Zeroes the entry, so fields other than the id and the name do not hold leftovers.
    CHANNEL_LIST_ENTRY entry{};
    entry.Id = id;
    SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
    GetChannelList()->AddChannel(entry);
}

namespace {

const System* FindIn(const System& system, const std::string& rest)
{
    const std::size_t slash = rest.find('|');
    // Without a separator slash is npos, and substr then takes the whole text as the name.
    const std::string head = rest.substr(0, slash);
    for (const auto& child : system.GetChildren()) {
        if (child->GetName() != head)
            continue;
        // Follows the first child with this name and does not come back to try a later one. Among
        // siblings of the same name the later ones cannot be reached this way and have to be
        // picked by index.
        return slash == std::string::npos ? child.get() : FindIn(*child, rest.substr(slash + 1));
    }
    return nullptr;
}

} // namespace

// Matches the first name against the roots and hands the rest to FindIn: "A|B|C" looks for root
// "A", then "B" below it, then "C" below that.
const System* FindSystem(Tree& tree, const std::string& namePath)
{
    const std::size_t slash = namePath.find('|');
    const std::string head = namePath.substr(0, slash);
    for (const auto& root : tree.GetRootSystems()) {
        if (root->GetName() != head)
            continue;
        return slash == std::string::npos ? root.get() : FindIn(*root, namePath.substr(slash + 1));
    }
    return nullptr;
}

std::vector<std::string> DescribeChannels(const System& system)
{
    std::vector<std::string> lines;
    auto describe = [](const char* kind, const std::string& role, const Channel* node) {
        std::ostringstream line;
        line << kind << role << "=" << node->GetChannelId();
        // Flags of the channel node, not of the system; a node 300 with flags 2 ends in "=300*2".
        if (node->GetFlags() != 0)
            line << "*" << node->GetFlags();
        return line.str();
    };
    for (const auto& [role, node] : system.GetOutputs())
        lines.push_back(describe("out:", role, node));
    for (const auto& [role, node] : system.GetInputs())
        lines.push_back(describe("in:", role, node));
    return lines;
}

std::vector<std::string> ChildNames(const System& system)
{
    std::vector<std::string> names;
    for (const auto& child : system.GetChildren())
        names.push_back(child->GetName());
    return names;
}

void ExpectSettingsGetters(const std::vector<std::pair<SettingsGetter, std::int64_t>>& getters)
{
    // Full image size, so that a getter which checks for room can succeed at any offset inside the
    // image.
    std::vector<std::uint8_t> image(image_sections::kImageSize, 0);
    for (const auto& [getter, offset] : getters) {
        const std::uint8_t* block = nullptr;
        EXPECT_TRUE(getter(image.data(), block)) << offset;
        EXPECT_EQ(block, image.data() + offset) << offset;
        // The block still points into the image from the call above, so the null check below
        // proves that the getter cleared it.
        EXPECT_FALSE(getter(nullptr, block)) << offset;
        EXPECT_EQ(block, nullptr) << offset;
    }
}

} // namespace treetest
