/*
 * Converts between sd-bus messages and Qt values. FromReceived copies a message's header and keeps
 * a reference to it; the arguments are decoded later, when ReadArguments walks them through the
 * recursive ReadValue under one Budget for the whole message. In the other direction the create
 * functions only fill in fields, and Build makes the sd-bus message and adds each value through
 * AppendArgument. A reply or error shares the call it answers, because Build makes the answer from
 * that call. SignatureOf and the append functions describe the same types and have to stay in
 * step.
 */
#include "service/dbus/bus_message.h"

#include "service/dbus/bus_types.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>

#include <systemd/sd-bus.h>

#include <cstring>

namespace qrn::bus {

namespace {

// A header field the message does not carry comes as null and becomes a null QString.
QString Text(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Gives back the reference FromReceived takes. As the pointer is shared with replies made from the
// call, this runs when the last of them is gone.
struct Unref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};

// What is left of a call's bounds while its arguments are read.
struct Budget {
    int items = kMaxReceivedItems;
    qsizetype bytes = kMaxReceivedStringBytes;
    QString* why;

    // One more value; false past the bound, which stops the reading there.
    bool TakeItem()
    {
        // With a bound of 3, three values count down to 2, 1 and 0 and pass, and the fourth
        // reaches -1 and fails. Nothing is given back when a container ends, so the bound holds
        // for the message as a whole.
        if (--items >= 0)
            return true;
        *why = QStringLiteral("a call carries at most %1 values").arg(kMaxReceivedItems);
        return false;
    }
    // Strings, object paths, signatures and byte arrays all draw on this one sum. It is charged
    // before the bytes are copied into a Qt value.
    bool TakeBytes(qsizetype size)
    {
        bytes -= size;
        if (bytes >= 0)
            return true;
        *why = QStringLiteral("a call carries at most %1 bytes of text").arg(kMaxReceivedStringBytes);
        return false;
    }
};

// Reads one complete value whose type the message shows next.
bool ReadValue(sd_bus_message* message, bool inMap, QVariant* out, Budget& budget);

bool ReadString(sd_bus_message* message, char type, QVariant* out, Budget& budget)
{
    // Points into the message, which keeps owning the text; it is copied below and must not be
    // freed.
    const char* text = nullptr;
    if (sd_bus_message_read_basic(message, type, &text) < 0) {
        *budget.why = QStringLiteral("a string is not valid UTF-8");
        return false;
    }
    if (!budget.TakeBytes(qsizetype(std::strlen(text))))
        return false;
    if (type == SD_BUS_TYPE_OBJECT_PATH)
        *out = QVariant::fromValue(QDBusObjectPath(QString::fromUtf8(text)));
    else
        *out = QString::fromUtf8(text);
    return true;
}

// Wire has to be the exact type sd-bus writes through the pointer, and Value the one the QVariant
// shall hold. They differ for a boolean, which the library writes as an int: with bool as Wire it
// would write past the variable.
template <typename Wire, typename Value>
bool ReadBasic(sd_bus_message* message, char type, QVariant* out)
{
    Wire value{};
    if (sd_bus_message_read_basic(message, type, &value) < 0)
        return false;
    *out = QVariant::fromValue(Value(value));
    return true;
}

bool ReadBytes(sd_bus_message* message, QVariant* out, Budget& budget)
{
    const void* bytes = nullptr;
    std::size_t size = 0;
    // The library hands over the array in one block, so 1000 bytes cost 1000 of the byte budget
    // but just the one item ReadValue has already taken.
    if (sd_bus_message_read_array(message, SD_BUS_TYPE_BYTE, &bytes, &size) < 0 || !budget.TakeBytes(qsizetype(size)))
        return false;
    *out = QByteArray(static_cast<const char*>(bytes), qsizetype(size));
    return true;
}

// One dictionary entry, the array entered; a{say} keeps every entry in order.
bool ReadEntry(sd_bus_message* message, const char* inner, bool txt, QVariantMap* map, TxtPairs* pairs, Budget& budget)
{
    // An entry counts as a value of its own: an empty one costs too.
    if (!budget.TakeItem() || sd_bus_message_enter_container(message, SD_BUS_TYPE_DICT_ENTRY, inner) < 0)
        return false;
    QVariant key;
    QVariant value;
    // The value is read as a map's, which drops its variant wrapper; the key is read as an
    // ordinary value.
    if (!ReadValue(message, false, &key, budget) || !ReadValue(message, true, &value, budget) ||
        sd_bus_message_exit_container(message) < 0)
        return false;
    // The pairs keep repeated keys and the order of arrival. In the map a later entry replaces an
    // earlier one of the same key, and a uint key 7 is stored under "7".
    if (txt)
        pairs->append({key.toString(), value.toByteArray()});
    else
        map->insert(key.toString(), value);
    return true;
}

// The items of a container entered, each read as a value.
bool ReadItems(sd_bus_message* message, QVariantList* items, Budget& budget)
{
    for (;;) {
        char type = 0;
        const int more = sd_bus_message_peek_type(message, &type, nullptr);
        // Zero marks the end of the container and is the success case; below zero the message
        // cannot be read.
        if (more <= 0)
            return more == 0;
        QVariant item;
        if (!ReadValue(message, false, &item, budget))
            return false;
        items->append(item);
    }
}

// An array of other items as the value the service reads: strings as a
// list of texts, numbers as QList<uint>.
QVariant ListOf(const char* contents, const QVariantList& items)
{
    // The choice rests on the signature and not on the items, so an empty array of strings still
    // gives a QStringList and an empty array of numbers a QList<uint>.
    if (std::strcmp(contents, "s") == 0)
        return QVariant(items).toStringList();
    // Other arrays stay a QVariantList: "as" inside an array, for one, gives a list whose items
    // are QStringLists.
    if (std::strcmp(contents, "u") != 0)
        return items;
    QList<uint> numbers;
    for (const QVariant& item : items)
        numbers.append(item.toUInt());
    return QVariant::fromValue(numbers);
}

bool ReadDictionary(sd_bus_message* message, const char* contents, QVariant* out, Budget& budget)
{
    const bool txt = std::strcmp(contents, "{say}") == 0;
    QVariantMap map;
    TxtPairs pairs;
    for (;;) {
        char type = 0;
        const char* inner = nullptr;
        // For an entry, inner receives the signature without its braces, such as "say", which is
        // the form that entering the container needs.
        const int more = sd_bus_message_peek_type(message, &type, &inner);
        if (more < 0)
            return false;
        if (more == 0)
            break;
        if (!ReadEntry(message, inner, txt, &map, &pairs, budget))
            return false;
    }
    *out = txt ? QVariant::fromValue(pairs) : QVariant(map);
    return true;
}

bool ReadArray(sd_bus_message* message, const char* contents, QVariant* out, Budget& budget)
{
    // Byte arrays are read whole and without entering the container, so this has to come before
    // the enter call.
    if (std::strcmp(contents, "y") == 0)
        return ReadBytes(message, out, budget);
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, contents) < 0)
        return false;
    if (contents[0] == SD_BUS_TYPE_DICT_ENTRY_BEGIN) {
        if (!ReadDictionary(message, contents, out, budget))
            return false;
    } else {
        QVariantList items;
        if (!ReadItems(message, &items, budget))
            return false;
        *out = ListOf(contents, items);
    }
    // Leaving the container moves the read position past the array; without it the next peek would
    // still look inside.
    return sd_bus_message_exit_container(message) >= 0;
}

