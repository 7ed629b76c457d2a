/*
 * Cuts the interface elements out of the description text, from the first opening tag to the end
 * of the last closing one, or gives an empty string.
 */
#include "service/dbus/interface_description.h"

namespace qrn::bus {

QString IntrospectionText()
{
    const QString text = QString::fromUtf8(kInterfaceDescription);
    const qsizetype first = text.indexOf(QLatin1String("<interface name="));
    const QLatin1String end("</interface>");
    const qsizetype last = text.lastIndexOf(end);
    if (first < 0 || last < first)
        return QString();
    return text.mid(first, last + end.size() - first) + QLatin1Char('\n');
}

} // namespace qrn::bus
