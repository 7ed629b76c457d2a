// The bytes of every dictionary file a scripted list writes, and the order and
// lookups it ends with, stay exactly those of the golden files.
#include "tests/channels/golden_dictionary.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace chantest;

namespace {

std::string OverrideBytes(const ChannelList& list, const ChannelList& base, bool userFile)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    list.WriteOverrides(base, userFile, out, nullptr);
    return out.str();
}

} // namespace

TEST(ChannelListGolden, ScriptedEditsWriteTheGoldenFiles)
{
    const ChannelList base = GoldenBase();
    const ChannelList edited = GoldenEdited(base);
    ExpectGolden(FullFileBytes(base), "base.chl");
    ExpectGolden(OrderAndLookups(base), "base_order.txt");
    ExpectGolden(FullFileBytes(edited), "edited.chl");
    ExpectGolden(OrderAndLookups(edited), "edited_order.txt");
    ExpectGolden(OverrideBytes(edited, base, false), "edited.chz");
    ExpectGolden(OverrideBytes(edited, base, true), "edited.chn");
}

TEST(ChannelListGolden, ReadingTheFilesBackGivesTheGoldenLists)
{
    const ChannelList base = GoldenBase();
    const ChannelList edited = GoldenEdited(base);

    // A full read links everything at once.
    ChannelList reread;
    ReadBytes(reread, FullFileBytes(edited));
    ExpectGolden(FullFileBytes(reread), "reread.chl");
    ExpectGolden(OrderAndLookups(reread), "reread_order.txt");

    // The locale layer renames over a copy of the base.
    ChannelList layered = base;
    ReadBytes(layered, OverrideBytes(edited, base, false));
    ExpectGolden(FullFileBytes(layered), "layered.chl");
    ExpectGolden(OrderAndLookups(layered), "layered_order.txt");
}
