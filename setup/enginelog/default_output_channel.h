#pragma once

#include <QString>

#include <cstdint>

class CDeviceConfig;
class QWidget;

// Gives an empty output channel field its default channel unless another
// function already generates that channel; then it warns (titled with the
// owner's caption) and leaves the field empty. A field that holds a channel,
// or a default below 1, is left as it is. Always reports success.
bool AssignDefaultOutputChannel(QWidget* owner, CDeviceConfig* config, const QString& outputName,
                                std::int16_t defaultId, std::int16_t& id);
