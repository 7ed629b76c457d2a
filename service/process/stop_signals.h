#pragma once

#include <QObject>

class QSocketNotifier;

namespace qrn {

// Turns SIGTERM (systemd's stop) and SIGINT into a signal on the thread that
// made the object, through a pipe the handler writes to.
class CStopSignals : public QObject {
    Q_OBJECT

public:
    explicit CStopSignals(QObject* parent = nullptr);
    ~CStopSignals() override;

signals:
    void stopRequested(int signal);

private:
    void OnReadable();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace qrn
