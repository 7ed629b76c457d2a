#pragma once

#include "config/tree/device_config_tree.h"

#include <cstdint>
#include <string>

namespace pid_layout {

constexpr std::int64_t kControllerCount = 4;
constexpr std::int64_t kControllerBytes = 114;
// Fields of one controller record.
constexpr std::int64_t kAim = 0;
constexpr std::int64_t kFeedback = 6;
constexpr std::int64_t kComponents[] = {16, 38, 60}; // P, I, D
constexpr std::int64_t kComponentBytes = 22;
constexpr std::int64_t kLinearisation = 82;
constexpr std::int64_t kOutput = 86;
// Fields of one component record.
constexpr std::int64_t kComponentValue = 0;
constexpr std::int64_t kComponentOutput = 10;
constexpr std::int64_t kComponentRun = 14;

// The gain, start/stop and output channels of one P, I or D component. Every
// component output registers under "Output", so only the first one set is
// kept in the controller's outputs; the others still name it as source.
template <class Dev>
void AddPidComponentChannels(CDeviceConfigTree<Dev>& tree, RQVSystem<Dev>* controller,
                             const CTreeImageView& component)
{
    tree.AddInputField(controller, component, kComponentValue, "Gain");
    tree.AddInputField(controller, component, kComponentRun, "Start/Stop");
    tree.AddOutputField(controller, component, kComponentOutput, "Output");
}

} // namespace pid_layout

template <class Dev>
void CDeviceConfigTree<Dev>::BuildPidControlSystems(System* parent, const CTreeImageView& block)
{
    using namespace pid_layout;
    if (!block)
        return;
    System* pid = CreateSystem("PID Control", 70, parent);
    for (std::int64_t n = 1; n <= kControllerCount; ++n) {
        const CTreeImageView record = block.Record(0, kControllerBytes, n - 1, kControllerCount);
        // Named after the output field whether or not it is set.
        const Channel naming(this, record.Chanx(kOutput));
        System* controller = CreateSystem(std::to_string(n) + ". " + GetChannelName(&naming), 71, pid);
        AddInputField(controller, record, kAim, "Aim");
        AddInputField(controller, record, kFeedback, "Feedback");
        AddInputField(controller, record, kLinearisation, "Linearization");
        AddOutputField(controller, record, kOutput, "Output");
        for (const std::int64_t component : kComponents)
            AddPidComponentChannels(*this, controller, record.Area(component, kComponentBytes));
        FinishSystem(controller);
    }
    FinishSystem(pid);
}
