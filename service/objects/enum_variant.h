#pragma once

#include "service/common/module_lock.h"
#include "service/objects/dispatch_object.h"
#include "service/objects/variant.h"

#include <mutex>
#include <vector>

namespace qrn::com {

// Hands out a collection's members one after another as VT_DISPATCH values.
class IEnumVariant : public IObject {
public:
    // S_OK when `count` members were handed out, else S_FALSE; each member
    // handed out carries one reference of the caller's. `fetched` may be null.
    virtual HRESULT Next(unsigned long count, Variant* items, unsigned long* fetched) = 0;
    // Always S_OK, without a bound: past the end, Next hands out nothing.
    virtual HRESULT Skip(unsigned long count) = 0;
    virtual HRESULT Reset() = 0;
    // A copy of the members and of the position, moving on its own.
    virtual HRESULT Clone(IEnumVariant** out) = 0;

protected:
    ~IEnumVariant() = default;
};

// The enumerator of every collection. It keeps one reference to each member
// from SetItems until it ends, so it never hands out a member that has gone,
// and one lock guards its position and its list, so clients may call it from
// several threads.
class CEnumVariant final : public CRefCounted<IEnumVariant> {
public:
    // E_OUTOFMEMORY when it cannot be made; else one reference for the caller.
    static HRESULT Create(CEnumVariant** out);

    void SetItems(const std::vector<IDispatchObject*>& items);
    void CopyFrom(CEnumVariant& other);

    HRESULT QueryInterface(const IID& iid, void** object) override;

    HRESULT Next(unsigned long count, Variant* items, unsigned long* fetched) override;
    HRESULT Skip(unsigned long count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumVariant** out) override;

private:
    CEnumVariant() = default;
    ~CEnumVariant() = default;

    CModuleLockHolder m_moduleLock;
    std::mutex m_lock;
    std::vector<CRef<IDispatchObject>> m_items; // guarded by m_lock
    std::uint32_t m_position = 0;               // guarded by m_lock
};

// A collection's _NewEnum: every member that answers IID_IDispatch, in
// order, in a new enumerator, handed out as IID_IObject.
HRESULT NewEnum(const std::vector<IObject*>& members, IObject** out);

} // namespace qrn::com
