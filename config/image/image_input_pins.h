#pragma once

#include <cstdint>

class IQuarnDevice;

// Sets the input pins of a device tree from the device blocks of a
// configuration image, the reverse of what the image builder writes for
// them: the root's own block first when it has one (every logger but the KVR
// logger), then one block per slave of the root in slave order, as many as
// the image says it holds. A block whose hardware type is not its device's
// is left alone; pins whose record is empty keep their settings.
void ReadInputPinsFromImage(const std::uint8_t* image, IQuarnDevice& root);
