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

// (ssso): a device and its object.
struct DeviceEntry {
    QString type;
    QString name;
    QString domain;
    QDBusObjectPath object;
};

// (sisbsq): one location.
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

QDBusArgument& operator<<(QDBusArgument& argument, const DeviceEntry& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, DeviceEntry& value);
QDBusArgument& operator<<(QDBusArgument& argument, const AddressItem& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, AddressItem& value);

} // namespace qrn::bus

Q_DECLARE_METATYPE(qrn::bus::DeviceEntry)
Q_DECLARE_METATYPE(qrn::bus::AddressItem)
