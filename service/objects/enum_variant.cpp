#include "service/objects/enum_variant.h"

#include <algorithm>
#include <limits>
#include <new>

namespace qrn::com {

HRESULT CEnumVariant::Create(CEnumVariant** out)
{
    if (!out)
        return E_POINTER;
    *out = new (std::nothrow) CEnumVariant;
    if (!*out)
        return E_OUTOFMEMORY;
    (*out)->AddRef();
    return S_OK;
}

void CEnumVariant::SetItems(const std::vector<IDispatchObject*>& items)
{
    std::vector<CRef<IDispatchObject>> held;
    held.reserve(items.size());
    for (IDispatchObject* item : items)
        held.emplace_back(item);
    std::lock_guard guard(m_lock);
    m_items.swap(held);
}

void CEnumVariant::CopyFrom(CEnumVariant& other)
{
    std::vector<CRef<IDispatchObject>> items;
    std::uint32_t position = 0;
    {
        std::lock_guard guard(other.m_lock);
        items = other.m_items;
        position = other.m_position;
    }
    std::lock_guard guard(m_lock);
    m_items.swap(items);
    m_position = position;
}

HRESULT CEnumVariant::QueryInterface(const IID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IObject) {
        *object = static_cast<IObject*>(this);
    } else if (iid == IID_IEnumVARIANT) {
        *object = static_cast<IEnumVariant*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT CEnumVariant::Next(unsigned long count, Variant* items, unsigned long* fetched)
{
    std::lock_guard guard(m_lock);
    const std::size_t available = m_items.size();
    unsigned long handed = 0;
    for (; handed < count && m_position < available; ++handed, ++m_position)
        items[handed] = Variant::Object(m_items[m_position].Get(), VT_DISPATCH);
    if (fetched)
        *fetched = handed;
    return handed == count ? S_OK : S_FALSE;
}

HRESULT CEnumVariant::Skip(unsigned long count)
{
    std::lock_guard guard(m_lock);
    // Held at the largest position rather than wrapping round to the start.
    const std::uint64_t position = std::uint64_t(m_position) + count;
    m_position = std::uint32_t(std::min<std::uint64_t>(position, std::numeric_limits<std::uint32_t>::max()));
    return S_OK;
}

HRESULT CEnumVariant::Reset()
{
    std::lock_guard guard(m_lock);
    m_position = 0;
    return S_OK;
}

HRESULT CEnumVariant::Clone(IEnumVariant** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    CEnumVariant* clone = nullptr;
    const HRESULT made = Create(&clone);
    if (!Succeeded(made))
        return made;
    clone->CopyFrom(*this);
    void* asked = nullptr;
    const HRESULT result = clone->QueryInterface(IID_IEnumVARIANT, &asked);
    *out = static_cast<IEnumVariant*>(asked);
    clone->Release();
    return result;
}

HRESULT NewEnum(const std::vector<IObject*>& members, IObject** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    CEnumVariant* enumerator = nullptr;
    const HRESULT made = CEnumVariant::Create(&enumerator);
    if (!Succeeded(made))
        return made;
    std::vector<IDispatchObject*> items;
    for (IObject* member : members) {
        void* dispatch = nullptr;
        if (member && Succeeded(member->QueryInterface(IID_IDispatch, &dispatch))) {
            auto* item = static_cast<IDispatchObject*>(dispatch);
            items.push_back(item);
            // The collection holds it still; the enumerator takes its own.
            item->Release();
        }
    }
    enumerator->SetItems(items);
    void* asked = nullptr;
    const HRESULT result = enumerator->QueryInterface(IID_IObject, &asked);
    *out = static_cast<IObject*>(asked);
    enumerator->Release();
    return result;
}

} // namespace qrn::com
