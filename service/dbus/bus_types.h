#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPair>
#include <QString>

#include <string>

// The structures of the bus contract, written field by field in the
// contract's order.
namespace qrn::bus {

// (ssso): a device and its object's path as DevicePath makes it, valid by
// construction, so not checked again for every device of a listing. Each
// field is its UTF-8 text, as the bus carries it.
struct DeviceEntry {
    std::string type;
    std::string name;
    std::string domain;
    std::string object;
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
// a{ss} in the order the service lists them, each name once.
using TextPairs = QList<QPair<QString, QString>>;

// (sisbsqa{say}ua{ss}): one location as an address item, with its own TXT
// items and the interface it was seen on: its metric and its properties.
struct LocationItem {
    AddressItem address;
    TxtItems txt;
    quint32 metric = 0;
    TextPairs properties;
};
// (sssoa(sisbsq)a{say}): a device a lookup found, with its addresses and
// TXT items as DeviceChanged carries them.
struct FoundDevice {
    DeviceEntry entry;
    QList<AddressItem> addresses;
    TxtItems txt;
};
// a{say} as a call carried it: every entry in its order, repeated keys too.
using TxtPairs = QList<QPair<QString, QByteArray>>;

} // namespace qrn::bus

Q_DECLARE_METATYPE(qrn::bus::DeviceEntry)
Q_DECLARE_METATYPE(qrn::bus::AddressItem)
Q_DECLARE_METATYPE(qrn::bus::LocationItem)
Q_DECLARE_METATYPE(qrn::bus::FoundDevice)
Q_DECLARE_METATYPE(qrn::bus::TxtPairs)
