#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

// Owns an object of a class that this folder only declares (a document's
// helper and filer live in the configuration folder above it). Deleting and
// cloning go through functions bound where the object is handed over, which
// is where its class is complete. T needs a virtual destructor and a Clone()
// returning T* or std::unique_ptr of T (or of a class derived from it).
template <class T>
class COwnedPart {
public:
    COwnedPart() = default;
    COwnedPart(std::nullptr_t) {}

    template <class D>
        requires std::is_base_of_v<T, D>
    COwnedPart(D* object) : m_object(object), m_ops(object ? &kOps : nullptr)
    {
    }

    COwnedPart(COwnedPart&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr)), m_ops(std::exchange(other.m_ops, nullptr))
    {
    }

    COwnedPart& operator=(COwnedPart&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_object = std::exchange(other.m_object, nullptr);
            m_ops = std::exchange(other.m_ops, nullptr);
        }
        return *this;
    }

    COwnedPart(const COwnedPart&) = delete;
    COwnedPart& operator=(const COwnedPart&) = delete;

    ~COwnedPart() { Reset(); }

    T* Get() const noexcept { return m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }

    // A new part holding the object's own Clone; empty for an empty part.
    COwnedPart Clone() const
    {
        if (!m_object)
            return COwnedPart();
        return COwnedPart(m_ops->clone(m_object), m_ops);
    }

    // Deletes the object now.
    void Reset()
    {
        T* object = std::exchange(m_object, nullptr);
        const Ops* ops = std::exchange(m_ops, nullptr);
        if (object)
            ops->destroy(object);
    }

private:
    struct Ops {
        void (*destroy)(T*);
        T* (*clone)(T*);
    };

    COwnedPart(T* object, const Ops* ops) : m_object(object), m_ops(object ? ops : nullptr) {}

    static void DestroyObject(T* object) { delete object; }
    static T* Released(T* object) { return object; }
    template <class U>
    static T* Released(std::unique_ptr<U> object)
    {
        return object.release();
    }
    static T* CloneObject(T* object) { return Released(object->Clone()); }

    static constexpr Ops kOps {&DestroyObject, &CloneObject};

    T* m_object = nullptr;
    const Ops* m_ops = nullptr;
};
