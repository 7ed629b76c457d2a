#pragma once

// The face items the track map draws are the gauge faces' own.
#include "telemetry/gauges/gauge_face_items.h"
