/*
 * Registers the contract's structures with Qt's D-Bus type system and defines how QDBusArgument
 * writes and reads them, so that a DeviceEntry or AddressItem can travel inside a QVariant.
 */
#include "service/dbus/bus_types.h"

#include <QDBusMetaType>

#include <mutex>

namespace qrn::bus {

void RegisterBusTypes()
{
    static std::once_flag registered;
    // Callers may come repeatedly and from several threads: one runs the registrations, and the
    // others return only once these are complete.
    std::call_once(registered, [] {
        qDBusRegisterMetaType<DeviceEntry>();
        qDBusRegisterMetaType<QList<DeviceEntry>>();
        qDBusRegisterMetaType<AddressItem>();
        qDBusRegisterMetaType<QList<AddressItem>>();
        qDBusRegisterMetaType<TxtItems>();
    });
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
    // The order and the C++ types together make the signature (sisbsq): moving a field, or
    // widening port from quint16, changes what clients receive.
    argument << value.location << value.interface << value.interfaceName << value.resolved << value.address
             << value.port;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, AddressItem& value)
{
    argument.beginStructure();
    // Each extraction takes the next element of the structure, so this order has to mirror the
    // writer's.
    argument >> value.location >> value.interface >> value.interfaceName >> value.resolved >> value.address >>
        value.port;
    argument.endStructure();
    return argument;
}

} // namespace qrn::bus
