#pragma once

#include <cstdint>
#include <set>

// A test of channel ids. Filters are destroyed through their own type, so the
// destructor is protected and not virtual.
class ChanIdFilter {
public:
    virtual bool Accept(std::int16_t id) const = 0;

protected:
    ChanIdFilter() = default;
    ChanIdFilter(const ChanIdFilter&) = default;
    ChanIdFilter& operator=(const ChanIdFilter&) = default;
    ~ChanIdFilter() = default;
};

// Accepts exactly the ids of its own copy of a set.
class ChanIdFilterIncludeSet final : public ChanIdFilter {
public:
    explicit ChanIdFilterIncludeSet(std::set<std::int16_t> ids) : m_ids(std::move(ids)) {}

    bool Accept(std::int16_t id) const override { return m_ids.count(id) != 0; }

private:
    std::set<std::int16_t> m_ids;
};