bool ReadVariant(sd_bus_message* message, const char* contents, bool inMap, QVariant* out, Budget& budget)
{
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_VARIANT, contents) < 0)
        return false;
    QVariant inner;
    // In a map the wrapper is dropped, so callers find the plain value under its key; elsewhere it
    // stays as a QDBusVariant. Just one layer goes, because the inner value is read with inMap
    // false: a variant holding a variant of 5 comes out of a map as a QDBusVariant of 5.
    if (!ReadValue(message, false, &inner, budget) || sd_bus_message_exit_container(message) < 0)
        return false;
    *out = inMap ? inner : QVariant::fromValue(QDBusVariant(inner));
    return true;
}

bool ReadStruct(sd_bus_message* message, const char* contents, QVariant* out, Budget& budget)
{
    // A struct (su) becomes a QVariantList of a text and a uint. That is also the type of a
    // general array, so the list alone does not tell the two apart.
    QVariantList fields;
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_STRUCT, contents) < 0 ||
        !ReadItems(message, &fields, budget) || sd_bus_message_exit_container(message) < 0)
        return false;
    *out = fields;
    return true;
}

// Reading takes more types than sending: int16 and the 64-bit integers are accepted here, but
// SignatureOf and AppendQtValue have no case for them.
bool ReadNumber(sd_bus_message* message, char type, QVariant* out, Budget& budget)
{
    switch (type) {
    case SD_BUS_TYPE_BYTE:
        return ReadBasic<std::uint8_t, uchar>(message, type, out);
    case SD_BUS_TYPE_BOOLEAN:
        return ReadBasic<int, bool>(message, type, out);
    case SD_BUS_TYPE_INT16:
        return ReadBasic<std::int16_t, short>(message, type, out);
    case SD_BUS_TYPE_UINT16:
        return ReadBasic<std::uint16_t, ushort>(message, type, out);
    case SD_BUS_TYPE_INT32:
        return ReadBasic<std::int32_t, int>(message, type, out);
    case SD_BUS_TYPE_UINT32:
        return ReadBasic<std::uint32_t, uint>(message, type, out);
    case SD_BUS_TYPE_INT64:
        return ReadBasic<std::int64_t, qlonglong>(message, type, out);
    case SD_BUS_TYPE_UINT64:
        return ReadBasic<std::uint64_t, qulonglong>(message, type, out);
    case SD_BUS_TYPE_DOUBLE:
        return ReadBasic<double, double>(message, type, out);
    // Ends the reading of the whole call and names the type letter as the reason, "h" for a file
    // descriptor.
    default:
        *budget.why = QStringLiteral("the service takes no \"%1\"").arg(QLatin1Char(type));
        return false;
    }
}

