/*
 * Adapts a class's typed getter and setter to stream properties that carry integers or booleans.
 * The helpers capture both member pointers in lambdas, widen integer-like values to 64 bits for
 * writing, cast them back for reading and attach a stream default. TrackMapRows and the
 * StreamClass methods of the track maps build their tables from them.
 */
#pragma once

#include "platform/colour.h"
#include "telemetry/gauges/stream_properties.h"

#include <cstdint>
#include <limits>
#include <span>

// Rows of a gauge kind's stream table made from the kind's getter and
// setter, for the property types most kinds publish.

template <class Self>
CStreamProperty ColourRow(const char* name, TColor (Self::*get)() const, void (Self::*set)(TColor),
                          TColor streamDefault)
{
    return IntegerProperty<Self>(
               name, [get](const Self& g) { return std::int64_t{(g.*get)()}; },
               [set](Self& g, std::int64_t v) { (g.*set)(static_cast<TColor>(v)); }, EStreamType::Colour)
        .WithDefault(CPropertyValue::Of(streamDefault));
}

// Stream default False.
template <class Self>
CStreamProperty BoolRow(const char* name, bool (Self::*get)() const, void (Self::*set)(bool))
{
    return BooleanProperty<Self>(
               name, [get](const Self& g) { return (g.*get)(); }, [set](Self& g, bool v) { (g.*set)(v); })
        .WithDefault(CPropertyValue::Of(0));
}

// Stream default 0, read within the 16-bit range.
template <class Self>
CStreamProperty ShortRow(const char* name, std::int16_t (Self::*get)() const, void (Self::*set)(std::int16_t))
{
    // The range belongs with the narrowing cast in the setter: 40000 cast to 16 bits would arrive
    // as -25536.
    return IntegerProperty<Self>(
               name, [get](const Self& g) { return std::int64_t{(g.*get)()}; },
               [set](Self& g, std::int64_t v) { (g.*set)(static_cast<std::int16_t>(v)); })
        .WithDefault(CPropertyValue::Of(0))
        .Range(std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
}

// The caller gives the default because such fields often start at other values than 0, such as a
// track width of 2.
template <class Self>
CStreamProperty IntRow(const char* name, std::int32_t (Self::*get)() const, void (Self::*set)(std::int32_t),
                       std::int32_t streamDefault)
{
    return IntegerProperty<Self>(
               name, [get](const Self& g) { return std::int64_t{(g.*get)()}; },
               [set](Self& g, std::int64_t v) { (g.*set)(static_cast<std::int32_t>(v)); })
        .WithDefault(CPropertyValue::Of(streamDefault));
}

// The value travels as the identifier of names at its index.
template <class Self, class Enum>
CStreamProperty EnumRow(const char* name, Enum (Self::*get)() const, void (Self::*set)(Enum),
                        std::span<const char* const> names, Enum streamDefault)
{
    // The braces accept an enumeration only if it converts to an integer by itself, so a scoped
    // enum does not compile here.
    CStreamProperty row = IntegerProperty<Self>(
                              name, [get](const Self& g) { return std::int64_t{(g.*get)()}; },
                              [set](Self& g, std::int64_t v) { (g.*set)(static_cast<Enum>(v)); },
                              EStreamType::Enumeration)
                              .WithDefault(CPropertyValue::Of(streamDefault));
    // The identifiers must stand in the order of the enumerator values, since the row itself
    // carries only the number.
    row.Names = names;
    return row;
}
