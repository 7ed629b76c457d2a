#pragma once

#include "device/device_pin.h"
#include "device/gexnet_visitor.h"
#include "device/type_list.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// A named walk over a device tree that collects pins. The pin lists of the
// Connections window clear a filter, let the selected device accept it and
// list what it collected. A plain CBasePinFilter collects nothing. The pins
// are not owned and stay valid only until the tree changes.
class CBasePinFilter : public CBaseGexnetVisitor {
public:
    explicit CBasePinFilter(std::string name) : m_name(std::move(name)) {}

    const std::string& GetName() const { return m_name; }
    // In the order the walk met them.
    const std::vector<IDevicePin*>& GetPins() const { return m_pins; }
    void Clear() { m_pins.clear(); }

protected:
    void Collect(IDevicePin& pin) { m_pins.push_back(&pin); }

private:
    std::string m_name;
    std::vector<IDevicePin*> m_pins;
};

// One bool member function of Class, optionally negated, as a predicate.
template <class Class, class Result, Result (Class::*Member)() const, int Negate>
class CMemFnInvoker {
public:
    template <class Pin>
    bool operator()(Pin& pin) const
    {
        const Class& object = pin;
        const bool result = (object.*Member)();
        return Negate ? !result : result;
    }
};

// Predicates joined by AND, left to right, stopping at the first false:
// CMemFnCombiner<First, qrn::CTypeList<Next, Tail>, bool, Arg> is First and
// then the combiner of the list's tail; CMemFnCombiner<Only, bool, Arg> is
// Only alone.
template <class First, class Second, class Third, class Fourth = void>
class CMemFnCombiner;

template <class Only, class Arg>
class CMemFnCombiner<Only, bool, Arg, void> {
public:
    bool operator()(Arg& pin) const { return Only()(pin); }
};

template <class Only, class Arg>
class CMemFnCombiner<Only, qrn::CNullType, bool, Arg> : public CMemFnCombiner<Only, bool, Arg> {};

template <class First, class Next, class Tail, class Arg>
class CMemFnCombiner<First, qrn::CTypeList<Next, Tail>, bool, Arg> {
public:
    bool operator()(Arg& pin) const { return First()(pin) && CMemFnCombiner<Next, Tail, bool, Arg>()(pin); }
};

// Collects the pins of kind Pin (IInputPin or IOutputPin) for which
// Predicate holds; pins of the other kind are passed by.
template <class Pin, class Predicate>
class CPinFilter : public CBasePinFilter {
    static_assert(std::is_same_v<Pin, IInputPin> || std::is_same_v<Pin, IOutputPin>);

public:
    using CBasePinFilter::CBasePinFilter;

    bool EnterInputPin(IInputPin& pin) override
    {
        if constexpr (std::is_same_v<Pin, IInputPin>)
            Visit(pin);
        return true;
    }
    bool EnterOutputPin(IOutputPin& pin) override
    {
        if constexpr (std::is_same_v<Pin, IOutputPin>)
            Visit(pin);
        return true;
    }

private:
    void Visit(Pin& pin)
    {
        if (Predicate()(pin))
            Collect(pin);
    }
};

using PinFilterList = std::vector<std::unique_ptr<CBasePinFilter>>;

// The filters of the three pin lists, in the order their combo boxes show them.
PinFilterList CreateInputPinFilters();
PinFilterList CreateOutputPinFilters();
PinFilterList CreateInternalPinFilters();