// Recurses through the container readers, which all pass on the same budget. A map holding "a"
// with a variant of uint 5 costs five items, namely the array, the entry, the key, the variant and
// the number, and one byte of text. inMap is true just for the value of a dictionary entry.
bool ReadValue(sd_bus_message* message, bool inMap, QVariant* out, Budget& budget)
{
    // Stops reading at the bound: a call past it costs no more, however
    // its arrays nest.
    if (!budget.TakeItem())
        return false;
    char type = 0;
    const char* contents = nullptr;
    // Zero, nothing left to read, is a failure as well, because a caller that gets here needs a
    // value.
    if (sd_bus_message_peek_type(message, &type, &contents) <= 0)
        return false;
    switch (type) {
    case SD_BUS_TYPE_STRING:
    case SD_BUS_TYPE_OBJECT_PATH:
    case SD_BUS_TYPE_SIGNATURE:
        return ReadString(message, type, out, budget);
    case SD_BUS_TYPE_ARRAY:
        return ReadArray(message, contents, out, budget);
    case SD_BUS_TYPE_VARIANT:
        return ReadVariant(message, contents, inMap, out, budget);
    case SD_BUS_TYPE_STRUCT:
        return ReadStruct(message, contents, out, budget);
    default:
        return ReadNumber(message, type, out, budget);
    }
}

// The bus signature of a value the service sends; empty for none.
QByteArray SignatureOf(const QVariant& value)
{
    // AppendVariant opens its container with this signature, and AppendArgument must then write
    // exactly these types or sd-bus refuses them. A type added here needs its case there too.
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return "s";
    case QMetaType::Bool:
        return "b";
    case QMetaType::UChar:
        return "y";
    case QMetaType::UShort:
        return "q";
    case QMetaType::Int:
        return "i";
    case QMetaType::UInt:
        return "u";
    case QMetaType::Double:
        return "d";
    case QMetaType::QByteArray:
        return "ay";
    case QMetaType::QStringList:
        return "as";
    case QMetaType::QVariantMap:
        return "a{sv}";
    default:
        break;
    }
    // These types have no constant in QMetaType's list for a switch, so they are compared by
    // metatype.
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return "o";
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return "v";
    if (value.metaType() == QMetaType::fromType<QList<DeviceEntry>>())
        return "a(ssso)";
    if (value.metaType() == QMetaType::fromType<QList<AddressItem>>())
        return "a(sisbsq)";
    if (value.metaType() == QMetaType::fromType<QList<LocationItem>>())
        return "a(sisbsqa{say}ua{ss})";
    if (value.metaType() == QMetaType::fromType<QList<FoundDevice>>())
        return "a(sssoa(sisbsq)a{say})";
    if (value.metaType() == QMetaType::fromType<TxtItems>())
        return "a{say}";
    if (value.metaType() == QMetaType::fromType<QList<uint>>())
        return "au";
    // A QVariantList also ends here: its items may differ in type, so it has no one signature.
    return {};
}

