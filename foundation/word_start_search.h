#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// One line of a string list with the 32-bit object word it carries.
struct ObjectString {
    QString Text;
    std::int32_t Object = 0;
};
using ObjectStringList = std::vector<ObjectString>;

// Filters the source lines by the words of the text: the text is lower-cased
// and cut at every white-space character (two separators in a row give an
// empty word, which keeps every line). For each word in turn the lines in
// which it starts the lower-cased line, or follows a white-space character
// or "_", survive. The survivors of the last word, in source order and with
// their object words, replace the result. Returns the number of words, 0
// for an empty text.
int SearchByWordStarts(const ObjectStringList& source, const QString& text, ObjectStringList& result);
