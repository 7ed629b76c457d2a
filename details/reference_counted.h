#pragma once

#include <atomic>
#include <cstdint>

// Intrusive reference counting of the GPS objects. An object made on the heap
// lives while some CReferenceCountedPointer holds it; one built as a plain
// local object is never counted.
class CReferenceCountedBase {
public:
    CReferenceCountedBase() = default;
    CReferenceCountedBase(const CReferenceCountedBase&) = delete;
    CReferenceCountedBase& operator=(const CReferenceCountedBase&) = delete;
    virtual ~CReferenceCountedBase() = default;

    void AddRef()
    {
        if (m_count.fetch_add(1) + 1 == 1)
            OnFirstReference();
    }
    void Release()
    {
        if (m_count.fetch_sub(1) - 1 == 0)
            DeleteSelf();
    }

protected:
    virtual void OnFirstReference() {}
    virtual void DeleteSelf() { delete this; }

private:
    std::atomic<std::int32_t> m_count{0};
};

// One counted reference to a target, or none.
template <class T>
class CReferenceCountedPointer {
public:
    CReferenceCountedPointer() = default;
    CReferenceCountedPointer(T* target) : m_target(target) // NOLINT: taking a new object is the point
    {
        if (m_target != nullptr)
            m_target->AddRef();
    }
    CReferenceCountedPointer(const CReferenceCountedPointer& other) : CReferenceCountedPointer(other.m_target) {}
    ~CReferenceCountedPointer()
    {
        if (m_target != nullptr)
            m_target->Release();
    }
    CReferenceCountedPointer& operator=(const CReferenceCountedPointer& other) { return *this = other.m_target; }
    CReferenceCountedPointer& operator=(T* target)
    {
        if (target == m_target)
            return *this;
        T* old = m_target;
        m_target = target;
        if (m_target != nullptr)
            m_target->AddRef();
        if (old != nullptr)
            old->Release();
        return *this;
    }

    T* get() const { return m_target; }
    T* operator->() const { return m_target; }
    T& operator*() const { return *m_target; }
    explicit operator bool() const { return m_target != nullptr; }
    bool operator==(const CReferenceCountedPointer& other) const { return m_target == other.m_target; }
    bool operator==(const T* other) const { return m_target == other; }

private:
    T* m_target = nullptr;
};
