// Build tool: writes the shipped master channel list from the readable
// tables beside it.
//   make_master_channels <categories.tsv> <channels.tsv> <output.chl>
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_file.h"
#include "channels/units/data_types.h"
#include "channels/units/display_units.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Logging rates in Hz by the index the dictionary stores.
constexpr std::array<int, 16> kRatesHz = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 25, 250, 2500, 5000, 2000, 4000};

// One data line split at its tabs. The line number is kept so that later checks can name the place
// in the table.
struct Row {
    int line;
    std::vector<std::string> fields;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what)
{
    throw std::runtime_error(file + ":" + std::to_string(line) + ": " + what);
}

// Skips empty lines and lines starting with "#", but still counts them, so reported line numbers
// match what an editor shows.
std::vector<Row> ReadTable(const std::string& file, std::size_t columns)
{
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot open " + file);
    std::vector<Row> rows;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        // A table saved with CRLF line ends may leave the "\r" here, where it would become part of
        // the last cell.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.empty() || text[0] == '#')
            continue;
        Row row{line, {}};
        std::stringstream cells(text);
        // Empty cells between tabs are kept, but getline yields no cell after a final tab: "7",
        // tab, "-1", tab gives two cells and fails a three-column table.
        for (std::string cell; std::getline(cells, cell, '\t');)
            row.fields.push_back(cell);
        if (row.fields.size() != columns)
            Fail(file, line, "expected " + std::to_string(columns) + " tab-separated columns");
        rows.push_back(std::move(row));
    }
    return rows;
}

// The whole cell must be a number that fits 16 bits: "12x" fails because only two of its three
// characters are used, "40000" because it is above 32767, and an empty cell because stol throws.
std::int16_t Number(const std::string& file, const Row& row, std::size_t column)
{
    const std::string& text = row.fields[column];
    std::size_t used = 0;
    long value = 0;
    try {
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || value < -32768 || value > 32767)
        Fail(file, row.line, "'" + text + "' is not a 16-bit number");
    return static_cast<std::int16_t>(value);
}

// Compares names exactly, including case, and returns the position of the type as its id.
std::int16_t DataTypeByName(const std::string& file, const Row& row, const std::string& name)
{
    for (std::int32_t t = 0; t < kDataTypeCount; ++t) {
        if (DisplayUnits::GetDataTypeName(t) == name)
            return static_cast<std::int16_t>(t);
    }
    Fail(file, row.line, "unknown data type '" + name + "'");
}

// Units are searched within the given data type only, so the type has to be resolved first. A "-"
// takes the first unit that DisplayUnits lists for the type.
std::int16_t UnitByName(const std::string& file, const Row& row, std::int16_t dataType, const std::string& name)
{
    std::list<UNITS_INFO> units;
    DisplayUnits::GetUnitsInfoList(dataType, units);
    if (name == "-")
        return units.front().Id;
    for (const UNITS_INFO& unit : units) {
        if (unit.Name == name)
            return unit.Id;
    }
    Fail(file, row.line, "data type " + DisplayUnits::GetDataTypeName(dataType) + " has no unit '" + name + "'");
}

// The dictionary stores the position in kRatesHz, not the rate: 100 Hz becomes 6 and 25 Hz becomes
// 10. The array's order is therefore part of the file format and must not be sorted.
std::int16_t RateIndex(const std::string& file, const Row& row, int hz)
{
    for (std::size_t i = 0; i < kRatesHz.size(); ++i) {
        if (kRatesHz[i] == hz)
            return static_cast<std::int16_t>(i);
    }
    Fail(file, row.line, "no logging rate of " + std::to_string(hz) + " Hz");
}

void AddCategories(ChannelList& list, const std::string& file)
{
    std::map<std::int16_t, std::int16_t> siblingsSeen;
    for (const Row& row : ReadTable(file, 3)) {
        ListedCategory category;
        category.Id = Number(file, row, 0);
        category.ParentId = Number(file, row, 1);
        category.Name = row.fields[2];
        if (category.Id <= 0)
            Fail(file, row.line, "category ids start at 1");
        if (category.Name.empty())
            Fail(file, row.line, "a category needs a name");
        if (list.GetCategories().count(category.Id) != 0)
            Fail(file, row.line, "category " + std::to_string(category.Id) + " is listed twice");
        // Looking only at categories already inserted rules out cycles, and a category naming
        // itself as its parent fails too. A parent of 0 also fails, since ids start at 1; a root
        // needs a negative parent.
        if (category.ParentId >= 0 && list.GetCategories().count(category.ParentId) == 0)
            Fail(file, row.line, "the parent must be listed above its children");
        // A new map entry starts at 0, so the first child of a parent gets 1 and the rest follow
        // in table order.
        category.Order = ++siblingsSeen[category.ParentId];
        list.InsertCategory(category);
    }
}

// Both ends are included. Ranged records how the line was written, so "5-5" still allows "{n}"
// although it covers a single id.
struct IdRange {
    int First = 0;
    int Last = 0;
    bool Ranged = false;
};

// The ids of a line: one id, or a range "first-last".
IdRange IdsOf(const std::string& file, const Row& row)
{
    const std::string& text = row.fields[0];
    // The search starts at the second character, so a leading minus stays a sign: "-5" is one
    // number, which the caller then rejects, while "10-13" splits into 10 and 13. An open range
    // such as "10-" fails in Number on its empty second half.
    const std::size_t dash = text.find('-', 1);
    if (dash == std::string::npos) {
        const std::int16_t id = Number(file, row, 0);
        return {id, id, false};
    }
    const Row first{row.line, {text.substr(0, dash)}};
    const Row last{row.line, {text.substr(dash + 1)}};
    const IdRange range {Number(file, first, 0), Number(file, last, 0), true};
    if (range.Last < range.First)
        Fail(file, row.line, "a range ends below its first id");
    return range;
}

