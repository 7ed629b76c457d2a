/*
 * Builds the named filters for the input, output and internal pin lists. The conditions are put
 * together from member function pointers at compile time, so each filter is a type of its own,
 * held through the common base class. Each call returns a new list whose filters have collected
 * nothing yet.
 */
#include "connections/pin_filters.h"

namespace {

using VisibleExternal = CMemFnInvoker<IInputPin, bool, &IInputPin::IsVisibleAndExternal, 0>;

// Visible external input pins for which Second holds as well.
template <class Second>
using ExternalAnd = CPinFilter<IInputPin, CMemFnCombiner<VisibleExternal, qrn::CTypeList<Second, qrn::CNullType>,
                                                         bool, IInputPin>>;

// The final 0 means the result is not negated.
template <bool (IInputPin::*Member)() const>
using InputIs = CMemFnInvoker<IInputPin, bool, Member, 0>;

template <class Filter>
void Add(PinFilterList& filters, const char* name)
{
    filters.push_back(std::make_unique<Filter>(name));
}

} // namespace

// Every filter here tests visible and external first; the second condition is evaluated only for
// pins that pass.
PinFilterList CreateInputPinFilters()
{
    PinFilterList filters;
    Add<CPinFilter<IInputPin, VisibleExternal>>(filters, "All pins");
    Add<ExternalAnd<CMemFnInvoker<IDevicePin, bool, &IDevicePin::IsConfigured, 0>>>(filters, "All pins in use");
    // The final 1 negates IsConfigured, so each pin under "All pins" matches either this filter or
    // the one before it, never both.
    Add<ExternalAnd<CMemFnInvoker<IDevicePin, bool, &IDevicePin::IsConfigured, 1>>>(filters, "All available pins");
    Add<ExternalAnd<InputIs<&IInputPin::IsAnalog>>>(filters, "Analog pins");
    Add<ExternalAnd<InputIs<&IInputPin::IsAnalogTemp>>>(filters, "Analog Temperature pins");
    Add<ExternalAnd<InputIs<&IInputPin::IsDigital>>>(filters, "Digital pins");
    Add<ExternalAnd<InputIs<&IInputPin::IsLambda>>>(filters, "Lambda pins");
    Add<ExternalAnd<InputIs<&IInputPin::IsSwitch>>>(filters, "Switch pins");
    Add<ExternalAnd<InputIs<&IInputPin::IsSpeed>>>(filters, "Speed pins");
    return filters;
}

// Visibility is the sole condition; outputs are not split into external and internal.
PinFilterList CreateOutputPinFilters()
{
    PinFilterList filters;
    Add<CPinFilter<IOutputPin, CMemFnInvoker<IDevicePin, bool, &IDevicePin::GetIsVisible, 0>>>(filters, "All pins");
    return filters;
}

// Internal pins are input pins too, so they are told apart by the predicate and not by the pin
// type.
PinFilterList CreateInternalPinFilters()
{
    PinFilterList filters;
    Add<CPinFilter<IInputPin, CMemFnInvoker<IInputPin, bool, &IInputPin::IsVisibleAndInternal, 0>>>(filters,
                                                                                                  "All pins");
    return filters;
}
