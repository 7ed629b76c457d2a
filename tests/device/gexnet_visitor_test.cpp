/*
 * Checks the order in which Accept takes a visitor through devices, pins, calibrations and
 * auxiliary modes. A recording visitor writes each enter and leave call into a trace and can
 * refuse one chosen enter; the fixture builds a fixed tree, and the tests compare the trace with
 * the expected one. Two rules hold throughout: an entered node is left again even when it was
 * refused, and a refusal makes Accept return false up to the starting device without visiting
 * later siblings.
 */
#include "device_test_fakes.h"
#include "device_test_types.h"

#include "device/gexnet_visitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace devicetest;

namespace {

std::string PinName(IDevicePin& pin)
{
    return pin.GetDevice()->GetName() + "." + std::to_string(pin.GetIndex());
}

// Writes down every call; returns false from the enter operation named by
// stopAt ("EnterInputPin Root.1", ...).
class CRecordingVisitor : public CBaseGexnetVisitor {
public:
    // Without an argument the stop text is empty and matches no entry, so the walk runs through.
    explicit CRecordingVisitor(std::string stopAt = std::string()) : m_stopAt(std::move(stopAt)) {}

    bool EnterDevice(IQuarnDevice& device) override { return Enter("EnterDevice " + device.GetName()); }
    void LeaveDevice(IQuarnDevice& device) override { Trace.push_back("LeaveDevice " + device.GetName()); }
    bool EnterInputPin(IInputPin& pin) override { return Enter("EnterInputPin " + PinName(pin)); }
    void LeaveInputPin(IInputPin& pin) override { Trace.push_back("LeaveInputPin " + PinName(pin)); }
    bool EnterOutputPin(IOutputPin& pin) override { return Enter("EnterOutputPin " + PinName(pin)); }
    void LeaveOutputPin(IOutputPin& pin) override { Trace.push_back("LeaveOutputPin " + PinName(pin)); }
    bool EnterCalibration(ICalibration& calibration) override { return Enter("EnterCalibration " + Gain(calibration)); }
    void LeaveCalibration(ICalibration& calibration) override { Trace.push_back("LeaveCalibration " + Gain(calibration)); }
    bool EnterAuxiliaryMode(IAuxiliaryMode&) override { return Enter("EnterAuxiliaryMode"); }
    void LeaveAuxiliaryMode(IAuxiliaryMode&) override { Trace.push_back("LeaveAuxiliaryMode"); }

    std::vector<std::string> Trace;

private:
    static std::string Gain(ICalibration& calibration)
    {
        // The gain serves as the calibration's name in the trace, so each calibration in the
        // fixture needs its own. The reference cast throws std::bad_cast for anything but the
        // fake.
        return std::to_string(dynamic_cast<CFakeCalibration&>(calibration).Gain);
    }

    bool Enter(const std::string& entry)
    {
        // Recorded before the comparison, so a refused enter appears in the trace too.
        Trace.push_back(entry);
        return entry != m_stopAt;
    }

    std::string m_stopAt;
};

// Every enter is matched by exactly one leave after it, innermost first.
void ExpectBalanced(const std::vector<std::string>& trace)
{
    // Works as a stack: an enter pushes its node, and a leave must name the one on top.
    std::vector<std::string> open;
    for (const std::string& entry : trace) {
        if (entry.rfind("Enter", 0) == 0) {
            // Enter and Leave both have five letters, so substr(5) gives the same text for a
            // matching pair, such as "InputPin Root.1".
            open.push_back(entry.substr(5));
        } else {
            ASSERT_EQ(entry.rfind("Leave", 0), 0u) << entry;
            ASSERT_FALSE(open.empty()) << entry;
            EXPECT_EQ(open.back(), entry.substr(5));
            open.pop_back();
        }
    }
    EXPECT_TRUE(open.empty());
}

// Root (RQV3 main unit): inputs 0 and 1 with calibrations, output 0 with a
// mode; slave Exp (J444): input 0 with a calibration, output 0 without a
// mode; slave Disp (RQV3): input 5 without a calibration.
class GexnetVisitorWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order of creation is the order of the walk: Exp is added before Disp, and the
        // expected traces rely on it.
        m_root.reset(MakeDevice<CRqv3MainUnit>("Root"));
        AddInput(*m_root, 0, 0, 10);
        AddInput(*m_root, 1, 0, 11);
        AddOutput(*m_root, 0, true);
        m_expander = MakeDevice<CJ444Device>("Exp", m_root.get());
        AddInput(*m_expander, 0, 0, 20);
        AddOutput(*m_expander, 0, false);
        auto* display = MakeDevice<CRqv3Device>("Disp", m_root.get());
        AddInput(*display, 5);
    }

    std::unique_ptr<CRqv3MainUnit, DestroyDevice> m_root;
    // Points into the tree for tests that start below the root; the fixture does not delete it
    // itself.
    CJ444Device* m_expander = nullptr;
};