// The text with each "{n}" replaced by the number.
std::string Numbered(std::string text, int number)
{
    const std::string mark = "{n}";
    const std::string value = std::to_string(number);
    // The search goes on behind the inserted number, so each mark is replaced once.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    return text;
}

std::int16_t UserDefinedFlag(const std::string& file, const Row& row)
{
    const std::string& text = row.fields[8];
    if (text == "yes")
        return 1;
    if (text != "no")
        Fail(file, row.line, "user-defined is yes or no, not '" + text + "'");
    return 0;
}

// Needs the categories in the list already, because each category cell is checked against it.
// Values common to a line are worked out once; the loop over its ids then fills in id, name,
// abbreviation and positions for each channel.
void AddChannels(ChannelList& list, const std::string& file)
{
    // Counts channels per category across all lines, so positions keep rising from one line to the
    // next.
    std::map<std::int16_t, std::int16_t> positions;
    for (const Row& row : ReadTable(file, 9)) {
        const IdRange ids = IdsOf(file, row);
        if (ids.First <= 0)
            Fail(file, row.line, "channel ids start at 1");
        if (!ids.Ranged
            && (row.fields[1].find("{n}") != std::string::npos || row.fields[2].find("{n}") != std::string::npos))
            Fail(file, row.line, "{n} stands for the place in a range of ids");
        CHANNEL_LIST_ENTRY entry;
        entry.DataType = DataTypeByName(file, row, row.fields[3]);
        entry.Units = UnitByName(file, row, entry.DataType, row.fields[4]);
        entry.DecimalExponent = Number(file, row, 5);
        entry.UserDefined = UserDefinedFlag(file, row);
        entry.DefaultRate = RateIndex(file, row, Number(file, row, 7));
        // The table gives no recommended range, so none is checked.
        entry.CheckRecommendedRate = 0;
        entry.NoAntiAliasFilter = 1;
        std::vector<std::int16_t> categories;
        std::stringstream cells(row.fields[6]);
        for (std::string cell; std::getline(cells, cell, ',');) {
            // Tested before adding, so a fifth cell fails instead of running past the entry's
            // slots later. An empty cell gives no categories at all.
            if (categories.size() == CHANNEL_LIST_ENTRY::kSlots)
                Fail(file, row.line, "a channel has at most four categories");
            const Row one{row.line, {cell}};
            const std::int16_t category = Number(file, one, 0);
            if (list.GetCategories().count(category) == 0)
                Fail(file, row.line, "category " + cell + " is not listed");
            categories.push_back(category);
        }

        // The counter is an int on purpose: a 16-bit one could never pass a last id of 32767. For
        // ids 100-103, "Temp {n}" becomes "Temp 1" to "Temp 4".
        for (int id = ids.First; id <= ids.Last; ++id) {
            entry.Id = static_cast<std::int16_t>(id);
            const std::string name = Numbered(row.fields[1], id - ids.First + 1);
            const std::string abbreviation = Numbered(row.fields[2], id - ids.First + 1);
            if (list.HasChannel(entry.Id))
                Fail(file, row.line, "channel " + std::to_string(id) + " is listed twice");
            // Lengths are checked after numbering, since the three characters of "{n}" may become
            // shorter or longer: "9" takes one, "1000" four.
            if (name.empty() || name.size() >= CHANNEL_LIST_ENTRY::kNameSize)
                Fail(file, row.line, "a name has 1 to 29 characters: '" + name + "'");
            if (abbreviation.size() >= CHANNEL_LIST_ENTRY::kAbbreviationSize)
                Fail(file, row.line, "an abbreviation has at most 7 characters: '" + abbreviation + "'");
            SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
            SetFixedFieldText(entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize, abbreviation);
            // The entry is reused for the next id, which overwrites the same slots; unused ones
            // keep their initial values. If category 3 already holds two channels, a range of two
            // ids gets positions 3 and 4 there.
            for (std::size_t slot = 0; slot < categories.size(); ++slot) {
                entry.CategoryIds[slot] = categories[slot];
                entry.CategoryPositions[slot] = ++positions[categories[slot]];
            }
            list.AddChannel(entry);
        }
    }
}

} // namespace

// Returns 0 on success, 1 when a table or the output fails, and 2 for a wrong number of arguments.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: make_master_channels <categories.tsv> <channels.tsv> <output.chl>\n";
        return 2;
    }
    try {
        ChannelList list;
        AddCategories(list, argv[1]);
        AddChannels(list, argv[2]);

        const std::filesystem::path output(argv[3]);
        // Written beside the output under another name, so a failed run leaves an earlier output
        // file as it was.
        const std::filesystem::path partial = output.string() + ".part";
        {
            std::ofstream out(partial, std::ios::out | std::ios::binary | std::ios::trunc);
            if (!out)
                throw std::runtime_error("cannot write " + partial.string());
            WriteChannelListFile(list, FullChannelList, kMasterFileDescription, out);
            // Closing writes out what is still buffered, so the stream has to be tested once more
            // afterwards, before the rename.
            out.close();
            if (!out)
                throw std::runtime_error("cannot write " + partial.string());
        }
        std::filesystem::rename(partial, output);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "make_master_channels: " << e.what() << "\n";
        return 1;
    }
}
