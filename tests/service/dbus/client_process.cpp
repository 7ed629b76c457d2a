/*
 * Runs a helper program as a child process and speaks a line protocol with it: commands go out on
 * its standard input, and its output is cut into lines that become either the answer to a command
 * or entries in the lists of signals and handler replies. ReadLine alone consumes the pipe, and
 * the bytes it has not used wait in m_pending. Nothing collects output in the background, so
 * signals are sorted only while Await or Signals is running.
 */
#include "tests/service/dbus/client_process.h"

#include "tests/service/support/wait.h"

#include <csignal>

namespace qrntest {

namespace {

using namespace std::chrono_literals;

// Limits the start and each single line awaited, not a whole command: Await begins a new 30 s with
// every line.
constexpr auto kBound = 30s;

} // namespace

CClientProcess::CClientProcess(const QString& address, const QProcessEnvironment& environment,
                               const QStringList& prefix)
{
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With a prefix, its first word is the program started and the client becomes one of its
    // arguments.
    const QStringList command = prefix + QStringList{QStringLiteral(QRN_TEST_BUS_CLIENT), address};
    m_process.start(command.first(), command.mid(1));
    QString line;
    // A failed start, a timeout or a different first line leaves m_name empty.
    if (m_process.waitForStarted(int(std::chrono::milliseconds(kBound).count())) && ReadLine(&line, kBound) &&
        line.startsWith(QLatin1String("name ")))
        m_name = line.mid(5);
}

CClientProcess::~CClientProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool CClientProcess::ReadLine(QString* line, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // Reading comes before the deadline check, so a bound of zero still hands out lines
        // already buffered.
        m_pending += m_process.readAllStandardOutput();
        const qsizetype end = m_pending.indexOf('\n');
        if (end >= 0) {
            *line = QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || m_process.state() == QProcess::NotRunning)
            return false;
        // Waits in slices of at most 100 ms, so the deadline and the child's state are looked at
        // again.
        m_process.waitForReadyRead(int(std::min<long long>(left.count(), 100)));
    }
}

void CClientProcess::Take(const QString& line)
{
    if (line.startsWith(QLatin1String("signal ")))
        m_signals << line.mid(7);
    else if (line.startsWith(QLatin1String("reply ")) || line.startsWith(QLatin1String("error ")))
        m_handlerReplies << line;
}

QStringList CClientProcess::Command(const QString& command)
{
    Send(command);
    return Await();
}

void CClientProcess::Send(const QString& command)
{
    m_process.write((command + QLatin1Char('\n')).toUtf8());
}

QStringList CClientProcess::Await()
{
    // Handlers print nothing while a command runs: the last reply before
    // "done" is the command's, earlier ones are theirs.
    QStringList answer;
    QString line;
    while (ReadLine(&line, kBound) && line != QLatin1String("done")) {
        // A further answer line shows that the one held was a handler's. Splitting keeps empty
        // parts, so joining restores it exactly.
        if (!answer.isEmpty())
            Take(answer.join(QLatin1Char(' ')));
        if (line.startsWith(QLatin1String("reply ")) || line.startsWith(QLatin1String("error ")) ||
            line.startsWith(QLatin1String("slowest ")) || line.startsWith(QLatin1String("answered ")) ||
            line.startsWith(QLatin1String("outcomes ")))
            answer = line.split(QLatin1Char(' '));
        else
            Take(line);
    }
    return answer;
}

QStringList CClientProcess::Call(const QString& member, const QString& signature, const QStringList& arguments)
{
    // Spaces separate the words, so an argument must not contain one.
    return Command((QStringList{QStringLiteral("call"), member, signature} + arguments).join(QLatin1Char(' ')));
}

QString CClientProcess::Outcome(const QString& member, const QString& signature, const QStringList& arguments)
{
    const QStringList reply = Call(member, signature, arguments);
    if (reply.value(0) == QLatin1String("reply"))
        return QStringLiteral("ok");
    // "org.quarn.Discovery2.Error.NotFound" gives "NotFound".
    if (reply.value(0) == QLatin1String("error"))
        return reply.value(2).section(QLatin1Char('.'), -1);
    return QStringLiteral("no answer");
}

void CClientProcess::Listen()
{
    Command(QStringLiteral("listen"));
}

void CClientProcess::ResolveWhenAdded()
{
    Command(QStringLiteral("resolve-when-added"));
}

QStringList CClientProcess::Signals()
{
    QString line;
    while (ReadLine(&line, std::chrono::milliseconds(0)))
        Take(line);
    return m_signals;
}

QStringList CClientProcess::TakeSignals()
{
    Signals();
    return std::exchange(m_signals, {});
}

bool CClientProcess::WaitForSignals(int count, std::chrono::milliseconds bound)
{
    // Counts what is held since the last TakeSignals, not what arrives from now on.
    return WaitUntil([&] { return Signals().size() >= count; }, bound);
}

QStringList CClientProcess::HandlerReplies()
{
    Signals();
    return m_handlerReplies;
}

void CClientProcess::Kill()
{
    // The process id is 0 once the child has ended, and kill(0) would signal the test's own
    // process group.
    if (m_process.state() != QProcess::NotRunning)
        ::kill(pid_t(m_process.processId()), SIGKILL);
}

bool CClientProcess::WaitForExit(std::chrono::milliseconds bound)
{
    // waitForFinished returns false for a process that has already finished, hence the state check
    // first.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(int(bound.count()));
}

} // namespace qrntest
