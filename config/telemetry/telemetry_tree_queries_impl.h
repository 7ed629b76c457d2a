#pragma once

#include "config/telemetry/telemetry_tree_queries.h"
#include "platform/exception.h"

template <class Dev>
bool TreeChannelIs32Bit(CConfigTreeBase*, std::int16_t)
{
    throw Exception("The configuration tree is not available yet.");
}

template <class Dev>
bool TreeGeneratesDistanceChannel(CConfigTreeBase*)
{
    throw Exception("The configuration tree is not available yet.");
}
