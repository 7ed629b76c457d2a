#pragma once

#include "tests/service/engine/fake_backend.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdlib>

namespace qrntest {

// The process's one engine (GetDiscovery) on a route the test plays, with
// its discovery log in a folder of the test's own. Made before the windows
// that use it and ended after them: the process's reference goes at the
// end, so the next test's engine is a new one.
class CProcessEngine {
public:
    CProcessEngine()
    {
        const QByteArray previous = qgetenv("TMPDIR");
        m_previousTemp = previous;
        m_hadTemp = qEnvironmentVariableIsSet("TMPDIR");
        setenv("TMPDIR", m_temp.path().toLocal8Bit().constData(), 1);
        qrn::EngineOptions options;
        // Followed at once: the test plays the records' changes.
        options.followAfterQuiet = {};
        options.makeBackend = [this](const AvahiPoll*, qrn::mdns::IBackendListener* listener) {
            auto backend = std::make_unique<CFakeBackend>(listener);
            m_fake = backend.get();
            return backend;
        };
        qrn::SetDiscoveryOptions(std::move(options));
    }
    ~CProcessEngine()
    {
        m_engine = {};
        qrn::ReleaseDiscovery();
        qrn::SetDiscoveryOptions({});
        if (m_hadTemp)
            setenv("TMPDIR", m_previousTemp.constData(), 1);
        else
            unsetenv("TMPDIR");
    }
    CProcessEngine(const CProcessEngine&) = delete;
    CProcessEngine& operator=(const CProcessEngine&) = delete;

    // Made and started on the first call, its route made.
    qrn::CQrnDiscovery& Engine()
    {
        if (!m_engine) {
            m_engine = qrn::CRef<qrn::CQrnDiscovery>::Adopt(qrn::GetDiscovery());
            OnEngine(*m_engine.Get(), [] { return true; });
        }
        return *m_engine.Get();
    }
    // The route; touch it only inside OnEngine.
    CFakeBackend* Fake() const { return m_fake; }
    QString TempFolder() const { return m_temp.path(); }

private:
    QTemporaryDir m_temp;
    QByteArray m_previousTemp;
    bool m_hadTemp = false;
    CFakeBackend* m_fake = nullptr;
    qrn::CRef<qrn::CQrnDiscovery> m_engine;
};

} // namespace qrntest
