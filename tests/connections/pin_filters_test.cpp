/*
 * Checks which pins the input, output and internal filters collect from a device tree, and in what
 * order. A filter is a visitor: a device accepts it, the filter gathers matching pins from that
 * device and its slaves, and GetPins() hands them out. The filter keeps its pins between walks, so
 * most tests go through Walk(), which empties it first. Expected lists are built separately from
 * the devices' pins managers or from the pins' own predicates. The last test covers the template
 * that joins several predicates with AND.
 */
#include "connections/pin_filters.h"

#include "device/output_pin.h"
#include "tests/connections/pin_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using conntest::PinFixture;

// Gives the result of one fresh walk. The filter adds to what it already holds, so without Clear()
// the pins of an earlier walk would still be in the list. The pins are returned as a separate
// vector, which a later walk with the same filter does not change.
std::vector<IDevicePin*> Walk(CBasePinFilter& filter, IQuarnDevice* device)
{
    filter.Clear();
    device->Accept(filter);
    return filter.GetPins();
}

// The device's own pins without those of its slaves, in the manager's order and before any
// filtering. A device that has no pins manager gives an empty list.
std::vector<IDevicePin*> DevicePins(IQuarnDevice* device)
{
    auto* pins = InterfaceOf<IPinsManager>(device);
    return pins ? pins->GetPins() : std::vector<IDevicePin*> {};
}

class PinFiltersTest : public ::testing::Test {
protected:
    PinFixture Fixture;
    PinFilterList Inputs = CreateInputPinFilters();
    PinFilterList Outputs = CreateOutputPinFilters();
    PinFilterList Internals = CreateInternalPinFilters();

    // Finds an input filter by its shown name. An unknown name fails the test but still yields the
    // first filter, because a reference has to refer to something.
    CBasePinFilter& Input(const std::string& name)
    {
        for (auto& filter : Inputs) {
            if (filter->GetName() == name)
                return *filter;
        }
        ADD_FAILURE() << name;
        return *Inputs.front();
    }
};

TEST_F(PinFiltersTest, TheListsHoldTheirFiltersInOrder)
{
    std::vector<std::string> names;
    for (auto& filter : Inputs)
        names.push_back(filter->GetName());
    EXPECT_EQ(names, (std::vector<std::string> {"All pins", "All pins in use", "All available pins", "Analog pins",
                                                "Analog Temperature pins", "Digital pins", "Lambda pins",
                                                "Switch pins", "Speed pins"}));
    ASSERT_EQ(Outputs.size(), 1u);
    EXPECT_EQ(Outputs.front()->GetName(), "All pins");
    ASSERT_EQ(Internals.size(), 1u);
    EXPECT_EQ(Internals.front()->GetName(), "All pins");
    EXPECT_TRUE(CBasePinFilter("plain").GetPins().empty());
    CBasePinFilter plain("plain");
    // The base class takes part in a walk but collects nothing, even on a tree that has pins;
    // choosing pins is left to the derived filters.
    Fixture.Document.GetRootDevice()->Accept(plain);
    EXPECT_TRUE(plain.GetPins().empty());
}

TEST_F(PinFiltersTest, ADeviceWithoutPinsAndSlavesGivesNothing)
{
    // A logger alone: no pins and no slaves.
    conntest::KvrConfig bare({});
    for (PinFilterList* list : {&Inputs, &Outputs, &Internals}) {
        for (auto& filter : *list)
            EXPECT_TRUE(Walk(*filter, bare.Document.GetRootDevice()).empty()) << filter->GetName();
    }
}

