/*
 * Checks that ConnectionsSubsystemWindows builds the connections window itself and passes another
 * window kind on to the ISubsystemWindows it was given. The fallback records the kinds that reach
 * it, which tells the two routes apart.
 */
#include "connections/connections_windows.h"

#include "connections/connections_form.h"
#include "tests/connections/connections_test_support.h"

#include <QDialog>
#include <gtest/gtest.h>

#include <vector>

namespace {

class OtherWindows : public ISubsystemWindows {
public:
    std::unique_ptr<QDialog> CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs&) override
    {
        Asked.push_back(kind);
        return nullptr;
    }
    std::unique_ptr<ISimulationWindow> CreateSimulateByFunction() override { return nullptr; }
    std::unique_ptr<ISimulationWindow> CreateTelemetryByFunction(QWidget*) override { return nullptr; }
    std::vector<SubsystemWindow> Asked;
};

TEST(ConnectionsWindows, DevicesOpensTheConnectionsWindowAndTheRestGoesOn)
{
    conntest::KvrConfig config({});
    OtherWindows others;
    ConnectionsSubsystemWindows windows(others);
    const SubsystemWindowArgs args {nullptr, &config.Document, nullptr};
    auto devices = windows.CreateWindow(SubsystemWindow::KVRConnections, args);
    EXPECT_NE(dynamic_cast<TFormKVRConnections*>(devices.get()), nullptr);
    devices.reset();
    // The window was dropped without being accepted or cancelled, so the document's ident changes
    // are reset by hand before the next request.
    config.Document.ResetIdentChanges();
    EXPECT_EQ(windows.CreateWindow(SubsystemWindow::Logging, args), nullptr);
    // KVRConnections is absent here because it was answered before reaching the fallback.
    EXPECT_EQ(others.Asked, (std::vector<SubsystemWindow> {SubsystemWindow::Logging}));
}

} // namespace
