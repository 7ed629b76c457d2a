#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

// The service's reference-counted objects: the holder of a pointer owns one
// reference, which it gives back with Release; the last one ends the object.
namespace qrn {

class IRefCounted {
public:
    virtual std::uint32_t AddRef() = 0;
    // The references left; the object is gone at 0.
    virtual std::uint32_t Release() = 0;

protected:
    ~IRefCounted() = default;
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

// The reference count of an object that many threads share, over its
// interface, ended by its last Release.
template <typename Interface>
class CRefCounted : public Interface {
public:
    CRefCounted(const CRefCounted&) = delete;
    CRefCounted& operator=(const CRefCounted&) = delete;

    std::uint32_t AddRef() override { return ++m_references; }
    std::uint32_t Release() override
    {
        const std::uint32_t left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    CRefCounted() = default;
    virtual ~CRefCounted() = default;

private:
    std::atomic<std::uint32_t> m_references{0};
};

// A reference-counted object with nothing more.
using CRefObject = CRefCounted<IRefCounted>;

} // namespace qrn
