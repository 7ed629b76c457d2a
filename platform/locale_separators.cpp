#include "platform/locale_separators.h"

#include "platform/ansi_text.h"

#include <QLocale>
#include <QString>

namespace {

std::optional<LocaleSeparators> g_pinned;

// One 8-bit character for a locale symbol; the fallback when the symbol has
// no single-byte form.
char SingleByte(const QString& symbol, char fallback)
{
    if (symbol.size() != 1)
        return fallback;
    const std::string bytes = UnicodeToAnsi(symbol);
    if (bytes.size() != 1 || (bytes[0] == '?' && symbol[0] != QLatin1Char('?')))
        return fallback;
    return bytes[0];
}

// The locale has no time separator of its own: take the first character after
// the hours in its short time format ("HH:mm" gives ':', "h.mm" gives '.').
char TimeSeparatorOf(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    const qsizetype hours = format.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    if (hours < 0)
        return ':';
    qsizetype i = hours;
    while (i < format.size() && (format[i] == QLatin1Char('h') || format[i] == QLatin1Char('H')))
        ++i;
    if (i >= format.size() || format[i].isLetterOrNumber() || format[i] == QLatin1Char('\'')
        || format[i].isSpace())
        return ':';
    return SingleByte(QString(format[i]), ':');
}

} // namespace

LocaleSeparators GetLocaleSeparators()
{
    if (g_pinned)
        return *g_pinned;
    const QLocale locale;
    LocaleSeparators result;
    result.Decimal = SingleByte(locale.decimalPoint(), '.');
    result.Time = TimeSeparatorOf(locale);
    return result;
}

ScopedLocaleSeparators::ScopedLocaleSeparators(LocaleSeparators separators)
    : m_previous(g_pinned)
{
    g_pinned = separators;
}

ScopedLocaleSeparators::~ScopedLocaleSeparators()
{
    g_pinned = m_previous;
}
