#include "channels/references/image_write_handle.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// However a handle ends (its scope, End, a move onto it), the image counts
// as held until then and its hold counts one write, never two.
TEST(ImageWriteHandleTest, EachHoldCountsOneWriteWhenItEnds)
{
    struct Case {
        std::string name;
        std::function<void(CImageWrites&, std::span<std::uint8_t>)> run;
        std::uint64_t writes;
    };
    const std::vector<Case> cases = {
        {"a handle that goes out of scope",
         [](CImageWrites& w, std::span<std::uint8_t> bytes) {
             CImageWriteHandle handle(&w, bytes);
             EXPECT_EQ(w.holders, 1);
             EXPECT_EQ(w.count, 0u);
         },
         1},
        {"a handle ended twice",
         [](CImageWrites& w, std::span<std::uint8_t> bytes) {
             CImageWriteHandle handle(&w, bytes);
             handle.End();
             EXPECT_EQ(w.holders, 0);
             EXPECT_EQ(handle.data(), nullptr);
             EXPECT_EQ(handle.size(), 0u);
             handle.End();
         },
         1},
        {"a handle moved on",
         [](CImageWrites& w, std::span<std::uint8_t> bytes) {
             CImageWriteHandle first(&w, bytes);
             CImageWriteHandle second(std::move(first));
             EXPECT_EQ(first.data(), nullptr);
             EXPECT_EQ(second.data(), bytes.data());
             EXPECT_EQ(w.holders, 1);
             first.End();
             EXPECT_EQ(w.count, 0u) << "the moved-from handle holds nothing";
         },
         1},
        {"a handle moved onto a live one",
         [](CImageWrites& w, std::span<std::uint8_t> bytes) {
             CImageWriteHandle kept(&w, bytes);
             CImageWriteHandle other(&w, bytes);
             kept = std::move(other);
             EXPECT_EQ(w.holders, 1);
             EXPECT_EQ(w.count, 1u) << "the hold it replaced ended";
             kept = std::move(kept);
             EXPECT_EQ(w.holders, 1) << "a move onto itself keeps the hold";
         },
         2},
        {"a handle without a record of writes",
         [](CImageWrites&, std::span<std::uint8_t> bytes) {
             CImageWriteHandle handle(nullptr, bytes);
             EXPECT_EQ(handle.data(), bytes.data());
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<std::uint8_t, 8> image {};
        CImageWrites writes;
        c.run(writes, image);
        EXPECT_EQ(writes.holders, 0);
        EXPECT_EQ(writes.count, c.writes);
    }
}

} // namespace
