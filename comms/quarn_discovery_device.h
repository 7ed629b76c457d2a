#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

// The objects the discovery client library (discovery/quarn_discovery.h)
// hands out, as their readers see them: here because the device records of
// the communications code read the library's devices. Objects are counted
// like COM objects: whoever gets a pointer from the library holds one
// reference and gives it back with Release. Results are HRESULT-like: 0
// success, negative failure.

constexpr std::int32_t kQrnOk = 0;
constexpr std::int32_t kQrnFalse = 1;
constexpr std::int32_t kQrnFail = static_cast<std::int32_t>(0x80004005u);
constexpr std::int32_t kQrnNoInterface = static_cast<std::int32_t>(0x80004002u);
constexpr std::int32_t kQrnAccessDenied = static_cast<std::int32_t>(0x80070005u);

// Where a device is reached: the family (2 IPv4, 23 IPv6, 0 none), the port
// in host order, 16 address bytes (IPv4 in the first 4, network order) and
// the local interface index (the IPv6 scope).
struct CQrnDiscoveryDeviceAddress {
    std::int16_t m_family = 0;
    std::uint16_t m_port = 0;
    std::uint8_t m_addr[16] = {};
    std::int32_t m_interface = 0;
};

class IQrnUnknown {
public:
    // Answers this object for "IUnknown" and for the name of its own interface.
    virtual std::int32_t QueryInterface(const char* interfaceName, void** out) = 0;
    virtual unsigned long AddRef() = 0;
    virtual unsigned long Release() = 0;

protected:
    virtual ~IQrnUnknown() = default;
};

// One device of the service. Name, ServiceType and Domain always succeed;
// Properties and Address answer what the library holds of the device as
// new as its last listing (or ask the service), and fail once the library's
// client has ended, when the device is gone (or, for Properties, its text
// is empty). Texts are the program's 8-bit texts.
class IQrnDiscoveryServiceDevice : public IQrnUnknown {
public:
    virtual std::int32_t get_Name(std::string* name) = 0;
    virtual std::int32_t get_ServiceType(std::string* serviceType) = 0;
    virtual std::int32_t get_Domain(std::string* domain) = 0;
    virtual std::int32_t get_Properties(std::string* properties) = 0;
    // On failure the record is left unwritten.
    virtual std::int32_t get_Address(CQrnDiscoveryDeviceAddress* address) = 0;
};

// A base for the library's objects (and the tests' fakes) that counts its
// references and deletes itself at the last release.
template <typename Interface>
class CQrnCounted : public Interface {
public:
    unsigned long AddRef() override { return ++m_references; }
    unsigned long Release() override
    {
        const unsigned long left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ~CQrnCounted() override = default;

private:
    std::atomic<unsigned long> m_references{1};
};

// Holds one reference to a library object, as the program's lists keep them.
template <typename T>
class CQrnPtr {
public:
    CQrnPtr() = default;
    // Takes a reference of its own.
    explicit CQrnPtr(T* object) : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    CQrnPtr(const CQrnPtr& other) : CQrnPtr(other.m_object) {}
    CQrnPtr(CQrnPtr&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    CQrnPtr& operator=(CQrnPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~CQrnPtr()
    {
        if (m_object)
            m_object->Release();
    }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};
