#pragma once

// When the user is asked to confirm the event, venue and vehicle details.
// A process-wide record loaded from the application key on first use; value
// "DetailsConfirmOptions": bit 0 OnStartApp, bit 1 OnSendCfg, bit 2
// OnLoggingRetrieve, bit 3 OnGetConfig, bit 4 BeforeLoggingRetrieve.
class DetailConfirmOptions {
public:
    static DetailConfirmOptions& Instance();

    // True when the value was read; false, changing nothing, when it is absent
    // or cannot be read.
    bool Load();
    // Registry failures reach the caller.
    void Save() const;

    bool OnStartApp = true;
    bool OnSendCfg = true;
    bool BeforeLoggingRetrieve = false;
    bool OnLoggingRetrieve = true;
    bool OnGetConfig = true;
};
