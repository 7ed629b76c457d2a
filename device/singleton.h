#pragma once

#include <cstdlib>
#include <memory>
#include <new>

// Base of a class that exists once per process: made on the first Instance()
// call and destroyed by the run time's exit handlers. Not guarded by a lock.
template <class T, class Alloc = std::allocator<T>>
class CSingleton
{
public:
    virtual ~CSingleton() = default;

    static T* Instance()
    {
        if (s_instance != nullptr)
            return s_instance;
        Alloc alloc;
        T* object = std::allocator_traits<Alloc>::allocate(alloc, 1);
        s_instance = object;
        try {
            ::new (static_cast<void*>(object)) T();
        } catch (...) {
            std::allocator_traits<Alloc>::deallocate(alloc, object, 1);
            s_instance = nullptr;
            throw;
        }
        if (std::atexit(&Destroy) != 0) {
            // Without an exit handler the object could never be released.
            object->~T();
            std::allocator_traits<Alloc>::deallocate(alloc, object, 1);
            s_instance = nullptr;
            throw std::bad_alloc();
        }
        return s_instance;
    }

private:
    static void Destroy()
    {
        T* object = s_instance;
        if (object == nullptr)
            return;
        object->~T();
        Alloc alloc;
        std::allocator_traits<Alloc>::deallocate(alloc, object, 1);
        s_instance = nullptr;
    }

    static inline T* s_instance = nullptr;
};
