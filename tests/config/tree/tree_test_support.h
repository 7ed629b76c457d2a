#pragma once

#include "config/tree/device_config_tree.h"
#include "tests/device/test_document.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace treetest {

using Tree = CDeviceConfigTree<Dev_WFT>;
using System = RQVSystem<Dev_WFT>;
using Channel = RQVChannel<Dev_WFT>;

// A zeroed image of the real size behind the document base, with its own
// empty channel dictionary, so that tests name exactly the channels they add.
class TreeDocument : public pintest::CTestDocument {
public:
    TreeDocument();

    void SetInt16(std::int64_t offset, std::int16_t value);
    // A channel field: id, then the X word.
    void SetChanx(std::int64_t offset, std::int16_t id, std::uint16_t x = 0);
    std::uint16_t ChanxX(std::int64_t offset);
    // A comparison's compared and second channel.
    void SetComparison(std::int64_t offset, std::int16_t first, std::int16_t second);
    void AddDictionaryChannel(std::int16_t id, const std::string& name);
};

// A document whose image is only size bytes long (its own buffer), for
// images too short for the areas the tree reads.
class ShortImageDocument : public pintest::CTestDocument {
public:
    explicit ShortImageDocument(std::int32_t size) : m_short(static_cast<std::size_t>(size), 0) {}
    std::uint8_t* GetWritableImage() override { return m_short.empty() ? nullptr : m_short.data(); }
    const std::uint8_t* GetImage() const override { return m_short.empty() ? nullptr : m_short.data(); }
    std::int32_t GetImageSize() const override { return static_cast<std::int32_t>(m_short.size()); }
    std::vector<std::uint8_t>& Bytes() { return m_short; }

private:
    std::vector<std::uint8_t> m_short;
};

// A system found by its names from a root, separated by "|" (names hold
// "/"): "Calculations|Lap Time & Number|Laptimer 1"; null when none.
const System* FindSystem(Tree& tree, const std::string& namePath);
// "out:<role>=<id>[*flags]" and "in:<role>=<id>" lines of a system, outputs
// then inputs, in role order; a flag suffix only when the node has flags.
std::vector<std::string> DescribeChannels(const System& system);
// Names of the children of a system.
std::vector<std::string> ChildNames(const System& system);

// Each settings getter points at its offset of a full image, and gives false
// and a null block without an image.
using SettingsGetter = bool (*)(const std::uint8_t*, const std::uint8_t*&);
void ExpectSettingsGetters(const std::vector<std::pair<SettingsGetter, std::int64_t>>& getters);

} // namespace treetest
