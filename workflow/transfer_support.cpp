#include "workflow/transfer_support.h"

#include "comms/commsexception.h"
#include "foundation/progress.h"

void UpdateProgress(IProgress* progress, const std::function<void(IProgress&)>& changes)
{
    if (!progress)
        return;
    progress->BeginUpdate();
    changes(*progress);
    progress->EndUpdate();
}

void RequireWholeTransfer(int done, int wanted)
{
    if (done != wanted)
        throw CCommsException(0, 0, "The device transferred " + std::to_string(done) + " of " + std::to_string(wanted)
                                        + " bytes.");
}
