#pragma once

#include "service/common/module_lock.h"
#include "service/common/text_conversion.h"
#include "service/objects/enum_variant.h"
#include "service/units/unit_interfaces.h"

#include <atomic>
#include <mutex>
#include <type_traits>
#include <vector>

namespace qrn {

// The object's interface `iid` into `out`, with one reference for the caller.
template <typename Out>
com::HRESULT AskFor(com::IObject* object, const com::IID& iid, Out** out)
{
    void* asked = nullptr;
    const com::HRESULT result = object->QueryInterface(iid, &asked);
    *out = static_cast<Out*>(asked);
    return result;
}

// What every quantity and unit object shares: a count that many threads may
// change, one lock of the process's count, and its interfaces.
template <typename Interface, const com::IID& OwnIid>
class CWrapperObject : public Interface {
public:
    CWrapperObject(const CWrapperObject&) = delete;
    CWrapperObject& operator=(const CWrapperObject&) = delete;

    com::HRESULT QueryInterface(const com::IID& iid, void** object) override
    {
        if (!object)
            return com::E_POINTER;
        void* answer = nullptr;
        if (iid == com::IID_IObject)
            answer = static_cast<com::IObject*>(this);
        else if (iid == com::IID_IDispatch)
            answer = static_cast<com::IDispatchObject*>(this);
        else if (iid == OwnIid)
            answer = static_cast<Interface*>(this);
        else if (iid == com::IID_IQrnCollection)
            answer = CollectionFace();
        *object = answer;
        if (!answer)
            return com::E_NOINTERFACE;
        AddRef();
        return com::S_OK;
    }
    std::uint32_t AddRef() override { return m_references.fetch_add(1, std::memory_order_relaxed) + 1; }
    std::uint32_t Release() override
    {
        const std::uint32_t left = m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }
    // Another reference, unless the last one has gone and the object is
    // ending: how a holder of a back-pointer without a reference takes one.
    bool AddRefUnlessEnding()
    {
        std::uint32_t count = m_references.load(std::memory_order_relaxed);
        while (count != 0) {
            if (m_references.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
                return true;
        }
        return false;
    }
    // No type library here.
    com::HRESULT GetTypeInfoCount(std::uint32_t* count) override
    {
        if (!count)
            return com::E_POINTER;
        *count = 0;
        return com::S_OK;
    }

protected:
    CWrapperObject() = default;
    virtual ~CWrapperObject() = default;

private:
    void* CollectionFace()
    {
        if constexpr (std::is_base_of_v<com::IQrnCollection, Interface>)
            return static_cast<com::IQrnCollection*>(this);
        else
            return nullptr;
    }

    CModuleLockHolder m_moduleLock;
    std::atomic<std::uint32_t> m_references{0};
};

// The members of a quantity or unit collection in the order they came, one
// reference held on each, under one lock.
template <typename Member>
class CMemberList {
public:
    void Append(std::vector<com::CRef<Member>> members)
    {
        std::lock_guard guard(m_lock);
        for (auto& member : members)
            m_members.push_back(std::move(member));
    }

    com::HRESULT Count(std::int32_t* count) const
    {
        if (!count)
            return com::E_POINTER;
        std::lock_guard guard(m_lock);
        *count = static_cast<std::int32_t>(m_members.size());
        return com::S_OK;
    }

    // Over a copy of the list: the enumerator holds its members itself.
    com::HRESULT NewEnum(com::IObject** enumerator) const
    {
        std::vector<com::CRef<Member>> copy;
        {
            std::lock_guard guard(m_lock);
            copy = m_members;
        }
        std::vector<com::IObject*> members;
        members.reserve(copy.size());
        for (const auto& member : copy)
            members.push_back(static_cast<com::IDispatchObject*>(member.Get()));
        return com::NewEnum(members, enumerator);
    }

    // The first member of exactly that name; S_FALSE and null when none.
    template <typename Out>
    com::HRESULT Item(const wchar_t* name, const com::IID& iid, Out** member) const
    {
        if (!member)
            return com::E_POINTER;
        *member = nullptr;
        const std::string wanted = ToAnsi(name ? name : L"");
        std::lock_guard guard(m_lock);
        for (const auto& candidate : m_members) {
            if (candidate->HasName(wanted))
                return AskFor(candidate.Get(), iid, member);
        }
        return com::S_FALSE;
    }

    // S_FALSE and null for a position outside the list.
    template <typename Out>
    com::HRESULT Index(std::int32_t index, const com::IID& iid, Out** member) const
    {
        if (!member)
            return com::E_POINTER;
        *member = nullptr;
        std::lock_guard guard(m_lock);
        if (index < 0 || static_cast<std::size_t>(index) >= m_members.size())
            return com::S_FALSE;
        return AskFor(m_members[static_cast<std::size_t>(index)].Get(), iid, member);
    }

private:
    mutable std::mutex m_lock;
    std::vector<com::CRef<Member>> m_members; // guarded by m_lock
};

} // namespace qrn
