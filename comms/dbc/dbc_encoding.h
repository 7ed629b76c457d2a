#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The first stage of reading a DBC file: its bytes made UTF-8 text, whatever
// encoding the file was written in.

namespace dbc {

// The UTF-8 sequences of more than one byte, and the bytes that start none.
struct Utf8Count {
    std::size_t Sequences = 0;
    std::size_t Faults = 0;
    // The sequences a Windows-1252 text does not make by chance: all but
    // those of two bytes whose first is a letter from Ä to ß and whose
    // second a sign ("ß" is "ß“", "É " an É and a no-break space).
    std::size_t Telling = 0;
    // Where the first sequence starts; npos when there is none.
    std::size_t First = std::string::npos;
};

Utf8Count CountUtf8(const std::string& text);

// The file's bytes as UTF-8 text, without a byte order mark: UTF-16 by its
// mark or its NUL bytes, UTF-8, or Windows-1252. A file with a byte order
// mark or a telling UTF-8 sequence is UTF-8, its stray bytes read as U+FFFD
// each with a warning; so is one whose bytes above 127 are mostly UTF-8.
// One whose only sequences are pairs Windows-1252 makes by chance, fewer
// than its bytes that are not UTF-8, is Windows-1252, with a warning.
void DecodeDbcText(std::string& text, std::vector<std::string>& warnings);

} // namespace dbc
