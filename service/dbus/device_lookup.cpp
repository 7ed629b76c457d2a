/*
 * Keeps an inverted index from TXT items and name endings to devices. m_devices maps an index key
 * to its devices, and m_keys remembers each device's keys so that Remove can undo exactly what
 * Update added; the two must change together. Candidates reads the index, while Matches applies
 * the lookup's rule to one device without it.
 */
#include "service/dbus/device_lookup.h"

#include <algorithm>

namespace qrn::bus {

namespace {

// The part of a name after its last ':' or '-'; empty when it has neither.
QByteArray NameTail(const QString& name)
{
    QByteArray plain = name.toUtf8();
    const qsizetype mark = plain.lastIndexOf(" #");
    const QByteArray repeat = mark < 0 ? QByteArray() : plain.mid(mark + 2);
    // "Lamp-A1B2 #2" loses " #2" and yields "A1B2". The isEmpty test is needed because all_of is
    // true for an empty range, which would also cut a bare " #".
    if (!repeat.isEmpty() && std::all_of(repeat.begin(), repeat.end(), [](char c) { return c >= '0' && c <= '9'; }))
        plain.truncate(mark);
    const qsizetype cut = std::max(plain.lastIndexOf(':'), plain.lastIndexOf('-'));
    return cut < 0 ? QByteArray() : plain.mid(cut + 1);
}

QByteArray ItemKey(const QString& key, const QByteArray& value)
{
    // The prefixes 't' and 'n' keep items and name endings apart in one hash. Key "a" with value
    // "b=c" and key "a=b" with value "c" still share an index key, so a candidate may fail
    // Matches.
    return 't' + CDeviceLookup::FoldedKey(key) + '=' + value;
}

QByteArray NameKey(const QByteArray& tail)
{
    return 'n' + tail;
}

} // namespace

void CDeviceLookup::Update(const QString& type, const QString& name, const TxtItems& txt)
{
    // Clears the device's earlier keys, or it would still be found by values it no longer has.
    Remove(type, name);
    const Device device{type, name};
    std::vector<QByteArray>& keys = m_keys[device];
    for (auto item = txt.begin(); item != txt.end(); ++item)
        keys.push_back(ItemKey(item.key(), item.value()));
    if (const QByteArray tail = NameTail(name); !tail.isEmpty())
        keys.push_back(NameKey(tail));
    for (const QByteArray& key : keys)
        m_devices[key].insert(device);
}

void CDeviceLookup::Remove(const QString& type, const QString& name)
{
    const auto found = m_keys.find({type, name});
    if (found == m_keys.end())
        return;
    for (const QByteArray& key : found->second) {
        const auto devices = m_devices.find(key);
        // Items "ID" and "id" with equal values fold to one key listed twice; the second pass may
        // find its set already gone.
        if (devices == m_devices.end())
            continue;
        devices->erase(found->first);
        if (devices->empty())
            m_devices.erase(devices);
    }
    // Comes last, since the loop reads both the keys and the device through found.
    m_keys.erase(found);
}

std::vector<CDeviceLookup::Device> CDeviceLookup::Candidates(const QString& key, const QByteArray& value) const
{
    // A device found by both its item and its name is listed once, and the set supplies the order.
    std::set<Device> candidates;
    for (const QByteArray& indexed : {ItemKey(key, value), NameKey(value)}) {
        const auto devices = m_devices.constFind(indexed);
        if (devices != m_devices.cend())
            candidates.insert(devices->begin(), devices->end());
    }
    return {candidates.begin(), candidates.end()};
}

QByteArray CDeviceLookup::FoldedKey(const QString& key)
{
    // ASCII letters only, as DNS-SD keys are ASCII.
    return key.toUtf8().toLower();
}

bool CDeviceLookup::Matches(const QString& name, const TxtItems& txt, const QString& key, const QByteArray& value)
{
    const QByteArray wanted = FoldedKey(key);
    const bool hasItem = std::any_of(txt.keyValueBegin(), txt.keyValueEnd(), [&](const auto& item) {
        return item.second == value && FoldedKey(item.first) == wanted;
    });
    // A name without ':' or '-' has an empty tail, which would otherwise match a lookup for an
    // empty value.
    return hasItem || (!value.isEmpty() && NameTail(name) == value);
}

} // namespace qrn::bus
