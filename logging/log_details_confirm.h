#pragma once

#include <cstdint>
#include <string>

class CLogConversionJob;

// The details window at the two moments of a retrieval, run only when the
// options ask for it and someone is there to answer.

// Before the device is touched; false: the user did not confirm.
bool ConfirmDetailsBeforeRetrieve(const std::string& title);

// Before a log image is converted: the job's details and the file name
// given for the log (empty: proposed from the venue), shown as a partial
// file's when it is one. After OK the job takes the chosen records and
// outputPath the chosen file name; false: the user did not confirm and
// nothing changed.
bool ConfirmLogDetails(const std::string& title, std::uint32_t serial, const std::string& givenFileName,
                       bool partial, CLogConversionJob& job, std::string& outputPath);
