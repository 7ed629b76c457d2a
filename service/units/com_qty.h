#pragma once

#include "service/units/com_wrapper.h"
#include "service/units/quantity_mgr.h"

#include <memory>
#include <mutex>
#include <string>

namespace qrn {

class CComQty;
class CComUnits;

// A unit object's way back to the quantity object that listed it. It holds
// no reference (the quantity object holds its unit objects); the quantity
// object clears it as it ends.
class CComQtyLink {
public:
    explicit CComQtyLink(CComQty* owner) : m_owner(owner) {}

    // The owner with one reference for the caller, or empty once it is ending.
    com::CRef<CComQty> Get();
    void Clear();

private:
    std::mutex m_lock;
    CComQty* m_owner; // guarded by m_lock
};

// A quantity as clients see it. It holds the manager, so the quantity it
// shows lasts as long as it does.
class CComQty final : public CWrapperObject<com::IQrnQty, com::IID_IQrnQty> {
public:
    // What a unit object needs of the quantity object that lists it.
    struct View {
        com::CRef<CQuantityMgr> manager;
        IQuantity* quantity = nullptr;
        std::shared_ptr<CComQtyLink> link;
    };

    // Null when it cannot be made; else one reference for the caller.
    static CComQty* Create();

    void SetQuantity(CQuantityMgr* manager, IQuantity* quantity);
    IQuantity* GetQuantity() const;
    View GetView() const;
    // A quantity is shown and its name is exactly the text.
    bool HasName(const std::string& name) const;

    com::HRESULT get_Name(std::wstring* name) override;
    com::HRESULT get_Description(std::wstring* description) override;
    com::HRESULT get_Units(com::IQrnUnits** units) override;

private:
    CComQty();
    ~CComQty() override;

    mutable std::mutex m_lock;
    com::CRef<CQuantityMgr> m_manager; // guarded by m_lock
    IQuantity* m_quantity = nullptr;   // guarded by m_lock; the manager owns it
    com::CRef<CComUnits> m_units;      // guarded by m_lock; made by the first get_Units
    const std::shared_ptr<CComQtyLink> m_link;
};

} // namespace qrn
