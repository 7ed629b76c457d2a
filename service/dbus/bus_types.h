#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

// The structures of the bus contract, written and read field by field in the
// contract's order.
namespace qrn::bus {

// (sss): a device.
struct DeviceKey {
    QString type;
    QString name;
    QString domain;
};

// (nqayi): the address record.
struct AddressRecord {
    qint16 family = 0;
    quint16 port = 0;
    QByteArray address = QByteArray(16, '\0');
    qint32 interface = 0;
};

// (ss): one property.
struct NamedValue {
    QString name;
    QString value;
};

// (ssua(ss)): the interface a location was seen on.
struct InterfaceEntry {
    QString name;
    QString location;
    quint32 metric = 0;
    QList<NamedValue> properties;
};

// (b(nqayi)s(ssua(ss))): one location.
struct AddressEntry {
    bool valid = false;
    AddressRecord record;
    QString txt;
    InterfaceEntry interface;
};

// (ssso): a device of version 2 and its object.
struct DeviceEntry {
    QString type;
    QString name;
    QString domain;
    QDBusObjectPath object;
};

// (sisbsq): one location of version 2.
struct AddressItem {
    QString location;
    qint32 interface = 0;
    QString interfaceName;
    bool resolved = false;
    QString address;
    quint16 port = 0;
};

// a{say}: TXT items by key.
using TxtItems = QMap<QString, QByteArray>;

// Makes the structures known to the bus marshalling; once per process.
void RegisterBusTypes();

QDBusArgument& operator<<(QDBusArgument& argument, const DeviceKey& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, DeviceKey& value);
QDBusArgument& operator<<(QDBusArgument& argument, const AddressRecord& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, AddressRecord& value);
QDBusArgument& operator<<(QDBusArgument& argument, const NamedValue& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, NamedValue& value);
QDBusArgument& operator<<(QDBusArgument& argument, const InterfaceEntry& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, InterfaceEntry& value);
QDBusArgument& operator<<(QDBusArgument& argument, const AddressEntry& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, AddressEntry& value);
QDBusArgument& operator<<(QDBusArgument& argument, const DeviceEntry& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, DeviceEntry& value);
QDBusArgument& operator<<(QDBusArgument& argument, const AddressItem& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, AddressItem& value);

} // namespace qrn::bus

Q_DECLARE_METATYPE(qrn::bus::DeviceKey)
Q_DECLARE_METATYPE(qrn::bus::AddressRecord)
Q_DECLARE_METATYPE(qrn::bus::NamedValue)
Q_DECLARE_METATYPE(qrn::bus::InterfaceEntry)
Q_DECLARE_METATYPE(qrn::bus::AddressEntry)
Q_DECLARE_METATYPE(qrn::bus::DeviceEntry)
Q_DECLARE_METATYPE(qrn::bus::AddressItem)