bool AppendString(sd_bus_message* message, char type, const QString& text)
{
    // The local keeps the UTF-8 bytes alive until sd-bus has copied them. The library checks the
    // text against its type, so a malformed path fails when sent as 'o'.
    const QByteArray bytes = text.toUtf8();
    return sd_bus_message_append_basic(message, type, bytes.constData()) >= 0;
}

// The library reads through the pointer as many bytes as the type letter stands for, so Wire must
// match the letter. Booleans are therefore passed as int.
template <typename Wire>
bool AppendBasic(sd_bus_message* message, char type, Wire value)
{
    return sd_bus_message_append_basic(message, type, &value) >= 0;
}

template <typename Items, typename Each>
bool AppendArrayOf(sd_bus_message* message, const char* contents, const Items& items, Each each)
{
    // contents is the signature of one element. It gives the array its type even when there are no
    // items.
    if (sd_bus_message_open_container(message, SD_BUS_TYPE_ARRAY, contents) < 0)
        return false;
    for (const auto& item : items) {
        // Returns with the container still open, so the message is of no further use; Build and
        // CallDaemon drop it after a failed append.
        if (!each(item))
            return false;
    }
    return sd_bus_message_close_container(message) >= 0;
}

// For text held in a std::string, which goes to sd-bus without the conversion AppendString makes.
bool AppendBytes(sd_bus_message* message, char type, const std::string& text)
{
    return sd_bus_message_append_basic(message, type, text.c_str()) >= 0;
}

bool AppendStructure(sd_bus_message* message, const DeviceEntry& entry)
{
    // The signature and the order of the appends belong together: sd-bus refuses a field whose
    // type is not the next one expected. The chain stops at the first failure.
    return sd_bus_message_open_container(message, SD_BUS_TYPE_STRUCT, "ssso") >= 0 &&
           AppendBytes(message, 's', entry.type) && AppendBytes(message, 's', entry.name) &&
           AppendBytes(message, 's', entry.domain) && AppendBytes(message, 'o', entry.object) &&
           sd_bus_message_close_container(message) >= 0;
}

// Writes the six fields without a container of their own, because a location struct starts with
// the same fields unnested.
bool AppendAddressFields(sd_bus_message* message, const AddressItem& item)
{
    return AppendString(message, 's', item.location) && AppendBasic<std::int32_t>(message, 'i', item.interface) &&
           AppendString(message, 's', item.interfaceName) && AppendBasic<int>(message, 'b', item.resolved) &&
           AppendString(message, 's', item.address) && AppendBasic<std::uint16_t>(message, 'q', item.port);
}

bool AppendStructure(sd_bus_message* message, const AddressItem& item)
{
    return sd_bus_message_open_container(message, SD_BUS_TYPE_STRUCT, "sisbsq") >= 0 &&
           AppendAddressFields(message, item) && sd_bus_message_close_container(message) >= 0;
}

bool AppendTxt(sd_bus_message* message, const TxtItems& items)
{
    if (sd_bus_message_open_container(message, SD_BUS_TYPE_ARRAY, "{say}") < 0)
        return false;
    for (auto item = items.begin(); item != items.end(); ++item) {
        // The array is opened with the entry's signature in braces, "{say}", and the entry itself
        // without them, "say". An empty value still sends its key, with a byte array of length 0.
        if (sd_bus_message_open_container(message, SD_BUS_TYPE_DICT_ENTRY, "say") < 0 ||
            !AppendString(message, 's', item.key()) ||
            sd_bus_message_append_array(message, 'y', item->constData(), std::size_t(item->size())) < 0 ||
            sd_bus_message_close_container(message) < 0)
            return false;
    }
    return sd_bus_message_close_container(message) >= 0;
}

bool AppendTextPairs(sd_bus_message* message, const TextPairs& pairs)
{
    // The pairs go out in the order of the list.
    return AppendArrayOf(message, "{ss}", pairs, [message](const QPair<QString, QString>& pair) {
        return sd_bus_message_open_container(message, SD_BUS_TYPE_DICT_ENTRY, "ss") >= 0 &&
               AppendString(message, 's', pair.first) && AppendString(message, 's', pair.second) &&
               sd_bus_message_close_container(message) >= 0;
    });
}

