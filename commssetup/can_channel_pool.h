#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

class ChannelList;

// The user-defined channels of the dictionary that a CAN database import
// may rename after its signals, grouped by kind: channels of one data type,
// unit and decimal exponent hold a signal alike. A channel is free when
// nothing else in the configuration generates it and the template does not
// receive it already.
class CanChannelPool {
public:
    struct Kind {
        std::int32_t DataType = 0;
        std::int16_t Units = 0;
        std::int16_t DecimalExponent = 0;
        std::set<std::int16_t> Free;
    };

    CanChannelPool() = default;
    // Asks isFree once a user-defined channel; without it every one is free.
    CanChannelPool(const ChannelList& channels, const std::function<bool(std::int16_t)>& isFree,
                   const std::set<std::int16_t>& received);

    // In the order of their lowest channels.
    const std::vector<Kind>& Kinds() const { return m_kinds; }
    bool HasFree(std::size_t kind) const { return !m_kinds[kind].Free.empty(); }
    // The lowest free channel of the kind, free no longer; 0 when none is.
    std::int16_t Take(std::size_t kind);
    // A channel the template receives no longer is free again, when nothing
    // else generates it.
    void GiveBack(std::int16_t id);

private:
    std::vector<Kind> m_kinds;
    // The kind of each channel that nothing outside the template generates.
    std::map<std::int16_t, std::size_t> m_kindOf;
};
