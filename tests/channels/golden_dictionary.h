#pragma once

// A dictionary built by a fixed script of edits of every kind the list takes,
// and the golden files its saves are compared with.

#include "channels/dictionary/channel_list.h"
#include "tests/channels/channel_test_support.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace chantest {

// Names that differ only in case and blanks, so lookups meet equal names.
inline const std::vector<std::string>& GoldenNames()
{
    static const std::vector<std::string> names = {
        "Speed",     "speed ",   " SPEED\t", "Oil Pressure", "oil pressure", "Water Temp", "Gear",
        "Ratio",     "",         "  ",       "Lap Time",     "LAP TIME ",    "Strasse",    "Stra\xDF" "e", "Fuel Used",
        "Fuel used", "Throttle", "Brake",    "Steer",
    };
    return names;
}

// Draws from a fixed sequence; the raw engine output is the same everywhere.
class GoldenDraw {
public:
    int Pick(int low, int high) { return low + static_cast<int>(m_engine() % std::uint32_t(high - low + 1)); }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }

private:
    std::mt19937 m_engine{20240601u};
};

// Up to four placements over categories 1..14 (13 and 14 come later, 99
// never), with positions before the front, at 0, inside, past the end and
// repeated; now and then one category fills two slots.
inline void DrawPlacements(GoldenDraw& draw, CHANNEL_LIST_ENTRY& entry)
{
    const int used = draw.Pick(0, 4);
    for (int s = 0; s < 4; ++s) {
        entry.CategoryIds[s] = 0;
        entry.CategoryPositions[s] = 0;
        if (s >= used)
            continue;
        const int category = draw.Chance(5) ? 99 : draw.Pick(1, 14);
        entry.CategoryIds[s] = static_cast<std::int16_t>(s > 0 && draw.Chance(8) ? entry.CategoryIds[0] : category);
        const int kind = draw.Pick(0, 9);
        entry.CategoryPositions[s] = static_cast<std::int16_t>(kind == 0 ? -2 : kind <= 2 ? 0 : kind == 3 ? 500
                                                                                                 : draw.Pick(1, 40));
    }
}

inline CHANNEL_LIST_ENTRY DrawEntry(GoldenDraw& draw, std::int16_t id)
{
    const std::vector<std::string>& names = GoldenNames();
    // One draw a statement: the order of operands is the compiler's. The
    // golden files were made drawing the suffix first.
    const bool bare = draw.Chance(50);
    const std::string& name = names[std::size_t(draw.Pick(0, int(names.size()) - 1))];
    CHANNEL_LIST_ENTRY entry = Entry(id, name + (bare ? "" : std::to_string(id)), {}, "A" + std::to_string(id));
    entry.DataType = static_cast<std::int16_t>(draw.Pick(0, 3));
    entry.Units = static_cast<std::int16_t>(draw.Pick(0, 2));
    entry.DecimalExponent = static_cast<std::int16_t>(draw.Pick(-2, 0));
    entry.DefaultRate = static_cast<std::int16_t>(draw.Pick(0, 7));
    DrawPlacements(draw, entry);
    return entry;
}

// The list as first read: categories 1..12 in a tree whose orders repeat and
// skip, and 300 channels linked in one update.
inline ChannelList GoldenBase()
{
    GoldenDraw draw;
    ChannelList list;
    list.BeginUpdate();
    for (int c = 1; c <= 12; ++c) {
        const std::int16_t parent = static_cast<std::int16_t>(c <= 3 ? -1 : c == 12 ? 77 : draw.Pick(1, c - 1));
        list.InsertCategory(Category(static_cast<std::int16_t>(c), parent, static_cast<std::int16_t>(draw.Pick(0, 4)),
                                     "Category " + std::to_string(c)));
    }
    for (int i = 0; i < 300; ++i) {
        const auto id = static_cast<std::int16_t>(1 + draw.Pick(0, 599));
        list.InsertChannel(ListedChannel(DrawEntry(draw, id)));
    }
    list.EndUpdate();
    return list;
}

// The base after 3,000 edits one at a time: adds (of new and of listed ids),
// replacements that keep, shift or move a channel's placements or only
// rename it, category renames and categories added later.
inline ChannelList GoldenEdited(const ChannelList& base)
{
    GoldenDraw draw;
    ChannelList list = base;
    for (int step = 0; step < 3000; ++step) {
        const int op = draw.Pick(0, 9);
        const auto id = static_cast<std::int16_t>(1 + draw.Pick(0, 699));
        if (op <= 2) {
            list.AddChannel(DrawEntry(draw, id));
            continue;
        }
        if (op == 8) {
            if (draw.Chance(90)) {
                const auto c = static_cast<std::int16_t>(draw.Pick(1, 12));
                list.GetListedCategory(c).Name = "Renamed " + std::to_string(step);
            } else {
                const auto c = static_cast<std::int16_t>(draw.Pick(13, 14));
                // The order first, as the golden files were made.
                const auto order = static_cast<std::int16_t>(draw.Pick(0, 3));
                const auto parent = static_cast<std::int16_t>(draw.Pick(-1, 3));
                list.InsertCategory(Category(c, parent, order, "Late " + std::to_string(c)));
            }
            continue;
        }
        // A replacement of a listed channel, the nearest id at or above.
        auto it = list.GetChannels().lower_bound(id);
        if (it == list.GetChannels().end())
            it = list.GetChannels().begin();
        CHANNEL_LIST_ENTRY entry = it->second.ToEntry();
        if (op == 9) {
            SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, "Renamed " + std::to_string(step));
        } else if (op == 7) {
            for (int s = 0; s < 4; ++s) {
                if (entry.CategoryIds[s] > 0)
                    entry.CategoryPositions[s] = static_cast<std::int16_t>(draw.Pick(-1, 45));
            }
        } else if (op >= 5) {
            entry = DrawEntry(draw, it->first);
        }
        list.SetChannel(it->first, entry);
    }
    return list;
}

// Each category's channels and children in list order with their numbers,
// and what the name lookups answer for every name of the pool.
inline std::string OrderAndLookups(const ChannelList& list)
{
    std::string text;
    const auto numbered = [&](const std::vector<std::int16_t>& ids) {
        for (std::int16_t id : ids)
            text += " " + std::to_string(id);
        text += "\n";
    };
    text += "roots";
    numbered(Roots(list));
    for (const auto& [id, category] : list.GetCategories()) {
        text += "category " + std::to_string(id) + " order " + std::to_string(category.Order) + " children";
        numbered(ChildrenOf(list, id));
        text += "  channels";
        numbered(ChannelsIn(list, id));
    }
    for (const std::string& name : GoldenNames()) {
        std::int16_t found = -1;
        const bool any = list.FindChannelByName(name, found);
        text += "name '" + name + "' " + (any ? std::to_string(found) : "none");
        text += list.IsChannelNameUsed(name, found) ? " used-by-another" : " not-used-by-another";
        text += "\n";
    }
    return text;
}

// Compares with the golden file; a differing result is left among the test
// artefacts for a look.
inline void ExpectGolden(const std::string& bytes, const std::string& name)
{
    QFile file(kvrtest::SourcePath(QString::fromStdString("tests/channels/golden/" + name)));
    const std::string golden = file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    if (bytes != golden) {
        QFile out(kvrtest::ArtefactPath(QString::fromStdString(name)));
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    EXPECT_FALSE(golden.empty()) << name << " is missing";
    EXPECT_TRUE(bytes == golden) << name << " differs from its golden file";
}

} // namespace chantest
