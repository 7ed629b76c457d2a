#pragma once

// A send of a configuration to the logger leaves a mark in the user's
// settings from its first write to its last: a run killed (or failing) in
// between leaves the logger halted with part of the new configuration, and
// the next run can say so instead of naming only a CRC error.
void MarkConfigurationSendStarted();
void MarkConfigurationSendFinished();
bool ConfigurationSendWasInterrupted();
