#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

// The object base of the service's reference-counted objects, in the manner
// of COM: an interface is asked for by its 16-byte identifier, and the holder
// of a pointer owns one reference, which it gives back with Release.
namespace qrn::com {

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);

constexpr bool Succeeded(HRESULT result)
{
    return result >= 0;
}

struct IID {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    friend constexpr bool operator==(const IID&, const IID&) = default;
};
static_assert(sizeof(IID) == 16);

// The identifier every object answers: the object itself.
inline constexpr IID IID_IObject = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IObject {
public:
    // E_NOINTERFACE, and a null pointer, for an interface the object does
    // not have; otherwise the pointer carries one added reference.
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    // The references left; the object is gone at 0.
    virtual std::uint32_t Release() = 0;

protected:
    ~IObject() = default;
};

// One reference to an object, given back when the holder ends.
template <typename T>
class CRef {
public:
    CRef() = default;
    // Takes over a reference the caller already holds.
    static CRef Adopt(T* object)
    {
        CRef ref;
        ref.m_object = object;
        return ref;
    }
    // Adds a reference of its own.
    explicit CRef(T* object) : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    CRef(const CRef& other) : CRef(other.m_object) {}
    CRef(CRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    CRef& operator=(CRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~CRef()
    {
        if (m_object)
            m_object->Release();
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // Hands the reference to the caller.
    T* Detach() { return std::exchange(m_object, nullptr); }

private:
    T* m_object = nullptr;
};

// The reference count of an object that many threads share.
class CAtomicCount {
public:
    std::uint32_t Increment() { return ++m_count; }
    std::uint32_t Decrement() { return --m_count; }
    std::uint32_t Value() const { return m_count; }

private:
    std::atomic<std::uint32_t> m_count{0};
};

// The reference count of an object over its most derived interface,
// ended by its last Release.
template <typename Interface>
class CRefCounted : public Interface {
public:
    CRefCounted(const CRefCounted&) = delete;
    CRefCounted& operator=(const CRefCounted&) = delete;

    std::uint32_t AddRef() override { return m_references.Increment(); }
    std::uint32_t Release() override
    {
        const std::uint32_t left = m_references.Decrement();
        if (left == 0)
            delete this;
        return left;
    }

protected:
    CRefCounted() = default;
    virtual ~CRefCounted() = default;

private:
    CAtomicCount m_references;
};

// An object that answers only IID_IObject.
class CObjectBase : public CRefCounted<IObject> {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid != IID_IObject) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *object = static_cast<IObject*>(this);
        return S_OK;
    }
};

} // namespace qrn::com
