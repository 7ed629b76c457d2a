#pragma once

#include "service/dbus/bus_types.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace qrn::bus {

// The devices by what a lookup asks of them: each TXT item of a device's
// first location (as its Txt property, its key in any case), and the last
// part of its name, so that a lookup reads the few devices that may match
// instead of every one. Kept from the engine's events on the bus object's
// thread.
class CDeviceLookup {
public:
    using Device = std::pair<QString, QString>; // type, name

    void Update(const QString& type, const QString& name, const TxtItems& txt);
    void Remove(const QString& type, const QString& name);
    // The devices that may hold the value, each once, by type and then name.
    std::vector<Device> Candidates(const QString& key, const QByteArray& value) const;

    // The device's item of the key has the value, or its name ends in ':' or
    // '-' and the value, a second announcer's " #N" left out. Keys are
    // compared without regard to case, as DNS-SD compares them.
    static bool Matches(const QString& name, const TxtItems& txt, const QString& key, const QByteArray& value);
    // The key as keys are compared: its ASCII letters in lower case.
    static QByteArray FoldedKey(const QString& key);

private:
    QHash<QByteArray, std::set<Device>> m_devices;       // by index key
    std::map<Device, std::vector<QByteArray>> m_keys;    // each device's index keys
};

} // namespace qrn::bus
