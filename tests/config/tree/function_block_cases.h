#pragma once

#include "tests/config/tree/tree_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace treetest {

// One configuration of a function block and what it shows: the channel
// fields and words set (offsets from the image start), the system looked at
// ("|"-separated names from the root) with its channel lines and, when
// given, its child names. A null system means no "Functions" root at all.
struct BlockCase {
    const char* what;
    std::vector<std::pair<std::int64_t, std::int16_t>> chanx;
    std::vector<std::pair<std::int64_t, std::int16_t>> words;
    const char* system;
    std::vector<std::string> lines;
    std::vector<std::string> children{};
    bool checkChildren = false;
};

inline void CheckBlockCases(const std::vector<BlockCase>& cases)
{
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        TreeDocument doc;
        for (const auto& [at, value] : c.words)
            doc.SetInt16(at, value);
        for (const auto& [at, id] : c.chanx)
            doc.SetChanx(at, id);
        Tree tree(doc, 0);
        if (c.system == nullptr) {
            EXPECT_EQ(FindSystem(tree, "Functions"), nullptr);
            continue;
        }
        const System* system = FindSystem(tree, c.system);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(DescribeChannels(*system), c.lines);
        if (c.checkChildren) {
            EXPECT_EQ(ChildNames(*system), c.children);
        }
    }
}

} // namespace treetest
