/*
 * Drives a probe process through its standard input and output, one tab-separated line at a time.
 * ReadMore is the single place that takes output in: it cuts complete lines into fields and
 * appends them to a list that only grows. WaitFor searches that list and reads more until a line
 * matches, and WaitReady, Command and WaitForEvent are built on it. An index into the list
 * therefore stays valid and can serve as the `from` of a later search. Events and CountLog look
 * only at lines already read.
 */
#include "tests/service/engine/engine_probe_client.h"

#include "tests/service/support/child_process.h"

#include <QDir>
#include <QFile>

#include <atomic>

namespace qrntest {

CEngineProbe::CEngineProbe(netns::CNetnsPair& pair, netns::CNetnsPair::Side side, const QStringList& arguments)
{
    // The test program's sanitizer settings, so a report fails the probe.
    QProcessEnvironment extra = ChildEnvironment(pair.Folder());
    static std::atomic<int> probes{0};
    // The counter is shared by the probes of this test process, so two in one folder write to
    // probe-0.stderr and probe-1.stderr.
    m_errorFile = QDir(pair.Folder()).filePath(QStringLiteral("probe-%1.stderr").arg(probes++));
    m_process = pair.Start(side, QStringLiteral(QRN_ENGINE_PROBE), arguments, extra, QProcess::SeparateChannels,
                           m_errorFile);
}

CEngineProbe::~CEngineProbe()
{
    Finish();
}

int CEngineProbe::Finish()
{
    // A probe that has already ended is left alone, so the destructor may call this again after an
    // explicit Finish.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->write("quit\n");
        if (!m_process->waitForFinished(10000))
            netns::Stop(*m_process);
    }
    return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
}

bool CEngineProbe::ReadMore(std::chrono::milliseconds bound)
{
    // Output still buffered after the process ended is read before giving up.
    if (m_process->state() == QProcess::NotRunning && m_process->bytesAvailable() == 0)
        return false;
    // At least 1 ms, because Qt takes -1 as a wait without end.
    if (m_process->bytesAvailable() == 0)
        m_process->waitForReadyRead(int(std::max<long long>(1, bound.count())));
    m_pending += m_process->readAllStandardOutput();
    bool any = false;
    // An unfinished line stays in m_pending: "ok\tadd\nev" gives one line and keeps "ev" for the
    // next read.
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        m_lines.append(QString::fromUtf8(m_pending.left(end)).split(QLatin1Char('\t')));
        m_pending.remove(0, end + 1);
        any = true;
    }
    return any;
}

int CEngineProbe::WaitFor(const std::function<bool(const QStringList&)>& match, std::chrono::milliseconds bound,
                          int from)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // `checked` survives each read, so no line is tested twice.
    for (int checked = from;;) {
        for (; checked < m_lines.size(); ++checked) {
            if (match(m_lines[checked]))
                return checked;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return -1;
        if (!ReadMore(std::min(left, std::chrono::milliseconds(200))) && m_process->state() == QProcess::NotRunning)
            return -1;
    }
}

bool CEngineProbe::WaitReady(std::chrono::milliseconds bound)
{
    const int at = WaitFor([](const QStringList& line) { return line.value(0) == "ready"; }, bound);
    if (at < 0)
        return false;
    m_route = m_lines[at].value(1);
    return true;
}

QStringList CEngineProbe::Command(const QStringList& fields, std::chrono::milliseconds bound)
{
    // Taken before the write, so an "ok" left from an earlier command of the same name cannot
    // match.
    const int from = int(m_lines.size());
    m_process->write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
    const QString name = fields.value(0);
    const int at = WaitFor([&](const QStringList& line) { return line.value(0) == "ok" && line.value(1) == name; },
                           bound, from);
    m_listed.clear();
    if (at < 0)
        return {};
    for (int i = from; i < at; ++i) {
        const QString kind = m_lines[i].value(0);
        if (kind == "device" || kind == "location")
            m_listed.append(m_lines[i]);
    }
    return m_lines[at];
}

int CEngineProbe::WaitForEvent(const QStringList& event, std::chrono::milliseconds bound, int from)
{
    return WaitFor([&](const QStringList& line) { return line == QStringList{"event"} + event; }, bound, from);
}

QList<QStringList> CEngineProbe::Events(int from) const
{
    QList<QStringList> events;
    for (int i = from; i < m_lines.size(); ++i) {
        if (m_lines[i].value(0) == "event")
            events.append(m_lines[i].mid(1));
    }
    return events;
}

int CEngineProbe::CountLog(const QString& text, int from) const
{
    int count = 0;
    for (int i = from; i < m_lines.size(); ++i) {
        if (m_lines[i].value(0) == "log" && m_lines[i].value(2).contains(text))
            ++count;
    }
    return count;
}

QString CEngineProbe::StandardError()
{
    QFile file(m_errorFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace qrntest
