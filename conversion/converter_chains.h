#pragma once

#include "conversion/cfg_convert_runner.h"

// The chain of every family that converts older files, oldest step first.
// Each is called once on an empty runner.
void AddRQVConverters(CCfgConvertRunner& runner);
void AddKVRConverters(CCfgConvertRunner& runner);
void AddNQV3Converters(CCfgConvertRunner& runner);
void AddHQV3Converters(CCfgConvertRunner& runner);

// Installs the chains as the configuration filers' conversion factory: the
// RQV3 filer (letter "R") gets the RQV chain, the KVR filer ("K") the KVR
// chain, the NQV3 ("N") and HQV3 ("U") filers their own; a family without a
// chain here is a fault of the program and raises std::logic_error.
void InstallConverterChains();
