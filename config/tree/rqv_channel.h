#pragma once

#include "channels/chanx.h"

#include <cstdint>
#include <string>
#include <vector>

template <class Dev>
class CDeviceConfigT;
template <class Dev>
class CDeviceConfigTree;
template <class Dev>
class RQVSystem;

// One channel of a configuration tree: the channel record it was first seen
// at (in the image or in a maths expression record, not owned), the system
// that generates it and every system that reads it. A node may also be made
// on its own, outside any tree's list, to name a channel before its system
// exists; then whoever made it destroys it.
template <class Dev>
class RQVChannel {
public:
    RQVChannel(CDeviceConfigTree<Dev>* tree, CHANX* record) : m_record(record), m_tree(tree) {}
    RQVChannel(const RQVChannel&) = delete;
    RQVChannel& operator=(const RQVChannel&) = delete;

    CHANX* GetRecord() const { return m_record; }
    // The record's channel id; 0 without a record.
    std::int16_t GetChannelId() const;
    // The record's X word (channel index); 0 without a record.
    std::uint16_t GetChanxX() const;

    RQVSystem<Dev>* GetSource() const { return m_source; }
    void SetSource(RQVSystem<Dev>* source) { m_source = source; }
    // One entry per input added, in that order; a system reading the channel
    // under two roles is listed twice.
    const std::vector<RQVSystem<Dev>*>& GetConsumers() const { return m_consumers; }
    void AddConsumer(RQVSystem<Dev>* system) { m_consumers.push_back(system); }
    // "<source system's path> <role it outputs the node under>"; false (text
    // untouched) when no system generates the node.
    bool GetSourceText(std::string& text) const;

    // Channel flags: 1 logged, 2 a 32-bit value. Only ever ORed.
    std::int32_t GetFlags() const { return m_flags; }
    void SetFlags(std::int32_t bits) { m_flags |= bits; }

    CDeviceConfigTree<Dev>* GetTree() const { return m_tree; }
    // The document of the tree; null for a tree over a bare document base.
    CDeviceConfigT<Dev>* GetDeviceConfig() const;

private:
    CHANX* m_record = nullptr;
    RQVSystem<Dev>* m_source = nullptr;
    std::vector<RQVSystem<Dev>*> m_consumers;
    CDeviceConfigTree<Dev>* m_tree = nullptr;
    std::int32_t m_flags = 0;
};

// Channel flags.
namespace tree_flags {
constexpr std::int32_t kChannelLogged = 1;
constexpr std::int32_t kChannel32Bit = 2;
} // namespace tree_flags
