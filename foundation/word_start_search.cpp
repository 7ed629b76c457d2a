/*
 * Keeps the lines in which every word of a search text begins a word, in whatever order the words
 * occur. Each word filters the survivors of the one before. The result is cleared before the
 * source is copied, so the two must be different lists.
 */
#include "foundation/word_start_search.h"

#include <QStringList>

namespace {

bool StartsAWord(const QString& line, const QString& word)
{
    if (word.isEmpty())
        return true;
    // A hit inside a word does not end the search: "ar" in "car_arm" fails at 1 but matches at 4,
    // after "_".
    for (qsizetype at = line.indexOf(word); at >= 0; at = line.indexOf(word, at + 1)) {
        if (at == 0)
            return true;
        const QChar before = line.at(at - 1);
        if (before.isSpace() || before == QLatin1Char('_'))
            return true;
    }
    return false;
}

} // namespace

int SearchByWordStarts(const ObjectStringList& source, const QString& text, ObjectStringList& result)
{
    result.clear();
    if (text.isEmpty())
        return 0;

    // Every run between two separators is a word, empty runs included.
    QStringList words;
    QString word;
    for (const QChar c : text.toLower()) {
        if (c.isSpace()) {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    words.push_back(word);

    ObjectStringList survivors = source;
    for (const QString& w : words) {
        ObjectStringList kept;
        for (ObjectString& line : survivors) {
            // Only a lower-cased copy is compared, so kept lines retain their case.
            if (StartsAWord(line.Text.toLower(), w))
                kept.push_back(std::move(line));
        }
        survivors = std::move(kept);
    }
    result = std::move(survivors);
    return static_cast<int>(words.size());
}