bool AppendStructure(sd_bus_message* message, const LocationItem& item)
{
    // The address comes first as flat fields, so on the wire the metric and the properties follow
    // the same six fields that an address struct has.
    return sd_bus_message_open_container(message, SD_BUS_TYPE_STRUCT, "sisbsqa{say}ua{ss}") >= 0 &&
           AppendAddressFields(message, item.address) && AppendTxt(message, item.txt) &&
           AppendBasic<std::uint32_t>(message, 'u', item.metric) && AppendTextPairs(message, item.properties) &&
           sd_bus_message_close_container(message) >= 0;
}

bool AppendStructure(sd_bus_message* message, const FoundDevice& found)
{
    // Here the addresses are an array of structs, each in a container of its own, and a device
    // without addresses sends an empty array.
    return sd_bus_message_open_container(message, SD_BUS_TYPE_STRUCT, "sssoa(sisbsq)a{say}") >= 0 &&
           AppendBytes(message, 's', found.entry.type) && AppendBytes(message, 's', found.entry.name) &&
           AppendBytes(message, 's', found.entry.domain) && AppendBytes(message, 'o', found.entry.object) &&
           AppendArrayOf(message, "(sisbsq)", found.addresses,
                         [message](const AddressItem& item) { return AppendStructure(message, item); }) &&
           AppendTxt(message, found.txt) && sd_bus_message_close_container(message) >= 0;
}

bool AppendVariant(sd_bus_message* message, const QVariant& inner)
{
    // Looked up first, so that a value without a bus form fails before a container is opened. A
    // uint 5 opens a variant of "u", and AppendArgument then writes the number into it.
    const QByteArray signature = SignatureOf(inner);
    return !signature.isEmpty() &&
           sd_bus_message_open_container(message, SD_BUS_TYPE_VARIANT, signature.constData()) >= 0 &&
           AppendArgument(message, inner) && sd_bus_message_close_container(message) >= 0;
}

} // namespace

// One budget covers all arguments together. On failure the list may hold the values read so far,
// so the caller has to discard it. why must be empty on entry: the general text is filled in only
// if nothing more exact stands there, and an old text would be taken for the reason.
bool ReadArguments(sd_bus_message* message, QVariantList* arguments, QString* why)
{
    Budget budget{kMaxReceivedItems, kMaxReceivedStringBytes, why};
    for (;;) {
        char type = 0;
        const int more = sd_bus_message_peek_type(message, &type, nullptr);
        if (more < 0) {
            *why = QStringLiteral("the call cannot be read");
            return false;
        }
        // A call without arguments gets here at once and succeeds with nothing added.
        if (more == 0)
            return true;
        QVariant value;
        if (!ReadValue(message, false, &value, budget)) {
            if (why->isEmpty())
                *why = QStringLiteral("the call cannot be read");
            return false;
        }
        arguments->append(value);
    }
}

namespace {

bool AppendMap(sd_bus_message* message, const QVariantMap& map)
{
    if (sd_bus_message_open_container(message, SD_BUS_TYPE_ARRAY, "{sv}") < 0)
        return false;
    for (auto entry = map.begin(); entry != map.end(); ++entry) {
        // An a{sv} value is put in a variant in any case, so a QDBusVariant is opened first. A
        // plain 5 and a QDBusVariant of 5 are sent alike; without this step the second would
        // arrive as a variant within a variant.
        const QVariant inner =
            entry->metaType() == QMetaType::fromType<QDBusVariant>() ? entry->value<QDBusVariant>().variant() : *entry;
        // One value that has no signature fails the whole map, not just its entry.
        if (sd_bus_message_open_container(message, SD_BUS_TYPE_DICT_ENTRY, "sv") < 0 ||
            !AppendString(message, 's', entry.key()) || !AppendVariant(message, inner) ||
            sd_bus_message_close_container(message) < 0)
            return false;
    }
    return sd_bus_message_close_container(message) >= 0;
}

// A value of one of Qt's own types; false with `known` false for another.
bool AppendQtValue(sd_bus_message* message, const QVariant& value, bool* known)
{
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return AppendString(message, 's', value.toString());
    case QMetaType::Bool:
        return AppendBasic<int>(message, 'b', value.toBool());
    case QMetaType::UChar:
        return AppendBasic<std::uint8_t>(message, 'y', value.value<uchar>());
    case QMetaType::UShort:
        return AppendBasic<std::uint16_t>(message, 'q', value.value<ushort>());
    case QMetaType::Int:
        return AppendBasic<std::int32_t>(message, 'i', value.toInt());
    case QMetaType::UInt:
        return AppendBasic<std::uint32_t>(message, 'u', value.toUInt());
    case QMetaType::Double:
        return AppendBasic<double>(message, 'd', value.toDouble());
    // Sent as one block, the counterpart of ReadBytes.
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sd_bus_message_append_array(message, 'y', bytes.constData(), std::size_t(bytes.size())) >= 0;
    }
    case QMetaType::QStringList:
        return AppendArrayOf(message, "s", value.toStringList(),
                             [message](const QString& text) { return AppendString(message, 's', text); });
    case QMetaType::QVariantMap:
        return AppendMap(message, value.toMap());
    default:
        *known = false;
        return false;
    }
}

} // namespace