TEST_F(GexnetVisitorWalk, VisitsEveryNodeDepthFirst)
{
    CRecordingVisitor visitor;
    EXPECT_TRUE(m_root->Accept(visitor));
    const std::vector<std::string> expected = {
        "EnterDevice Root",
        "EnterInputPin Root.0", "EnterCalibration 10", "LeaveCalibration 10", "LeaveInputPin Root.0",
        "EnterInputPin Root.1", "EnterCalibration 11", "LeaveCalibration 11", "LeaveInputPin Root.1",
        "EnterOutputPin Root.0", "EnterAuxiliaryMode", "LeaveAuxiliaryMode", "LeaveOutputPin Root.0",
        "EnterDevice Exp",
        "EnterInputPin Exp.0", "EnterCalibration 20", "LeaveCalibration 20", "LeaveInputPin Exp.0",
        "EnterOutputPin Exp.0", "LeaveOutputPin Exp.0",
        "LeaveDevice Exp",
        "EnterDevice Disp",
        "EnterInputPin Disp.5", "LeaveInputPin Disp.5",
        "LeaveDevice Disp",
        "LeaveDevice Root",
    };
    EXPECT_EQ(visitor.Trace, expected);
    ExpectBalanced(visitor.Trace);
}

TEST_F(GexnetVisitorWalk, SearchStoppedAtTheSecondPinEndsTheWholeWalk)
{
    // The pin is refused before its calibration is reached, so 11 does not appear, nor do the
    // output or the slaves; only the leaves of the pin and the root follow.
    CRecordingVisitor visitor("EnterInputPin Root.1");
    EXPECT_FALSE(m_root->Accept(visitor));
    const std::vector<std::string> expected = {
        "EnterDevice Root",
        "EnterInputPin Root.0", "EnterCalibration 10", "LeaveCalibration 10", "LeaveInputPin Root.0",
        "EnterInputPin Root.1", "LeaveInputPin Root.1",
        "LeaveDevice Root",
    };
    EXPECT_EQ(visitor.Trace, expected);
    ExpectBalanced(visitor.Trace);
}

TEST_F(GexnetVisitorWalk, RefusedRootIsLeftWithoutVisitingChildren)
{
    CRecordingVisitor visitor("EnterDevice Root");
    EXPECT_FALSE(m_root->Accept(visitor));
    EXPECT_EQ(visitor.Trace, (std::vector<std::string> {"EnterDevice Root", "LeaveDevice Root"}));
}

TEST_F(GexnetVisitorWalk, FalseDeepInsideTravelsUpAndStopsLaterSiblings)
{
    // The refusal happens below Root, Exp and its input 0. Each of them is left on the way out,
    // while Exp's output and Disp are not entered.
    CRecordingVisitor visitor("EnterCalibration 20");
    EXPECT_FALSE(m_root->Accept(visitor));
    // Guards the iterator arithmetic below; with fewer than five entries end() - 5 would be out of
    // range.
    ASSERT_GE(visitor.Trace.size(), 5u);
    const std::vector<std::string> tail(visitor.Trace.end() - 5, visitor.Trace.end());
    EXPECT_EQ(tail, (std::vector<std::string> {"EnterCalibration 20", "LeaveCalibration 20", "LeaveInputPin Exp.0",
                                               "LeaveDevice Exp", "LeaveDevice Root"}));
    for (const std::string& entry : visitor.Trace)
        EXPECT_EQ(entry.find("Disp"), std::string::npos) << entry;
    EXPECT_EQ(std::count(visitor.Trace.begin(), visitor.Trace.end(), "EnterOutputPin Exp.0"), 0);
    ExpectBalanced(visitor.Trace);
}

TEST_F(GexnetVisitorWalk, RefusedModeStopsAfterItsLeaves)
{
    // Only Root's output has a mode, so the walk ends before either slave is entered.
    CRecordingVisitor visitor("EnterAuxiliaryMode");
    EXPECT_FALSE(m_root->Accept(visitor));
    const std::vector<std::string> tail(visitor.Trace.end() - 4, visitor.Trace.end());
    EXPECT_EQ(tail, (std::vector<std::string> {"EnterAuxiliaryMode", "LeaveAuxiliaryMode", "LeaveOutputPin Root.0",
                                               "LeaveDevice Root"}));
    ExpectBalanced(visitor.Trace);
}

TEST_F(GexnetVisitorWalk, ExpanderIsWalkedThroughItsPinsOnly)
{
    CRecordingVisitor visitor;
    // Accept can start at a slave: neither its parent nor its sibling Disp is touched.
    EXPECT_TRUE(m_expander->Accept(visitor));
    EXPECT_EQ(visitor.Trace,
              (std::vector<std::string> {"EnterDevice Exp", "EnterInputPin Exp.0", "EnterCalibration 20",
                                         "LeaveCalibration 20", "LeaveInputPin Exp.0", "EnterOutputPin Exp.0",
                                         "LeaveOutputPin Exp.0", "LeaveDevice Exp"}));
}

TEST_F(GexnetVisitorWalk, BaseVisitorWalksToTheEnd)
{
    // The base class can be used as it is, and its enter operations let the walk go on, so a
    // derived visitor need override only what interests it.
    CBaseGexnetVisitor visitor;
    EXPECT_TRUE(m_root->Accept(visitor));
}

} // namespace
