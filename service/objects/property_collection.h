#pragma once

#include "service/common/module_lock.h"
#include "service/objects/collection.h"
#include "service/objects/dispatch_object.h"
#include "service/objects/variant.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// A small collection of named values: the properties of the network
// interface a device was seen on, read by name, index or enumeration.
// Texts come as wide strings (a null one is empty) and are kept as UTF-8.
// There is no late binding here, so the dispatch information these objects
// carry elsewhere has no form; the bus carries a collection as an ordered
// list of names and values.
namespace qrn::com {

class IQrnProperty : public IDispatchObject {
public:
    virtual HRESULT get_Name(std::wstring* name) = 0;
    // Always E_FAIL: a name never changes.
    virtual HRESULT put_Name(const wchar_t* name) = 0;
    virtual HRESULT get_Value(Variant* value) = 0;
    virtual HRESULT put_Value(const Variant& value) = 0;

protected:
    ~IQrnProperty() = default;
};

class IQrnProperties : public IQrnCollection {
public:
    // The first property of the name in any ASCII letter case; E_FAIL when none.
    virtual HRESULT get_Item(const wchar_t* name, IQrnProperty** property) = 0;
    // 0-based; the output is null first, E_FAIL when out of range.
    virtual HRESULT get_Index(std::int32_t index, IQrnProperty** property) = 0;
    // E_FAIL for a name already present in any letter case.
    virtual HRESULT Add(const wchar_t* name, const Variant& value, IQrnProperty** property) = 0;
    virtual HRESULT Remove(const wchar_t* name) = 0;

protected:
    ~IQrnProperties() = default;
};

class CComProperties;

// One named value. A property taken out of its collection (or outliving it)
// is unlinked: it still answers and takes new values, which notify nobody.
class CComProperty final : public CRefCounted<IQrnProperty> {
public:
    static CComProperty* Create();

    void Init(CComProperties* owner, const wchar_t* name, const Variant& value);
    void Unlink();
    // The C library's comparison without regard to ASCII letter case.
    bool NameEquals(const std::string& name) const;

    HRESULT QueryInterface(const IID& iid, void** object) override;

    HRESULT get_Name(std::wstring* name) override;
    HRESULT put_Name(const wchar_t* name) override;
    HRESULT get_Value(Variant* value) override;
    HRESULT put_Value(const Variant& value) override;

private:
    CComProperty() = default;
    ~CComProperty() = default;

    CModuleLockHolder m_moduleLock;
    std::string m_name; // set by Init, never changed after
    // Re-entrant: the change callback may read the property again.
    mutable std::recursive_mutex m_lock;
    CComProperties* m_owner = nullptr; // not counted; guarded by m_lock
    Variant m_value;                   // guarded by m_lock
};

class CComProperties final : public CRefCounted<IQrnProperties> {
public:
    using ChangeCallback = std::function<void(CComProperty*)>;

    static CComProperties* Create();

    // Called when a property of the collection takes a new value; nothing
    // sets one yet.
    void SetChangeCallback(ChangeCallback callback);
    void OnPropertyChanged(CComProperty* property);

    HRESULT QueryInterface(const IID& iid, void** object) override;

    HRESULT get_Count(std::int32_t* count) override;
    HRESULT _NewEnum(IObject** enumerator) override;
    HRESULT get_Item(const wchar_t* name, IQrnProperty** property) override;
    HRESULT get_Index(std::int32_t index, IQrnProperty** property) override;
    HRESULT Add(const wchar_t* name, const Variant& value, IQrnProperty** property) override;
    HRESULT Remove(const wchar_t* name) override;

private:
    CComProperties() = default;
    ~CComProperties();
    CComProperty* FindLocked(const std::string& name) const;

    CModuleLockHolder m_moduleLock;
    std::mutex m_lock;
    ChangeCallback m_changed;                   // guarded by m_lock
    std::vector<CRef<CComProperty>> m_properties; // guarded by m_lock
};

} // namespace qrn::com
