#include "service/dbus/call_bounds.h"

#include "service/dbus/bus_types.h"

#include <QDBusArgument>
#include <QDBusMetaType>

namespace qrn::bus {

namespace {

// UTF-8 takes at least one byte per UTF-16 unit: longer texts need no
// conversion to be refused.
qsizetype Utf8Bytes(const QString& text, qsizetype limit)
{
    return text.size() > limit ? text.size() : text.toUtf8().size();
}

bool IsLabelCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
}

QString CheckLocation(const QString& location)
{
    if (Utf8Bytes(location, kMaxLocationBytes) > kMaxLocationBytes)
        return QStringLiteral("a location has at most %1 bytes").arg(kMaxLocationBytes);
    return {};
}

QString CheckPingTimeout(const QVariant& timeout)
{
    if (timeout.toUInt() > kMaxPingTimeoutMs)
        return QStringLiteral("a ping waits at most %1 ms").arg(kMaxPingTimeoutMs);
    return {};
}

} // namespace

QString CheckServiceType(const QString& type)
{
    const QString form = QStringLiteral("a service type is \"_name._udp\" or \"_name._tcp\", its name at most %1 bytes")
                             .arg(kMaxLabelBytes);
    if (type.size() > kMaxLabelBytes + 5 || !(type.endsWith(QLatin1String("._udp")) || type.endsWith(QLatin1String("._tcp"))))
        return form;
    const QStringView label = QStringView(type).chopped(5);
    if (label.size() < 2 || label.front() != QLatin1Char('_'))
        return form;
    for (const QChar c : label.sliced(1)) {
        if (!IsLabelCharacter(c))
            return form;
    }
    return {};
}

QString CheckInstanceName(const QString& name)
{
    if (Utf8Bytes(name, kMaxLabelBytes) > kMaxLabelBytes)
        return QStringLiteral("an instance name has at most %1 bytes").arg(kMaxLabelBytes);
    return {};
}

QString CheckProperties(const QVariant& properties)
{
    const auto argument = properties.value<QDBusArgument>();
    qsizetype total = 0;
    int count = 0;
    // Read one entry at a time: a call past the limits stops being read there.
    argument.beginMap();
    while (!argument.atEnd()) {
        if (++count > kMaxProperties) {
            argument.endMap();
            return QStringLiteral("an announcement has at most %1 properties").arg(kMaxProperties);
        }
        QString key;
        QByteArray value;
        argument.beginMapEntry();
        argument >> key >> value;
        argument.endMapEntry();
        // "key=value", after its length byte.
        const qsizetype item = Utf8Bytes(key, kMaxTxtItemBytes) + 1 + value.size();
        if (item > kMaxTxtItemBytes) {
            argument.endMap();
            return QStringLiteral("a TXT item has at most %1 bytes").arg(kMaxTxtItemBytes);
        }
        total += 1 + item;
        if (total > kMaxTxtBytes) {
            argument.endMap();
            return QStringLiteral("a TXT record has at most %1 bytes").arg(kMaxTxtBytes);
        }
    }
    argument.endMap();
    return {};
}

QString CheckArguments(const char* kinds, const QVariantList& arguments)
{
    for (int i = 0; kinds[i] != '\0'; ++i) {
        const QVariant& value = arguments.value(i);
        QString why;
        switch (kinds[i]) {
        case 'T':
            why = CheckServiceType(value.toString());
            break;
        case 'N':
            why = CheckInstanceName(value.toString());
            break;
        case 'L':
            why = CheckLocation(value.toString());
            break;
        case 'P':
            why = CheckPingTimeout(value);
            break;
        case 'X':
            why = CheckProperties(value);
            break;
        default:
            break;
        }
        if (!why.isEmpty())
            return why;
    }
    return {};
}

} // namespace qrn::bus
