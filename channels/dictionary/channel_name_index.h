#pragma once

#include "channels/dictionary/listed_channel.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <map>
#include <string>

// The ids of a list's channels by name, compared as the name lookups compare
// names: trimmed of codes 32 and below at both ends and upper-cased under the
// user's locale. The owning list builds it for its first lookup and keeps it
// current on every edit after that; a channel handed out for change, or a
// change of the user's locale, drops it until the next lookup builds it again.
class ChannelNameIndex {
public:
    ChannelNameIndex();

    static QString Key(const std::string& name, const QLocale& locale);
    // The same under the index's locale.
    QString KeyOf(const std::string& name) const;

    // Whether the index holds every channel under the current locale.
    bool IsCurrent() const { return m_current && m_locale == QLocale(); }
    // Empty until rebuilt.
    void Drop();
    void Rebuild(const std::map<std::int16_t, ListedChannel>& channels);

    // Only on a current index.
    void Add(std::int16_t id, const std::string& name);
    void Remove(std::int16_t id, const std::string& name);

    // The lowest id of the key, as a walk in ascending id order finds first.
    bool FindFirst(const QString& key, std::int16_t& id) const;
    bool HasIdOtherThan(const QString& key, std::int16_t skipId) const;

private:
    void SetLocale(const QLocale& locale);

    // Ascending ids per key.
    QHash<QString, QList<std::int16_t>> m_ids;
    QLocale m_locale;
    // Whether the locale upper-cases plain ASCII as ASCII does, so names in
    // plain ASCII need no locale-aware mapping.
    bool m_asciiFolds = false;
    bool m_current = false;
};
