#pragma once

#include "online/live_device.h"

// The program's reader: the configuration of the connected logger read
// from the device with a progress window, a KVR document or nothing.
OnlineConfigReader LoggerConfigReader();
