#include "service/objects/property_collection.h"

#include "service/common/text_conversion.h"
#include "service/objects/enum_variant.h"
#include "service/objects/interface_table.h"

#include <strings.h>

namespace qrn::com {

namespace {

std::string NameOf(const wchar_t* name)
{
    return ToAnsi(name ? name : L"");
}

} // namespace

CComProperty* CComProperty::Create()
{
    auto* property = new CComProperty;
    property->AddRef();
    return property;
}

void CComProperty::Init(CComProperties* owner, const wchar_t* name, const Variant& value)
{
    m_name = NameOf(name);
    std::lock_guard guard(m_lock);
    m_owner = owner;
    m_value = value;
}

void CComProperty::Unlink()
{
    std::lock_guard guard(m_lock);
    m_owner = nullptr;
}

bool CComProperty::NameEquals(const std::string& name) const
{
    return ::strcasecmp(m_name.c_str(), name.c_str()) == 0;
}

HRESULT CComProperty::QueryInterface(const IID& iid, void** object)
{
    return AnswerInterface(this, iid, object,
                           {{IID_IObject, static_cast<IObject*>(this)},
                            {IID_IDispatch, static_cast<IDispatchObject*>(this)},
                            {IID_IQrnProperty, static_cast<IQrnProperty*>(this)}});
}

HRESULT CComProperty::get_Name(std::wstring* name)
{
    if (!name)
        return E_POINTER;
    *name = FromAnsi(m_name);
    return S_OK;
}

HRESULT CComProperty::put_Name(const wchar_t*)
{
    return E_FAIL;
}

HRESULT CComProperty::get_Value(Variant* value)
{
    if (!value)
        return E_POINTER;
    std::lock_guard guard(m_lock);
    *value = m_value;
    return S_OK;
}

HRESULT CComProperty::put_Value(const Variant& value)
{
    // Told under the lock: an owner that ends meanwhile unlinks the property
    // first, which waits for this.
    std::lock_guard guard(m_lock);
    m_value = value;
    if (m_owner)
        m_owner->OnPropertyChanged(this);
    return S_OK;
}

CComProperties* CComProperties::Create()
{
    auto* properties = new CComProperties;
    properties->AddRef();
    return properties;
}

CComProperties::~CComProperties()
{
    // Properties clients still hold outlive the collection, unlinked.
    for (const auto& property : m_properties)
        property->Unlink();
}

void CComProperties::SetChangeCallback(ChangeCallback callback)
{
    std::lock_guard guard(m_lock);
    m_changed = std::move(callback);
}

void CComProperties::OnPropertyChanged(CComProperty* property)
{
    ChangeCallback changed;
    {
        std::lock_guard guard(m_lock);
        changed = m_changed;
    }
    if (changed)
        changed(property);
}

HRESULT CComProperties::QueryInterface(const IID& iid, void** object)
{
    return AnswerInterface(this, iid, object,
                           {{IID_IObject, static_cast<IObject*>(this)},
                            {IID_IDispatch, static_cast<IDispatchObject*>(this)},
                            {IID_IQrnProperties, static_cast<IQrnProperties*>(this)}});
}

CComProperty* CComProperties::FindLocked(const std::string& name) const
{
    for (const auto& property : m_properties) {
        if (property->NameEquals(name))
            return property.Get();
    }
    return nullptr;
}

HRESULT CComProperties::get_Count(std::int32_t* count)
{
    if (!count)
        return E_POINTER;
    std::lock_guard guard(m_lock);
    *count = std::int32_t(m_properties.size());
    return S_OK;
}

HRESULT CComProperties::_NewEnum(IObject** enumerator)
{
    // Over a copy of the list, so the enumerator holds its members itself.
    std::vector<CRef<CComProperty>> copy;
    {
        std::lock_guard guard(m_lock);
        copy = m_properties;
    }
    std::vector<IObject*> members;
    for (const auto& property : copy)
        members.push_back(static_cast<IQrnProperty*>(property.Get()));
    return NewEnum(members, enumerator);
}

HRESULT CComProperties::get_Item(const wchar_t* name, IQrnProperty** property)
{
    if (!property)
        return E_POINTER;
    *property = nullptr;
    std::lock_guard guard(m_lock);
    CComProperty* found = FindLocked(NameOf(name));
    if (!found)
        return E_FAIL;
    return HandOut(found, IID_IQrnProperty, property);
}

HRESULT CComProperties::get_Index(std::int32_t index, IQrnProperty** property)
{
    if (!property)
        return E_POINTER;
    *property = nullptr;
    std::lock_guard guard(m_lock);
    if (index < 0 || std::size_t(index) >= m_properties.size())
        return E_FAIL;
    return HandOut(m_properties[std::size_t(index)].Get(), IID_IQrnProperty, property);
}

HRESULT CComProperties::Add(const wchar_t* name, const Variant& value, IQrnProperty** property)
{
    if (!property)
        return E_POINTER;
    *property = nullptr;
    // Made before the collection's lock: a property's lock comes first.
    auto added = CRef<CComProperty>::Adopt(CComProperty::Create());
    added->Init(this, name, value);
    {
        std::lock_guard guard(m_lock);
        if (!FindLocked(NameOf(name))) {
            m_properties.push_back(added);
            return HandOut(added.Get(), IID_IQrnProperty, property);
        }
    }
    added->Unlink();
    return E_FAIL;
}

HRESULT CComProperties::Remove(const wchar_t* name)
{
    CRef<CComProperty> removed;
    {
        std::lock_guard guard(m_lock);
        const std::string wanted = NameOf(name);
        for (auto it = m_properties.begin(); it != m_properties.end(); ++it) {
            if ((*it)->NameEquals(wanted)) {
                removed = *it;
                m_properties.erase(it);
                break;
            }
        }
    }
    if (!removed)
        return E_FAIL;
    removed->Unlink();
    return S_OK;
}

} // namespace qrn::com
