/*
 * Maps each channel name to the ascending list of ids that carry it, under a key made by trimming
 * and upper-casing the name. Rebuild settles the locale first and then fills the map; Add and
 * Remove edit it one id at a time with keys from the same KeyOf, so an entry is found again only
 * under the locale it was stored with. A key goes when its last id goes, which lets the lookups
 * read a first id without testing for an empty list.
 */
#include "channels/dictionary/channel_name_index.h"

#include "platform/ansi_text.h"

#include <algorithm>

namespace {

// The name without the characters of code 32 and below at either end.
std::pair<std::size_t, std::size_t> Trimmed(const std::string& name)
{
    std::size_t begin = 0;
    std::size_t end = name.size();
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
    // trimmed as if they were blanks. A name of blanks alone ends with begin equal to end.
    while (begin < end && static_cast<unsigned char>(name[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(name[end - 1]) <= 32)
        --end;
    return {begin, end};
}

char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

ChannelNameIndex::ChannelNameIndex() = default;

QString ChannelNameIndex::Key(const std::string& name, const QLocale& locale)
{
    const auto [begin, end] = Trimmed(name);
    return locale.toUpper(AnsiToUnicode(name.substr(begin, end - begin)));
}

QString ChannelNameIndex::KeyOf(const std::string& name) const
{
    const auto [begin, end] = Trimmed(name);
    const bool ascii = std::all_of(name.begin() + std::ptrdiff_t(begin), name.begin() + std::ptrdiff_t(end),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii || !m_asciiFolds)
        return Key(name, m_locale);
    QString key(static_cast<qsizetype>(end - begin), Qt::Uninitialized);
    QChar* out = key.data();
    for (std::size_t i = begin; i < end; ++i)
        *out++ = QChar(AsciiUpper(name[i]));
    return key;
}

void ChannelNameIndex::SetLocale(const QLocale& locale)
{
    m_locale = locale;
    std::string printable;
    for (char c = 33; c < 127; ++c)
        printable.push_back(c);
    std::string upper = printable;
    std::transform(upper.begin(), upper.end(), upper.begin(), AsciiUpper);
    // Probes the locale once with codes 33 to 126. A locale that turns "i" into a dotted capital,
    // as Turkish does, fails the comparison, and KeyOf then takes the slower Key for each name.
    m_asciiFolds = locale.toUpper(QString::fromLatin1(printable)) == QString::fromLatin1(upper);
}

void ChannelNameIndex::Drop()
{
    if (!m_ids.isEmpty())
        m_ids.clear();
    m_current = false;
}

void ChannelNameIndex::Rebuild(const std::map<std::int16_t, ListedChannel>& channels)
{
    m_ids.clear();
    SetLocale(QLocale());
    m_ids.reserve(static_cast<qsizetype>(channels.size()));
    // Ascending ids, so each key's ids grow at their end.
    for (const auto& [id, channel] : channels)
        m_ids[KeyOf(channel.Name)].append(id);
    m_current = true;
}

void ChannelNameIndex::Add(std::int16_t id, const std::string& name)
{
    QList<std::int16_t>& ids = m_ids[KeyOf(name)];
    if (ids.isEmpty() || ids.last() < id) {
        ids.append(id);
        return;
    }
    // The last id is not below the new one here, so the search cannot reach the end and reading it
    // is valid. With ids 3 and 7, adding 5 puts it before 7, and adding 7 again changes nothing.
    const auto at = std::lower_bound(ids.begin(), ids.end(), id);
    if (*at != id)
        ids.insert(at, id);
}

void ChannelNameIndex::Remove(std::int16_t id, const std::string& name)
{
    const auto it = m_ids.find(KeyOf(name));
    if (it == m_ids.end())
        return;
    QList<std::int16_t>& ids = it.value();
    const auto at = std::lower_bound(ids.begin(), ids.end(), id);
    if (at != ids.end() && *at == id)
        ids.erase(at);
    if (ids.isEmpty())
        m_ids.erase(it);
}

bool ChannelNameIndex::FindFirst(const QString& key, std::int16_t& id) const
{
    const auto it = m_ids.constFind(key);
    if (it == m_ids.constEnd())
        return false;
    id = it->first();
    return true;
}

bool ChannelNameIndex::HasIdOtherThan(const QString& key, std::int16_t skipId) const
{
    const auto it = m_ids.constFind(key);
    // Ids do not repeat within a key, so two entries mean another id exists. With skipId 4, a list
    // of 4 alone gives false, while 4 and 9 give true.
    return it != m_ids.constEnd() && (it->size() > 1 || it->first() != skipId);
}
