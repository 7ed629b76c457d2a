#pragma once

#include "firmware/memo_close.h"

class QWidget;

// The maintenance operations' system check: an NT-family system of version
// 5.1 or later; otherwise a message says so and the answer is false.
bool CheckMaintenanceOperatingSystem();

// Appends every line of the window to "kvrmanager.log" in the folder "KVR
// System Log Files"; when the file cannot be opened a message and a line in
// the window say so.
void WriteErrorLog(TFormMemoClose* window);

// The logger's system log, packed on the logger and copied into "KVR System
// Log Files" as "systemlog.tar.gz", over an SSH session in an output window.
class CKVRSysLogRetriever : public IFormMemoCloseCallbackOperation {
public:
    void Run(TFormMemoClose* window) override;
    ~CKVRSysLogRetriever() override = default;

    // Asks first, then shows the output window modally.
    void Retrieve(QWidget* owner);
};
