#pragma once

#include "service/engine/device_address.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace QCB::UDP {

// One line per refused source, at most ten a minute however many sources
// send; a source that found no room is named once room comes. Only the
// server thread calls it.
class CRefusalLog {
public:
    static constexpr std::size_t kLinesPerMinute = 10;
    static constexpr std::size_t kSourcesRemembered = 4096;

    using Writer = std::function<void(const std::string& line)>;
    explicit CRefusalLog(Writer writer) : m_writer(std::move(writer)) {}

    void Refused(const qrn::CQrnDiscoveryDeviceAddress& source, const char* reason,
                 std::chrono::steady_clock::time_point now);

private:
    using Key = std::pair<std::string, std::int32_t>;

    Writer m_writer;
    std::set<Key> m_named;
    std::deque<Key> m_namedOrder;
    std::deque<std::chrono::steady_clock::time_point> m_lines;
};

} // namespace QCB::UDP
