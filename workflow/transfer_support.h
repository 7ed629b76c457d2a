#pragma once

#include "platform/exception.h"

#include <functional>
#include <string>

class IProgress;

// An operation ended on purpose after its message, if any, was shown; the
// retry handlers pass it by without a message of their own.
class EAbort : public Exception {
public:
    explicit EAbort(const std::string& message) : Exception(message) {}
};

// The logger's configuration area holds no configuration (erased or never
// written): there is nothing to read.
class ENoDeviceConfiguration : public EAbort {
public:
    ENoDeviceConfiguration() : EAbort("The logger holds no valid configuration.") {}
};

// Runs the changes between the sink's BeginUpdate and EndUpdate; nothing
// without a sink.
void UpdateProgress(IProgress* progress, const std::function<void(IProgress&)>& changes);

// A device transfer that moved fewer bytes than asked (a busy comms object
// moves none) is a comms failure: nothing after it counts as done.
void RequireWholeTransfer(int done, int wanted);

// The product's name in the messages of the transfers.
inline constexpr const char* kProductName = "KVR";