bool AppendArgument(sd_bus_message* message, const QVariant& value)
{
    bool known = true;
    // While known stays true the result is final, even if the append failed. Just a type that
    // AppendQtValue has no case for goes on to the comparisons below.
    if (const bool appended = AppendQtValue(message, value, &known); known)
        return appended;
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<QDBusObjectPath>())
        return AppendString(message, 'o', value.value<QDBusObjectPath>().path());
    // Unlike in a map, the wrapper is kept here, so the receiver sees an argument of type "v".
    if (type == QMetaType::fromType<QDBusVariant>())
        return AppendVariant(message, value.value<QDBusVariant>().variant());
    if (type == QMetaType::fromType<QList<DeviceEntry>>())
        return AppendArrayOf(message, "(ssso)", value.value<QList<DeviceEntry>>(),
                             [message](const DeviceEntry& entry) { return AppendStructure(message, entry); });
    if (type == QMetaType::fromType<QList<AddressItem>>())
        return AppendArrayOf(message, "(sisbsq)", value.value<QList<AddressItem>>(),
                             [message](const AddressItem& item) { return AppendStructure(message, item); });
    if (type == QMetaType::fromType<QList<FoundDevice>>())
        return AppendArrayOf(message, "(sssoa(sisbsq)a{say})", value.value<QList<FoundDevice>>(),
                             [message](const FoundDevice& found) { return AppendStructure(message, found); });
    if (type == QMetaType::fromType<QList<LocationItem>>())
        return AppendArrayOf(message, "(sisbsqa{say}ua{ss})", value.value<QList<LocationItem>>(),
                             [message](const LocationItem& item) { return AppendStructure(message, item); });
    if (type == QMetaType::fromType<QList<uint>>())
        return AppendArrayOf(message, "u", value.value<QList<uint>>(),
                             [message](uint number) { return AppendBasic<std::uint32_t>(message, 'u', number); });
    if (type == QMetaType::fromType<TxtItems>())
        return AppendTxt(message, value.value<TxtItems>());
    // An invalid QVariant ends here too, so an unset value fails the message instead of being left
    // out.
    return false;
}

CBusMessage CBusMessage::FromReceived(sd_bus_message* message)
{
    CBusMessage received;
    // Takes a reference of its own, as sd-bus drops its reference once the callback has returned;
    // a call kept for a later answer stays readable.
    received.m_call.reset(sd_bus_message_ref(message), Unref());
    std::uint8_t type = 0;
    sd_bus_message_get_type(message, &type);
    // Whatever is not a call, a signal or an error counts as a reply.
    received.m_type = type == SD_BUS_MESSAGE_METHOD_CALL ? MethodCallMessage
                      : type == SD_BUS_MESSAGE_SIGNAL    ? SignalMessage
                      : type == SD_BUS_MESSAGE_METHOD_ERROR ? ErrorMessage
                                                            : ReplyMessage;
    received.m_sender = Text(sd_bus_message_get_sender(message));
    received.m_destination = Text(sd_bus_message_get_destination(message));
    received.m_path = Text(sd_bus_message_get_path(message));
    received.m_interface = Text(sd_bus_message_get_interface(message));
    received.m_member = Text(sd_bus_message_get_member(message));
    // The 1 asks for the signature of the whole message, not just of the container at the read
    // position.
    received.m_signature = Text(sd_bus_message_get_signature(message, 1));
    return received;
}

