#include "service/dbus/bus_types.h"

#include <QDBusMetaType>

#include <mutex>

namespace qrn::bus {

void RegisterBusTypes()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        qDBusRegisterMetaType<DeviceKey>();
        qDBusRegisterMetaType<QList<DeviceKey>>();
        qDBusRegisterMetaType<AddressRecord>();
        qDBusRegisterMetaType<NamedValue>();
        qDBusRegisterMetaType<QList<NamedValue>>();
        qDBusRegisterMetaType<InterfaceEntry>();
        qDBusRegisterMetaType<AddressEntry>();
        qDBusRegisterMetaType<QList<AddressEntry>>();
        qDBusRegisterMetaType<DeviceEntry>();
        qDBusRegisterMetaType<QList<DeviceEntry>>();
        qDBusRegisterMetaType<AddressItem>();
        qDBusRegisterMetaType<QList<AddressItem>>();
        qDBusRegisterMetaType<TxtItems>();
    });
}

QDBusArgument& operator<<(QDBusArgument& argument, const DeviceKey& value)
{
    argument.beginStructure();
    argument << value.type << value.name << value.domain;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DeviceKey& value)
{
    argument.beginStructure();
    argument >> value.type >> value.name >> value.domain;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const AddressRecord& value)
{
    // Always the record's 16 bytes, whatever the value holds.
    QByteArray bytes = value.address.left(16);
    bytes.append(QByteArray(16 - bytes.size(), '\0'));
    argument.beginStructure();
    argument << value.family << value.port << bytes << value.interface;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, AddressRecord& value)
{
    argument.beginStructure();
    argument >> value.family >> value.port >> value.address >> value.interface;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const NamedValue& value)
{
    argument.beginStructure();
    argument << value.name << value.value;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, NamedValue& value)
{
    argument.beginStructure();
    argument >> value.name >> value.value;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const InterfaceEntry& value)
{
    argument.beginStructure();
    argument << value.name << value.location << value.metric << value.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, InterfaceEntry& value)
{
    argument.beginStructure();
    argument >> value.name >> value.location >> value.metric >> value.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const AddressEntry& value)
{
    argument.beginStructure();
    argument << value.valid << value.record << value.txt << value.interface;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, AddressEntry& value)
{
    argument.beginStructure();
    argument >> value.valid >> value.record >> value.txt >> value.interface;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DeviceEntry& value)
{
    argument.beginStructure();
    argument << value.type << value.name << value.domain << value.object;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DeviceEntry& value)
{
    argument.beginStructure();
    argument >> value.type >> value.name >> value.domain >> value.object;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const AddressItem& value)
{
    argument.beginStructure();
    argument << value.location << value.interface << value.interfaceName << value.resolved << value.address
             << value.port;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, AddressItem& value)
{
    argument.beginStructure();
    argument >> value.location >> value.interface >> value.interfaceName >> value.resolved >> value.address >>
        value.port;
    argument.endStructure();
    return argument;
}

} // namespace qrn::bus
