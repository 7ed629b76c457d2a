#pragma once

#include "service/objects/discovery/discovery_interfaces.h"
#include "service/objects/interface_table.h"

#include <mutex>
#include <vector>

namespace qrn::com {

// One outgoing event interface of an object: a growable array of sink slots
// (an empty slot is taken again first), each sink holding one reference.
// It is a part of its owner: references to it are the owner's. The owner's
// object lock guards the slots only while a sink is taken, looked up or
// removed, never while a sink is called.
template <typename Sink>
class CConnectionPoint final : public IConnectionPoint {
public:
    CConnectionPoint(IObject& owner, const IID& iid, std::mutex& lock) : m_owner(owner), m_iid(iid), m_lock(lock) {}
    CConnectionPoint(const CConnectionPoint&) = delete;
    CConnectionPoint& operator=(const CConnectionPoint&) = delete;
    ~CConnectionPoint()
    {
        for (Sink* sink : m_sinks) {
            if (sink)
                sink->Release();
        }
    }

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        return AnswerInterface(this, iid, object,
                               {{IID_IObject, static_cast<IObject*>(this)},
                                {IID_IConnectionPoint, static_cast<IConnectionPoint*>(this)}});
    }
    std::uint32_t AddRef() override { return m_owner.AddRef(); }
    std::uint32_t Release() override { return m_owner.Release(); }

    HRESULT GetConnectionInterface(IID* iid) override
    {
        if (!iid)
            return E_POINTER;
        *iid = m_iid;
        return S_OK;
    }

    HRESULT Advise(IObject* sink, std::uint32_t* cookie) override
    {
        if (!sink || !cookie)
            return E_POINTER;
        Sink* typed = nullptr;
        const HRESULT asked = HandOut(sink, m_iid, &typed);
        if (!Succeeded(asked))
            return asked;
        std::lock_guard guard(m_lock);
        for (std::size_t slot = 0; slot < m_sinks.size(); ++slot) {
            if (!m_sinks[slot]) {
                m_sinks[slot] = typed;
                *cookie = std::uint32_t(slot + 1);
                return S_OK;
            }
        }
        m_sinks.push_back(typed);
        *cookie = std::uint32_t(m_sinks.size());
        return S_OK;
    }

    HRESULT Unadvise(std::uint32_t cookie) override
    {
        Sink* removed = nullptr;
        {
            std::lock_guard guard(m_lock);
            if (cookie == 0 || cookie > m_sinks.size() || !m_sinks[cookie - 1])
                return E_FAIL;
            removed = std::exchange(m_sinks[cookie - 1], nullptr);
        }
        removed->Release();
        return S_OK;
    }

    // Offers one event to every sink in slot order, outside the lock; a
    // sink that fails it is removed once all have had it.
    template <typename Call>
    void Fire(Call call)
    {
        std::size_t taken = 0;
        {
            std::lock_guard guard(m_lock);
            taken = m_sinks.size();
        }
        std::vector<std::uint32_t> failed;
        for (std::size_t slot = 0; slot < taken; ++slot) {
            CRef<Sink> sink;
            {
                std::lock_guard guard(m_lock);
                if (slot < m_sinks.size())
                    sink = CRef<Sink>(m_sinks[slot]);
            }
            if (!sink || Succeeded(call(sink.Get())))
                continue;
            if (const std::uint32_t cookie = CookieOf(sink.Get()))
                failed.push_back(cookie);
        }
        for (const std::uint32_t cookie : failed)
            Unadvise(cookie);
    }

    std::size_t SinkCount()
    {
        std::lock_guard guard(m_lock);
        std::size_t count = 0;
        for (Sink* sink : m_sinks)
            count += sink ? 1 : 0;
        return count;
    }

private:
    // 0 when the sink is no longer there.
    std::uint32_t CookieOf(Sink* sink)
    {
        std::lock_guard guard(m_lock);
        for (std::size_t slot = 0; slot < m_sinks.size(); ++slot) {
            if (m_sinks[slot] == sink)
                return std::uint32_t(slot + 1);
        }
        return 0;
    }

    IObject& m_owner;
    const IID& m_iid;
    std::mutex& m_lock;
    std::vector<Sink*> m_sinks; // guarded by m_lock
};

} // namespace qrn::com
