#pragma once

// Raises Exception "CDeviceConfigHelper::<operation> is not available yet."
// for the helper operations that are not built in yet.
[[noreturn]] void HelperNotAvailable(const char* operation);
