#pragma once

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <unistd.h>

// The command channel of the tests' helper programs: one line of words a
// command on standard input, answers on standard output.
namespace qrntest {

inline void PrintLine(const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Runs the application, handing each line's words to `command`, until the
// input closes or `command` answers false.
inline int RunCommands(QCoreApplication& application, const std::function<bool(const QStringList&)>& command)
{
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    const auto stop = [&] {
        input.setEnabled(false);
        QCoreApplication::quit();
    };
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0)
            return stop();
        pending.append(buffer, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QStringList words =
                QString::fromUtf8(pending.left(end)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            pending.remove(0, end + 1);
            if (!command(words))
                return stop();
        }
    });
    return application.exec();
}

} // namespace qrntest