TEST_F(PinFiltersTest, TheLoggerListsItsOwnPinsThenEachSlaveSubtree)
{
    IQuarnDevice* logger = Fixture.Document.GetRootDevice();
    std::vector<IDevicePin*> expected;
    // This order is the point of the test: the logger first, then its slaves in the order in which
    // the fixture added them.
    for (IQuarnDevice* device : {logger, Fixture.Gex, Fixture.J444}) {
        for (IDevicePin* pin : DevicePins(device)) {
            auto* input = InterfaceOf<IInputPin>(pin);
            if (input != nullptr && input->IsVisibleAndExternal())
                expected.push_back(pin);
        }
    }
    const std::vector<IDevicePin*> all = Walk(*Inputs.front(), logger);
    EXPECT_EQ(all, expected);
    // Seven visible external pins belong to the logger itself, so more than seven means that the
    // slaves' pins were reached too.
    ASSERT_GT(all.size(), 7u);
    EXPECT_EQ(all.front()->GetDevice(), logger);
    EXPECT_EQ(all.back()->GetDevice(), Fixture.J444);
}

TEST_F(PinFiltersTest, InUseAndAvailableSplitAllPins)
{
    IQuarnDevice* logger = Fixture.Document.GetRootDevice();
    // Two logger pins get a channel and a default calibration, which is what moves them from the
    // available list to the list in use.
    for (std::size_t position : {0u, 3u}) {
        IInputPin* pin = Fixture.LoggerPin(position);
        pin->SetChannelId(conntest::kTemperatureChannel);
        ASSERT_TRUE(CCalibrationFactory::Instance()->CreateDefaultForPin(pin));
    }
    const std::vector<IDevicePin*> all = Walk(Input("All pins"), logger);
    const std::vector<IDevicePin*> used = Walk(Input("All pins in use"), logger);
    const std::vector<IDevicePin*> available = Walk(Input("All available pins"), logger);
    EXPECT_EQ(used.size(), 2u);
    // Matching sizes alone would not prove a split. The checks below also show that no pin is in
    // both lists and that together they give back the full list.
    EXPECT_EQ(used.size() + available.size(), all.size());
    const std::set<IDevicePin*> usedSet(used.begin(), used.end());
    std::set<IDevicePin*> unionSet(available.begin(), available.end());
    for (IDevicePin* pin : available)
        EXPECT_EQ(usedSet.count(pin), 0u);
    unionSet.insert(used.begin(), used.end());
    EXPECT_EQ(unionSet, std::set<IDevicePin*>(all.begin(), all.end()));
}

TEST_F(PinFiltersTest, KindFiltersCollectOnlyTheirKind)
{
    IQuarnDevice* logger = Fixture.Document.GetRootDevice();
    struct Case {
        const char* Name;
        // A pointer to the pin's own predicate, so that a filter is measured against the same
        // question the pin answers about itself.
        bool (IInputPin::*Test)() const;
    };
    for (const Case& c : {Case {"Analog pins", &IInputPin::IsAnalog},
                          Case {"Analog Temperature pins", &IInputPin::IsAnalogTemp},
                          Case {"Digital pins", &IInputPin::IsDigital}, Case {"Lambda pins", &IInputPin::IsLambda},
                          Case {"Switch pins", &IInputPin::IsSwitch}, Case {"Speed pins", &IInputPin::IsSpeed}}) {
        const std::vector<IDevicePin*> found = Walk(Input(c.Name), logger);
        std::size_t expected = 0;
        for (IDevicePin* pin : Walk(Input("All pins"), logger))
            expected += (InterfaceOf<IInputPin>(pin)->*c.Test)() ? 1 : 0;
        // The equal count shows that no matching pin was left out; the loop after it shows that no
        // other pin got in.
        EXPECT_EQ(found.size(), expected) << c.Name;
        for (IDevicePin* pin : found)
            EXPECT_TRUE((InterfaceOf<IInputPin>(pin)->*c.Test)()) << c.Name;
    }
    // The logger's one speed pin and the GEX's two.
    EXPECT_EQ(Walk(Input("Speed pins"), logger).size(), 3u);
    EXPECT_EQ(Walk(Input("Lambda pins"), logger).size(), 1u);
    EXPECT_TRUE(Walk(Input("Speed pins"), Fixture.J444).empty());
}

