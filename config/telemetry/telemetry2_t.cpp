#include "config/telemetry/telemetry2_t_impl.h"

template class CTelemetry2T<Dev_WFT>;
template class CTelemetry2T<Dev_RQV3>;
template class CTelemetry2T<Dev_NQV3>;
template class CTelemetry2T<Dev_HQV3>;