// Returns the reason for a failure and an empty text for success. A message not made from a
// received one has nothing to read and fails.
QString CBusMessage::ReadArguments()
{
    m_arguments.clear();
    QString why;
    // Goes back to the first argument, so the arguments can be read again after an earlier pass or
    // one that stopped halfway.
    if (!m_call || sd_bus_message_rewind(m_call.get(), 1) < 0)
        return QStringLiteral("the call cannot be read");
    // The full name is needed because this method hides the free function. A failed reading leaves
    // no partial list behind.
    if (!qrn::bus::ReadArguments(m_call.get(), &m_arguments, &why))
        m_arguments.clear();
    return why;
}

// Without a destination Build leaves the signal a broadcast; createTargetedSignal adds the one
// receiver.
CBusMessage CBusMessage::createSignal(const QString& path, const QString& interface, const QString& member)
{
    CBusMessage signal;
    signal.m_type = SignalMessage;
    signal.m_path = path;
    signal.m_interface = interface;
    signal.m_member = member;
    return signal;
}

CBusMessage CBusMessage::createTargetedSignal(const QString& destination, const QString& path,
                                              const QString& interface, const QString& member)
{
    CBusMessage signal = createSignal(path, interface, member);
    signal.m_destination = destination;
    return signal;
}

CBusMessage CBusMessage::createReply(const QVariantList& arguments) const
{
    CBusMessage reply;
    reply.m_type = ReplyMessage;
    // Build makes the reply from this call, which gives it the serial it answers and its receiver.
    // The destination set below is not used by Build for replies.
    reply.m_call = m_call;
    reply.m_destination = m_sender;
    reply.m_arguments = arguments;
    return reply;
}

CBusMessage CBusMessage::createErrorReply(const QString& name, const QString& text) const
{
    // An error gets no arguments; its text travels in the sd_bus_error that Build fills in.
    CBusMessage reply;
    reply.m_type = ErrorMessage;
    reply.m_call = m_call;
    reply.m_destination = m_sender;
    reply.m_errorName = name;
    reply.m_errorText = text;
    return reply;
}

// The caller owns the reference returned and has to drop it, as Send does. On null, why holds the
// reason.
sd_bus_message* CBusMessage::Build(sd_bus* bus, QString* why) const
{
    sd_bus_message* built = nullptr;
    // Stands for the cases in which nothing is made: a reply or error without its call, and a
    // message type that the switch does not build.
    int result = -EINVAL;
    switch (m_type) {
    case ReplyMessage:
        if (m_call)
            result = sd_bus_message_new_method_return(m_call.get(), &built);
        break;
    case ErrorMessage:
        if (m_call) {
            const QByteArray name = m_errorName.toUtf8();
            const QByteArray text = m_errorText.toUtf8();
            // The struct only borrows both texts, and its 0 says that they are not to be freed, so
            // the two byte arrays have to outlive the call below.
            const sd_bus_error error{name.constData(), text.constData(), 0};
            result = sd_bus_message_new_method_error(m_call.get(), &built, &error);
        }
        break;
    case SignalMessage: {
        const QByteArray path = m_path.toUtf8();
        const QByteArray interface = m_interface.toUtf8();
        const QByteArray member = m_member.toUtf8();
        result = sd_bus_message_new_signal(bus, &built, path.constData(), interface.constData(), member.constData());
        // An empty destination is not set at all, as it is not a valid bus name.
        if (result >= 0 && !m_destination.isEmpty())
            result = sd_bus_message_set_destination(built, m_destination.toUtf8().constData());
        break;
    }
    default:
        break;
    }
    if (result < 0) {
        *why = QStringLiteral("the message cannot be made: %1").arg(QString::fromLocal8Bit(std::strerror(-result)));
        // A signal may already exist when setting its destination fails, so it is released here;
        // for the other failures built is still null, which unref accepts.
        sd_bus_message_unref(built);
        return nullptr;
    }
    for (const QVariant& argument : m_arguments) {
        // A single value that cannot be appended drops the whole message, so no receiver gets one
        // with fewer arguments than intended.
        if (!AppendArgument(built, argument)) {
            *why = QStringLiteral("%1 has no bus form").arg(QString::fromLatin1(argument.typeName()));
            sd_bus_message_unref(built);
            return nullptr;
        }
    }
    return built;
}

} // namespace qrn::bus
