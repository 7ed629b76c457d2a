/*
 * Checks, at compile time and at run time, the write handle that CImageWrites::Open gives over an
 * image's bytes. Opening raises holders; ending the hold lowers it and raises count by one. A
 * write through the handle returns whether it landed, and Edit passes the bytes to a callable
 * while the hold is open. The tests run on zeroed 8-byte arrays, so the whole effect of a write
 * can be compared.
 */
#include "channels/references/image_write_handle.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// The handle's bytes are reached only through its own writes and the one
// call it lends them to; no accessor hands them out, and only a write
// record makes a handle over them. tests/channels/refused/ holds the shapes
// that must not compile at all.
template <class Handle>
concept HandsOutBytes = requires(Handle& h) { h.data(); } || requires(Handle& h) { h.Bytes(); } ||
                        requires(Handle& h) { h.begin(); } || requires(Handle& h) { h[0]; } ||
                        requires(Handle& h) { static_cast<std::span<std::uint8_t>>(h); } ||
                        requires(Handle& h) { static_cast<std::uint8_t*>(h); };
// A type the concept must accept, so that its refusal of the real handle means something. data()
// needs no body, since a requires expression is not evaluated.
struct OpenHandle {
    std::uint8_t* data();
};
static_assert(HandsOutBytes<OpenHandle>);
static_assert(!HandsOutBytes<CImageWriteHandle>);
// is_constructible asks from outside the class, so a private constructor counts as refused too.
// The pointer, null and reference forms are each tried.
static_assert(!std::is_constructible_v<CImageWriteHandle, CImageWrites*, std::span<std::uint8_t>>);
static_assert(!std::is_constructible_v<CImageWriteHandle, std::nullptr_t, std::span<std::uint8_t>>);
static_assert(!std::is_constructible_v<CImageWriteHandle, CImageWrites&, std::span<std::uint8_t>>);
// Two copies of one handle would each end the same hold and count its write twice.
static_assert(!std::is_copy_constructible_v<CImageWriteHandle>);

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
             CImageWriteHandle handle = w.Open(bytes);
             EXPECT_EQ(w.holders, 1);
             EXPECT_EQ(w.count, 0u);
         },
         1},
        {"a handle ended twice",
         [](CImageWrites& w, std::span<std::uint8_t> bytes) {
             CImageWriteHandle handle = w.Open(bytes);
             handle.End();
             EXPECT_EQ(w.holders, 0);
             EXPECT_EQ(handle.size(), 0u);
             EXPECT_FALSE(handle.SetByte(0, 1)) << "an ended handle writes nothing";
             // The second End and then the destructor find no hold to end, so the count stays at
             // 1.
             handle.End();
         },
         1},
        {"a handle moved on",
         [](CImageWrites& w, std::span<std::uint8_t> bytes) {
             CImageWriteHandle first = w.Open(bytes);
             CImageWriteHandle second(std::move(first));
             EXPECT_TRUE(first.empty());
             EXPECT_EQ(second.size(), bytes.size());
             EXPECT_EQ(w.holders, 1);
             first.End();
             EXPECT_EQ(w.count, 0u) << "the moved-from handle holds nothing";
         },
         1},
        {"a handle moved onto a live one",
         [](CImageWrites& w, std::span<std::uint8_t> bytes) {
             CImageWriteHandle kept = w.Open(bytes);
             CImageWriteHandle other = w.Open(bytes);
             // Two holds are open here. The move ends the one kept had, giving holders 1 and count
             // 1, and the end of scope counts the other, which makes 2.
             kept = std::move(other);
             EXPECT_EQ(w.holders, 1);
             EXPECT_EQ(w.count, 1u) << "the hold it replaced ended";
             kept = std::move(kept);
             EXPECT_EQ(w.holders, 1) << "a move onto itself keeps the hold";
         },
         2},
        {"a handle with no image",
         [](CImageWrites&, std::span<std::uint8_t>) {
             // A default-made handle has no record and no bytes, so a call passed to Edit must be
             // ready for an empty span.
             CImageWriteHandle none;
             EXPECT_FALSE(none.SetWord(0, 1));
             none.Edit([](std::span<std::uint8_t> bytes) { EXPECT_TRUE(bytes.empty()); });
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<std::uint8_t, 8> image {};
        CImageWrites writes;
        c.run(writes, image);
        // Checked after run has returned, because handles still in scope in a case end only on its
        // return.
        EXPECT_EQ(writes.holders, 0);
        EXPECT_EQ(writes.count, c.writes);
    }
}

