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
};

Utf8Count CountUtf8(const std::string& text);

// The file's bytes as UTF-8 text, without a byte order mark: UTF-16 by its
// mark or its NUL bytes, UTF-8, or Windows-1252. What could not be read as
// it stands is told in the warnings.
void DecodeDbcText(std::string& text, std::vector<std::string>& warnings);

} // namespace dbc
