#pragma once

// The helper over the simulated logger, set up for Send Configuration.
#include "comms/memory_areas.h"
#include "tests/comms/comms_test_support.h"
#include "tests/comms/discovery_test_support.h"
#include "tests/workflow/fake_firmware_loaders.h"
#include "tests/workflow/send_test_support.h"
#include "tests/workflow/transfer_test_support.h"
#include "tests/workflow/workflow_test_support.h"

namespace workflowtest {

// Send Configuration against the simulated logger as the current
// connection, running firmware 1.23 with nothing logged; errors go through
// the prompt seam, the peripherals' firmware loaders are the test's.
class SendFixture : public WorkflowFixture {
protected:
    SendFixture() : connected(LoggerRunning("1.23")), clock(&connected.logger)
    {
        connected.logger.Area(MemoryArea::LogStatus).assign(180, 0);
    }

    kvrtest::QuietReporter reporter;
    DeviceBackupFolder backups;
    InstalledLogStatusCheck logStatus;
    InstalledLoaders loaders;
    transfertest::ConnectedLogger connected;
    kvrtest::CountedDiscoveryClock clock;
};

} // namespace workflowtest
