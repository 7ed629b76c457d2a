#pragma once

#include "tests/netns/netns_pair.h"

#include <QProcess>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace qrntest {

using namespace std::chrono_literals;

// The engine probe (qrn_engine_probe) inside a namespace of the pair: its
// answers, events and log lines as they come, split into tab-separated fields.
class CEngineProbe {
public:
    CEngineProbe(netns::CNetnsPair& pair, netns::CNetnsPair::Side side, const QStringList& arguments);
    ~CEngineProbe();

    // True once it printed "ready"; its route ("client", "embedded") then.
    bool WaitReady(std::chrono::milliseconds bound = 10s);
    QString Route() const { return m_route; }

    // Sends a command and waits for its "ok" line; empty when none came.
    QStringList Command(const QStringList& fields, std::chrono::milliseconds bound = 20s);
    // Lines of the command's answer before its "ok" line (devices, locations).
    const QList<QStringList>& Listed() const { return m_listed; }

    // Waits until some line since `from` matches; its index, or -1.
    int WaitFor(const std::function<bool(const QStringList&)>& match, std::chrono::milliseconds bound, int from = 0);
    int WaitForEvent(const QStringList& event, std::chrono::milliseconds bound, int from = 0);
    const QList<QStringList>& Lines() const { return m_lines; }
    QList<QStringList> Events(int from = 0) const;
    int CountLog(const QString& text, int from = 0) const;
    QString StandardError();
    // Ends it; its exit status (-1 when it died of a signal).
    int Finish();

private:
    bool ReadMore(std::chrono::milliseconds bound);

    std::unique_ptr<QProcess> m_process;
    QByteArray m_pending;
    QList<QStringList> m_lines;
    QList<QStringList> m_listed;
    QString m_route;
    QString m_errorFile; // its traces, which would otherwise fill a pipe
};

} // namespace qrntest