// Each write lands wholly inside the image or not at all: a stale or wrong
// offset never reaches other memory.
TEST(ImageWriteHandleTest, WritesLandWhollyInsideTheImageOrNotAtAll)
{
    struct Case {
        std::string name;
        std::function<bool(CImageWriteHandle&)> write;
        bool written;
        std::array<std::uint8_t, 8> after;
    };
    const std::array<std::uint8_t, 3> run {7, 8, 9};
    // A word takes two bytes, low byte first, so 6 is the last offset that fits in 8 bytes. An
    // empty run at 8 needs none and fits. For the huge fill, 1 + SIZE_MAX wraps to 0, so a bound
    // tested on that sum would let it through.
    const std::vector<Case> cases = {
        {"a word", [](CImageWriteHandle& h) { return h.SetWord(2, 0x1234); }, true, {0, 0, 0x34, 0x12, 0, 0, 0, 0}},
        {"the last word", [](CImageWriteHandle& h) { return h.SetWord(6, -1); }, true, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}},
        {"a word over the end", [](CImageWriteHandle& h) { return h.SetWord(7, 1); }, false, {}},
        {"a word before the start", [](CImageWriteHandle& h) { return h.SetWord(-1, 1); }, false, {}},
        {"a byte", [](CImageWriteHandle& h) { return h.SetByte(7, 5); }, true, {0, 0, 0, 0, 0, 0, 0, 5}},
        {"a byte past the end", [](CImageWriteHandle& h) { return h.SetByte(8, 5); }, false, {}},
        {"a run", [&run](CImageWriteHandle& h) { return h.Write(5, run); }, true, {0, 0, 0, 0, 0, 7, 8, 9}},
        {"a run over the end", [&run](CImageWriteHandle& h) { return h.Write(6, run); }, false, {}},
        {"an empty run at the end", [](CImageWriteHandle& h) { return h.Write(8, {}); }, true, {}},
        {"a fill", [](CImageWriteHandle& h) { return h.Fill(1, 3, 0xAA); }, true, {0, 0xAA, 0xAA, 0xAA, 0, 0, 0, 0}},
        {"a fill over the end", [](CImageWriteHandle& h) { return h.Fill(4, 5, 0xAA); }, false, {}},
        {"a fill of a huge count", [](CImageWriteHandle& h) { return h.Fill(1, SIZE_MAX, 0xAA); }, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<std::uint8_t, 8> image {};
        CImageWrites writes;
        CImageWriteHandle handle = writes.Open(image);
        EXPECT_EQ(c.write(handle), c.written);
        // A refused write must leave all zeros: a run at 6 that stopped at the edge would show 7
        // and 8 here.
        EXPECT_EQ(image, c.after);
    }
}

// The bytes are lent for the call inside the hold: what the call writes is
// the image, and the hold's end counts it.
TEST(ImageWriteHandleTest, EditLendsTheHeldBytesForTheCall)
{
    std::array<std::uint8_t, 8> image {};
    CImageWrites writes;
    // The temporary handle lives to the end of this statement, so the hold covers the call and is
    // over before the checks below. Edit hands back what the call returns.
    const int holders = writes.Open(image).Edit([&](std::span<std::uint8_t> bytes) {
        EXPECT_EQ(bytes.data(), image.data());
        EXPECT_EQ(bytes.size(), image.size());
        bytes[3] = 0x5A;
        return writes.holders;
    });
    EXPECT_EQ(holders, 1) << "lent inside the hold";
    EXPECT_EQ(image[3], 0x5A);
    EXPECT_EQ(writes.holders, 0);
    EXPECT_EQ(writes.count, 1u);
}

} // namespace