TEST_F(PinFiltersTest, KindsAndPlacesNeverMix)
{
    IQuarnDevice* logger = Fixture.Document.GetRootDevice();
    for (auto& filter : Inputs) {
        for (IDevicePin* pin : Walk(*filter, logger)) {
            ASSERT_NE(InterfaceOf<IInputPin>(pin), nullptr) << filter->GetName();
            EXPECT_FALSE(InterfaceOf<IInputPin>(pin)->IsInternal()) << filter->GetName();
        }
    }
    const std::vector<IDevicePin*> outputs = Walk(*Outputs.front(), logger);
    std::vector<IDevicePin*> j444Outputs;
    for (IDevicePin* pin : DevicePins(Fixture.J444)) {
        if (InterfaceOf<IOutputPin>(pin) != nullptr)
            j444Outputs.push_back(pin);
    }
    EXPECT_EQ(j444Outputs.size(), 8u);
    // The walk starts at the logger, yet the result equals the J444's outputs alone, so neither
    // the logger nor the GEX adds an output.
    EXPECT_EQ(outputs, j444Outputs);
    const std::vector<IDevicePin*> internals = Walk(*Internals.front(), logger);
    ASSERT_FALSE(internals.empty());
    for (IDevicePin* pin : internals)
        EXPECT_TRUE(InterfaceOf<IInputPin>(pin)->IsInternal());
    // The fixture adds the logger's internal pin last, and the walk visits the logger first, so
    // the back of one list is the front of the other.
    EXPECT_EQ(internals.front(), DevicePins(logger).back());

    // A hidden pin leaves every list.
    DevicePins(logger).back()->SetIsVisible(false);
    EXPECT_EQ(Walk(*Internals.front(), logger).size(), internals.size() - 1);
}

TEST_F(PinFiltersTest, WalkingTwiceWithoutClearListsEveryPinTwice)
{
    IQuarnDevice* logger = Fixture.Document.GetRootDevice();
    CBasePinFilter& all = *Inputs.front();
    const std::vector<IDevicePin*> once = Walk(all, logger);
    // Accepts the filter directly, as Walk() would clear it and hide the adding up that is tested
    // here.
    logger->Accept(all);
    std::vector<IDevicePin*> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(all.GetPins(), twice);
    all.Clear();
    EXPECT_TRUE(all.GetPins().empty());
}

// The combiner's AND stops at the first false predicate.
int g_secondCalls = 0;
struct Never {
    template <class Pin>
    bool operator()(Pin&) const { return false; }
};
// Accepts any pin and counts the call in g_secondCalls, which shows how many predicates were
// really evaluated.
struct Counted {
    template <class Pin>
    bool operator()(Pin&) const
    {
        ++g_secondCalls;
        return true;
    }
};

TEST_F(PinFiltersTest, TheCombinerStopsAtTheFirstFalse)
{
    IInputPin& pin = *Fixture.LoggerPin(0);
    // The counter is a global, so it is set to zero before the calls are counted.
    g_secondCalls = 0;
    // The extra parentheses keep the macro from splitting its argument at the commas of the
    // template list.
    EXPECT_FALSE((CMemFnCombiner<Never, qrn::CTypeList<Counted, qrn::CNullType>, bool, IInputPin>()(pin)));
    EXPECT_EQ(g_secondCalls, 0);
    EXPECT_TRUE((CMemFnCombiner<Counted, qrn::CTypeList<Counted, qrn::CTypeList<Counted, qrn::CNullType>>, bool,
                                IInputPin>()(pin)));
    // One call for the leading predicate and one for each of the two in the list. The combiner
    // that began with Never added none.
    EXPECT_EQ(g_secondCalls, 3);
    EXPECT_FALSE((CMemFnCombiner<Counted, qrn::CTypeList<Counted, qrn::CTypeList<Never, qrn::CNullType>>, bool,
                                 IInputPin>()(pin)));
    // The form without a type list evaluates its single predicate.
    EXPECT_TRUE((CMemFnCombiner<Counted, bool, IInputPin>()(pin)));
}

} // namespace
