#pragma once

#include "config/document/device_config_t.h"

// Reads the configuration of the connected KVR logger into a new document
// while a progress window shows. On success result receives the document
// (the caller owns it) and the return is true; otherwise result is left as
// it was. A reader that cannot be made is reported through the error
// handler, before any progress window shows.
bool ReadDeviceConfigWithProgress(CDeviceConfigT<Dev_WFT>*& result);
