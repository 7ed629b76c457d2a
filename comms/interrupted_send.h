#pragma once

#include <future>
#include <thread>

// A send of a configuration to the logger leaves a mark in the user's
// settings from its first write to its last: a run killed (or failing) in
// between leaves the logger halted with part of the new configuration, and
// the next run can say so instead of naming only a CRC error.
void MarkConfigurationSendStarted();
void MarkConfigurationSendFinished();
bool ConfigurationSendWasInterrupted();

// The started mark of a Send, written on a thread of its own so that the
// Send goes on meanwhile with what comes before its configuration is
// touched. Held from the Send's first write to the logger.
class CSendStartedMark {
public:
    CSendStartedMark();
    // A mark left unkept is taken back: the Send ended before the point its
    // mark stands for.
    ~CSendStartedMark();
    CSendStartedMark(const CSendStartedMark&) = delete;
    CSendStartedMark& operator=(const CSendStartedMark&) = delete;

    // Returns once the mark is on the disk; what its write threw, it throws.
    void Wait();
    // From here on an end of the Send leaves the mark.
    void Keep() { m_kept = true; }

private:
    std::shared_future<void> m_written;
    std::thread m_thread;
    bool m_kept = false;
};
