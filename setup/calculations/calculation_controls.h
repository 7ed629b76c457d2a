#pragma once

#include "config/checks/condition_list.h"

#include <cstdint>
#include <functional>
#include <string>

class CDeviceConfig;
class QWidget;
class TFormConditionPanel;

// What the calculations windows share about their channels and condition lists.

// The text naming what generates the channel in a configuration tree of the
// KVR logger's document; false, with an empty text, when nothing does.
bool FindChannelGenerator(CDeviceConfig* document, std::int16_t id, std::string& text);

// A condition panel of the capacity, owned by owner, filling the placeholder,
// loaded with the comparisons and calling onChange after each edit; shown.
TFormConditionPanel* PlaceConditionPanel(QWidget* owner, int capacity, int options, CDeviceConfig* document,
                                         QWidget* placeholder, const COMPARISON* comparisons,
                                         std::function<void()> onChange);
