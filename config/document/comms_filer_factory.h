#pragma once

#include <functional>

class CDeviceConfig;
class CDeviceCommsFiler;

// Makes the comms setup files' filer for a document. The comms setup, which
// comes after this library, installs the maker at start; the caller owns
// what it makes.
using CommsFilerMaker = std::function<CDeviceCommsFiler*(CDeviceConfig& document)>;

// Installs the maker (empty: none) and returns the one replaced.
CommsFilerMaker SetCommsFilerMaker(CommsFilerMaker maker);
// True with a new filer; without an installed maker raises EMissingWiring.
bool CreateCommsFilerFor(CDeviceConfig& document, CDeviceCommsFiler*& filer);
