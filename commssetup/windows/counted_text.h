#pragma once

#include <QString>

// A count with its noun: "1 signal", "2 signals".
inline QString CountedText(qsizetype count, const QString& thing)
{
    return QString::number(count) + QLatin1Char(' ') + thing + (count == 1 ? QString() : QStringLiteral("s"));
}
