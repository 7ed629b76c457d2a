#pragma once

#include "config/tree/rqv_channel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One function block of a configuration tree: its child systems (owned), the
// channels it reads (inputs) and writes (outputs) under role texts, and its
// system flags. Role maps are ordered byte-wise by role text; equal input
// roles keep their insertion order, output roles are unique.
template <class Dev>
class RQVSystem {
public:
    using Inputs = std::multimap<std::string, RQVChannel<Dev>*>;
    using Outputs = std::map<std::string, RQVChannel<Dev>*>;
    using Children = std::vector<std::unique_ptr<RQVSystem>>;

    // Made by the tree's CreateSystem/CreateNumberedSystem; name as given.
    RQVSystem(std::string name, std::int32_t type, RQVSystem* parent, CDeviceConfigTree<Dev>* tree)
        : m_parent(parent), m_name(std::move(name)), m_type(type), m_tree(tree)
    {
    }
    RQVSystem(const RQVSystem&) = delete;
    RQVSystem& operator=(const RQVSystem&) = delete;
    // Child systems go first; channel nodes are the tree's, not destroyed here.
    virtual ~RQVSystem();

    const std::string& GetName() const { return m_name; }
    std::int32_t GetType() const { return m_type; }
    std::int32_t GetFlags() const { return m_flags; }
    // System flags (see tree_flags); only ever ORed.
    void SetFlags(std::int32_t bits) { m_flags |= bits; }
    RQVSystem* GetParent() const { return m_parent; }
    const Children& GetChildren() const { return m_children; }
    const Inputs& GetInputs() const { return m_inputs; }
    const Outputs& GetOutputs() const { return m_outputs; }
    CDeviceConfigTree<Dev>* GetTree() const { return m_tree; }
    bool IsEmpty() const { return m_children.empty() && m_inputs.empty() && m_outputs.empty(); }

    // Appends a child system (its parent must be this system).
    void AddChild(std::unique_ptr<RQVSystem> child);
    // Removes every occurrence of child from the child list, clears its
    // parent and hands it back; null when it was not a child.
    std::unique_ptr<RQVSystem> RemoveChild(RQVSystem* child);

    // Lists node as written by this system under role and makes this system
    // its source; while the tree collects conflicts, a second writer is
    // reported instead (see the tree's conflict messages).
    void AddOutput(RQVChannel<Dev>* node, const std::string& role);
    // Lists node as read under role (after equal roles) and adds this system
    // to its consumers.
    void AddInput(RQVChannel<Dev>* node, const std::string& role);

    // Names of the enclosing systems and this one, blank-separated; a root's
    // own name never appears, so a root's path is empty.
    std::string GetPath() const;
    // The first role, in role order, under which node is listed as output;
    // "Not generated" when it is not.
    std::string GetOutputRole(const RQVChannel<Dev>* node) const;

private:
    Children m_children;
    RQVSystem* m_parent = nullptr;
    std::string m_name;
    std::int32_t m_type = 0;
    Inputs m_inputs;
    Outputs m_outputs;
    CDeviceConfigTree<Dev>* m_tree = nullptr;
    std::int32_t m_flags = 0;
};

// System flags.
namespace tree_flags {
// May list a channel it already generates again without a conflict.
constexpr std::int32_t kSystemRepeatsOutputs = 1;
constexpr std::int32_t kSystemTelemetry = 2;
constexpr std::int32_t kSystemLogging = 4;
constexpr std::int32_t kSystemConnection = 8;
constexpr std::int32_t kSystemConstants = 32;
constexpr std::int32_t kSystemCalculation = 64;
constexpr std::int32_t kSystemComms1 = 128;
constexpr std::int32_t kSystemComms2 = 256;
} // namespace tree_flags
