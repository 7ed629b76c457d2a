/*
 * Checks a call's arguments against size and form limits before they are acted on. CheckArguments
 * walks a string of kind letters alongside the argument list and hands each value to the check for
 * its letter. The checks share one convention: an empty string means the value fits, anything else
 * is the reason for refusal. They keep no state, so they can run in any order.
 */
#include "service/dbus/call_bounds.h"

#include "service/dbus/bus_types.h"


namespace qrn::bus {

namespace {

// UTF-8 takes at least one byte per UTF-16 unit: longer texts need no
// conversion to be refused.
qsizetype Utf8Bytes(const QString& text, qsizetype limit)
{
    // Exact only up to the limit; above it the result may be just a lower bound, enough for the
    // callers' comparison. With limit 63, 64 units return 64 unconverted, while 40 times "é" is
    // converted and returns 80.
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

QString CheckItemText(const QString& text)
{
    if (Utf8Bytes(text, kMaxTxtItemBytes) > kMaxTxtItemBytes)
        return QStringLiteral("a TXT item has at most %1 bytes").arg(kMaxTxtItemBytes);
    return {};
}

} // namespace

QString CheckServiceType(const QString& type)
{
    const QString form = QStringLiteral("a service type is \"_name._udp\" or \"_name._tcp\", its name at most %1 bytes")
                             .arg(kMaxLabelBytes);
    // The 5 is the length of "._udp" or "._tcp", so at most 68 units pass. Counting units equals
    // counting bytes here, because the loop below lets only ASCII through.
    if (type.size() > kMaxLabelBytes + 5 || !(type.endsWith(QLatin1String("._udp")) || type.endsWith(QLatin1String("._tcp"))))
        return form;
    const QStringView label = QStringView(type).chopped(5);
    // The label still has its underscore, which counts towards the 63: "_http._tcp" leaves
    // "_http". The size test comes first because "._tcp" leaves an empty label, on which front()
    // must not be called.
    if (label.size() < 2 || label.front() != QLatin1Char('_'))
        return form;
    // A dot is no label character, so a longer chain such as "_a._http._tcp" is refused here.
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
    // Demands the exact type instead of a convertible one, so value() below returns the call's own
    // pairs, repeated keys included.
    if (properties.metaType() != QMetaType::fromType<TxtPairs>())
        return QStringLiteral("announce properties are a{say}");
    const TxtPairs pairs = properties.value<TxtPairs>();
    if (pairs.size() > kMaxProperties)
        return QStringLiteral("an announcement has at most %1 properties").arg(kMaxProperties);
    qsizetype total = 0;
    for (const auto& [key, value] : pairs) {
        // "key=value", after its length byte.
        const qsizetype item = Utf8Bytes(key, kMaxTxtItemBytes) + 1 + value.size();
        // The "=" counts even when the value is empty: a 2-byte key leaves room for 252 bytes of
        // value.
        if (item > kMaxTxtItemBytes)
            return QStringLiteral("a TXT item has at most %1 bytes").arg(kMaxTxtItemBytes);
        // The length byte counts towards the record: 34 items of 255 bytes take 34 * 256 = 8704
        // bytes, and a 35th makes 8960, over 8900.
        total += 1 + item;
        if (total > kMaxTxtBytes)
            return QStringLiteral("a TXT record has at most %1 bytes").arg(kMaxTxtBytes);
    }
    return {};
}

QString CheckArguments(const char* kinds, const QVariantList& arguments)
{
    // The letters set how many arguments are looked at. value(i) gives an invalid QVariant past
    // the end of the list, where at(i) would be out of range.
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
        case 'I':
            why = CheckItemText(value.toString());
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
