#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

// The maker's discovery client library, in place of its outside copy: it
// reaches the discovery service over the message bus and hands out the
// service's devices. Objects are counted like COM objects: whoever gets a
// pointer from the library holds one reference and gives it back with
// Release. Results are HRESULT-like: 0 success, negative failure.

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
// Properties and Address ask the service at each call and fail when it no
// longer knows the device (or, for Properties, its text is empty). Texts
// are the program's 8-bit texts.
class IQrnDiscoveryServiceDevice : public IQrnUnknown {
public:
    virtual std::int32_t get_Name(std::string* name) = 0;
    virtual std::int32_t get_ServiceType(std::string* serviceType) = 0;
    virtual std::int32_t get_Domain(std::string* domain) = 0;
    virtual std::int32_t get_Properties(std::string* properties) = 0;
    // On failure the record is left unwritten.
    virtual std::int32_t get_Address(CQrnDiscoveryDeviceAddress* address) = 0;
};

// Events of one discovery object, delivered on the thread that created it
// (its event loop must run). Texts are valid during the call only.
class IDiscoveryEvents {
public:
    virtual void OnDevicesChanged() = 0;
    virtual void OnDeviceChanged(const char* serviceType, const char* name) = 0;

protected:
    ~IDiscoveryEvents() = default;
};

// One client of the discovery service, to be used from one thread. Every
// call waits at most 5 s for the service. When the service comes back after
// it went away, the object advises again and adds its service types again.
class IDiscovery : public IQrnUnknown {
public:
    // Null clears the sink.
    virtual std::int32_t SetEventSink(IDiscoveryEvents* sink) = 0;
    virtual std::int32_t Reserved() = 0;
    // 1 when added; each add is matched by one remove.
    virtual std::int32_t AddServiceType(const char* serviceType) = 0;
    // Nonzero when removed.
    virtual std::int32_t RemoveServiceType(const char* serviceType) = 0;
    // No array and capacity 0: the device count. Otherwise fills at most
    // capacity entries and answers how many; each carries one reference.
    virtual std::int32_t GetDevices(IQrnDiscoveryServiceDevice** devices, std::int32_t capacity) = 0;
    virtual std::int32_t GetServiceDevices(const char* serviceType, IQrnDiscoveryServiceDevice** devices,
                                           std::int32_t capacity) = 0;
    // Nonzero when found; *device then holds one reference.
    virtual std::int32_t GetDevice(const char* serviceType, const char* name, IQrnDiscoveryServiceDevice** device) = 0;
    // Asks for a fresh address, shown by later reads and events.
    virtual std::int32_t Resolve(const char* serviceType, const char* name) = 0;
};

// Nonzero on success; *discovery then holds one reference. Fails only when
// no message bus can be reached. Needs the application object.
int QrnDiscoveryCreate(IDiscovery** discovery);
// Ends the object's client at the service; the caller then releases what
// the holder still holds.
void QrnDiscoveryDestroy(IDiscovery** holder);
// Whether the machine can open IPv6 sockets; the result is only logged.
int QrnDiscoveryIPv6Check(const wchar_t* title);
// Nonzero when the discovery service runs on the object's bus or the bus
// can start it; an object of the library made on a bus without it finds
// nothing until a service comes.
int QrnDiscoveryServicePresent(IDiscovery* discovery);
// Nonzero adds one enable of QCB discovery (the service's search for USB-CAN
// interfaces and the bridge to the CAN devices behind them), zero gives one
// back. kQrnOk when done; kQrnAccessDenied when the bus or the service
// refuses the caller (not root nor a member of the service's group);
// kQrnFail otherwise, also for objects of other makes.
std::int32_t QrnDiscoveryEnableQCB(IDiscovery* discovery, int enabled);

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
