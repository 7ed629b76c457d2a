/*
 * Supplies the objects and the byte builder that archive tests save, load and compare. Save writes
 * an object's fields with its owned children as nested records; on loading, a traits
 * specialisation turns a class name into a clone from a prototype factory, and Load fills that
 * clone. Ownership runs down from device to pin to calibration, while the pointers back up are
 * plain ones. The model objects share global counters, so WarmUpFactories has to run before a test
 * takes its first count. Each Save and its Load must keep the same field order, as the bodies
 * carry no field names.
 */
#pragma once

// A small object model of the tests' own, shaped like the device trees the
// archive stores: devices own pins and slave devices and point at their parent;
// input pins own a calibration that points back at its pin. Each family has a
// prototype factory keyed by class name, plugged into the archive through
// qrn::CPersistenceTraits.

#include "foundation/live_objects.h"
#include "foundation/pointer_record.h"
#include "foundation/string_utils.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace archivetest {

inline int g_liveObjects = 0;  // model objects alive, prototypes included
inline int g_destroyCalls = 0; // calls of the interfaces' Destroy
inline int g_versionCalls = 0; // calls of GetVersion

// Counts model objects so tests can see leaks and double frees as numbers.
class CCounted {
public:
    CCounted() { ++g_liveObjects; }
    // Copies count as well, and with no move constructor a move would land here too. Without this,
    // destroying a copy would lower the count for an object that was never added.
    CCounted(const CCounted&) { ++g_liveObjects; }
    ~CCounted() { --g_liveObjects; }
};

class ITestDevice : public qrn::CPersistent<std::string> {
public:
    using qrn::CPersistent<std::string>::CPersistent;
    virtual void Destroy() = 0;
    virtual ITestDevice* Clone() const = 0;
};

class ITestPin : public qrn::CPersistent<std::string> {
public:
    using qrn::CPersistent<std::string>::CPersistent;
    virtual void Destroy() = 0;
    virtual ITestPin* Clone() const = 0;
    ITestDevice* Device = nullptr; // not owned
    std::int32_t Index = 0;
};

// Because the base is virtual, static_cast cannot turn an ITestPin pointer into an ITestInputPin
// pointer. That step needs dynamic_cast, which yields null for an output pin.
class ITestInputPin : public virtual ITestPin {
public:
    // The empty id is never used. A virtual base is constructed by the most derived class, so
    // CTestInputPin passes the real id to ITestPin itself and this initialiser is skipped.
    ITestInputPin() : ITestPin(std::string()) {}
};

class ITestCalibration : public qrn::CPersistent<std::string> {
public:
    using qrn::CPersistent<std::string>::CPersistent;
    virtual void Destroy() = 0;
    virtual ITestCalibration* Clone() const = 0;
    ITestInputPin* Pin = nullptr; // not owned
    std::int32_t Gain = 0;
};

} // namespace archivetest

namespace archivetest {
// Declared ahead of its definition because the factories need the concrete classes, which in turn
// need the traits below.
template <class Product>
class CTestFactory;
CTestFactory<ITestDevice>& DeviceFactory();
CTestFactory<ITestPin>& PinFactory();
CTestFactory<ITestCalibration>& CalibrationFactory();
} // namespace archivetest

// A specialisation has to be declared before anything would instantiate the primary template for
// the same type, so it stands ahead of DevicePtr. CreateByName is only declared here and is
// defined after the factories, where their full type is known.
template <>
struct qrn::CPersistenceTraits<archivetest::ITestDevice> {
    using Product = archivetest::ITestDevice;
    static std::string InterfaceName() { return "ITestDevice"; }
    static Product* CreateByName(const std::string& className, const std::string& id);
    static void Destroy(Product* object) { object->Destroy(); }
};

template <>
struct qrn::CPersistenceTraits<archivetest::ITestPin> {
    using Product = archivetest::ITestPin;
    static std::string InterfaceName() { return "ITestPin"; }
    static Product* CreateByName(const std::string& className, const std::string& id);
    static void Destroy(Product* object) { object->Destroy(); }
};

// Input pins come from the pins factory, as pins.
template <>
struct qrn::CPersistenceTraits<archivetest::ITestInputPin> {
    using Product = archivetest::ITestPin;
    static std::string InterfaceName() { return "ITestInputPin"; }
    static Product* CreateByName(const std::string& className, const std::string& id)
    {
        // Any registered pin class is accepted, so the name CTestOutputPin gives an object that is
        // not an ITestInputPin. Product is therefore ITestPin, and the narrower type is not
        // promised here.
        return CPersistenceTraits<archivetest::ITestPin>::CreateByName(className, id);
    }
    static void Destroy(Product* object) { object->Destroy(); }
};

template <>
struct qrn::CPersistenceTraits<archivetest::ITestCalibration> {
    using Product = archivetest::ITestCalibration;
    static std::string InterfaceName() { return "ITestCalibration"; }
    static Product* CreateByName(const std::string& className, const std::string& id);
    static void Destroy(Product* object) { object->Destroy(); }
};

namespace archivetest {

using DevicePtr = std::unique_ptr<ITestDevice, qrn::CPersistenceDeleter<ITestDevice>>;
using PinPtr = std::unique_ptr<ITestPin, qrn::CPersistenceDeleter<ITestPin>>;
using CalibrationPtr = std::unique_ptr<ITestCalibration, qrn::CPersistenceDeleter<ITestCalibration>>;

// Class names spelled like the system's device classes, template arguments and all.
inline const std::string kBusDeviceClass = "CConcreteTestDevice<CTestPins<6,1,0>,CTestSlaves<6,31>,6>";
// This text is also the lookup key in DeviceFactory, so a name in a stream must match it character
// for character, commas and angle brackets included.
inline const std::string kLeafDeviceClass = "CConcreteTestDevice<CTestPins<3,1,0>,qrn::CNullTypeChild2,3>";

// Body (version 2): parent record, name, uint16 serial, int32 pin count and
// owned pin records; bus devices then an int32 slave count and owned records.
class CTestDeviceBase : public ITestDevice, private CCounted {
public:
    explicit CTestDeviceBase(const std::string& id) : ITestDevice(id) {}

    void Destroy() override
    {
        ++g_destroyCalls;
        // No member may be touched after this, and only objects made with new may be destroyed
        // this way.
        delete this;
    }
    int GetVersion() override
    {
        ++g_versionCalls;
        return 2;
    }

    // The version argument is ignored here and in Load: the body has a single layout, so a change
    // of layout has to be made in both together.
    void Save(std::ostream& stream, int) override
    {
        stream << Parent;
        WriteStreamString(stream, Name);
        WriteStreamUShort(stream, Serial);
        // The count goes ahead of the records because nothing marks the end of the list.
        WriteStreamInt(stream, static_cast<std::int32_t>(Pins.size()));
        for (const PinPtr& pin : Pins)
            stream << pin.get();
        // A leaf writes no slave count at all, not even a zero. A slave put into a leaf device
        // would therefore be left out of the stream.
        if (HasSlaves()) {
            WriteStreamInt(stream, static_cast<std::int32_t>(Slaves.size()));
            for (const DevicePtr& slave : Slaves)
                stream << slave.get();
        }
    }

    void Load(std::istream& stream, int) override
    {
        // Loaded as a reference because the parent owns this device through Slaves. Owning it here
        // as well would make the two delete each other.
        Parent = LoadReferencePointer<ITestDevice>(CurrentArchive);
        ReadStreamString(stream, Name);
        ReadStreamUShort(stream, Serial);
        // Pins held before the load are destroyed here, ahead of reading the count, so a load that
        // throws further on does not bring them back.
        Pins.clear();
        // A null record is dropped instead of stored, so a count of 3 with one null record leaves
        // two pins. Each pin is owned by the vector before the next one is read, so the earlier
        // ones are still released if a later record throws.
        for (std::int32_t i = 0, n = ReadRecordCount(stream); i < n; ++i)
            if (ITestPin* pin = LoadOwnedPointer<ITestPin>(CurrentArchive))
                Pins.emplace_back(pin);
        // Has to take the same branch as Save: a leaf body ends after its pins, and reading a
        // slave count there would eat into whatever follows.
        if (HasSlaves()) {
            Slaves.clear();
            for (std::int32_t i = 0, n = ReadRecordCount(stream); i < n; ++i)
                if (ITestDevice* slave = LoadOwnedPointer<ITestDevice>(CurrentArchive))
                    Slaves.emplace_back(slave);
        }
    }

    // The answer belongs to the class and does not depend on whether Slaves is empty: a bus device
    // without slaves still writes a count of zero.
    virtual bool HasSlaves() const = 0;

    ITestDevice* Parent = nullptr; // not owned
    std::string Name;
    std::uint16_t Serial = 0;
    std::vector<PinPtr> Pins;
    std::vector<DevicePtr> Slaves;
};

class CTestBusDevice : public CTestDeviceBase {
public:
    explicit CTestBusDevice(const std::string& id = NewGuidString()) : CTestDeviceBase(id) {}
    std::string GetClassName() const override { return kBusDeviceClass; }
    // Gives a blank object with a new id. Nothing is copied from the prototype; the factory sets
    // the wanted id afterwards and Load fills in the fields.
    ITestDevice* Clone() const override { return new CTestBusDevice(); }
    bool HasSlaves() const override { return true; }
};

class CTestLeafDevice : public CTestDeviceBase {
public:
    explicit CTestLeafDevice(const std::string& id = NewGuidString()) : CTestDeviceBase(id) {}
    std::string GetClassName() const override { return kLeafDeviceClass; }
    ITestDevice* Clone() const override { return new CTestLeafDevice(); }
    bool HasSlaves() const override { return false; }
};

// Body (version 1): device record, int32 index, owned calibration record.
class CTestInputPin : public ITestInputPin, private CCounted {
public:
    explicit CTestInputPin(const std::string& id = NewGuidString()) : ITestPin(id) {}

    std::string GetClassName() const override { return "CTestInputPin"; }
    ITestPin* Clone() const override { return new CTestInputPin(); }
    void Destroy() override
    {
        ++g_destroyCalls;
        delete this;
    }
    int GetVersion() override
    {
        ++g_versionCalls;
        return 1;
    }
    void Save(std::ostream& stream, int) override
    {
        stream << Device;
        WriteStreamInt(stream, Index);
        // Written even when the pin has no calibration, since Load reads this record without
        // asking.
        stream << Calibration.get();
    }
    void Load(std::istream& stream, int) override
    {
        Device = LoadReferencePointer<ITestDevice>(CurrentArchive);
        ReadStreamInt(stream, Index);
        // The argument is evaluated first, so the old calibration is destroyed only after the new
        // record has been read. A null result leaves the pin without one.
        Calibration.reset(LoadOwnedPointer<ITestCalibration>(CurrentArchive));
    }

    CalibrationPtr Calibration;
};

// Body (version 1): device record, int32 index.
class CTestOutputPin : public virtual ITestPin, private CCounted {
public:
    explicit CTestOutputPin(const std::string& id = NewGuidString()) : ITestPin(id) {}

    std::string GetClassName() const override { return "CTestOutputPin"; }
    ITestPin* Clone() const override { return new CTestOutputPin(); }
    void Destroy() override
    {
        ++g_destroyCalls;
        delete this;
    }
    int GetVersion() override
    {
        ++g_versionCalls;
        return 1;
    }
    void Save(std::ostream& stream, int) override
    {
        stream << Device;
        WriteStreamInt(stream, Index);
    }
    void Load(std::istream& stream, int) override
    {
        Device = LoadReferencePointer<ITestDevice>(CurrentArchive);
        ReadStreamInt(stream, Index);
    }
};

// Body (version 3): pin record, int32 gain.
class CTestCalibration : public ITestCalibration, private CCounted {
public:
    explicit CTestCalibration(const std::string& id = NewGuidString()) : ITestCalibration(id) {}

    std::string GetClassName() const override { return "CSpeedImplCalibration<CTestWheelCalibration>"; }
    ITestCalibration* Clone() const override { return new CTestCalibration(); }
    void Destroy() override
    {
        ++g_destroyCalls;
        delete this;
    }
    int GetVersion() override
    {
        ++g_versionCalls;
        return 3;
    }
    void Save(std::ostream& stream, int) override
    {
        stream << Pin;
        WriteStreamInt(stream, Gain);
    }
    void Load(std::istream& stream, int) override
    {
        // Closes the cycle from pin to calibration and back. It stays a plain pointer because the
        // pin owns this object.
        Pin = LoadReferencePointer<ITestInputPin>(CurrentArchive);
        ReadStreamInt(stream, Gain);
    }
};

// Prototype factory: one prototype per class, clones carry the id asked for.
template <class Product>
class CTestFactory {
public:
    // Takes ownership of the prototype. Registering a second one under the same class name
    // replaces the first and destroys it.
    void Register(Product* prototype) { m_prototypes[prototype->GetClassName()].reset(prototype); }
    Product* CreateByName(const std::string& className, const std::string& id)
    {
        // The match is exact. An unknown name creates nothing and gives null, so asking PinFactory
        // for kBusDeviceClass returns null.
        auto it = m_prototypes.find(className);
        if (it == m_prototypes.end())
            return nullptr;
        Product* clone = it->second->Clone();
        // Clone gave the object an id of its own, which is replaced before the caller sees it. The
        // caller owns the result.
        clone->SetId(id);
        return clone;
    }

private:
    std::map<std::string, std::unique_ptr<Product, qrn::CPersistenceDeleter<Product>>> m_prototypes;
};

inline CTestFactory<ITestDevice>& DeviceFactory()
{
    // Built once, on the first call, and never deleted. The prototypes therefore stay in
    // g_liveObjects until the process ends.
    static CTestFactory<ITestDevice>* factory = [] {
        auto* f = new CTestFactory<ITestDevice>;
        f->Register(new CTestBusDevice());
        f->Register(new CTestLeafDevice());
        return f;
    }();
    return *factory;
}

inline CTestFactory<ITestPin>& PinFactory()
{
    static CTestFactory<ITestPin>* factory = [] {
        auto* f = new CTestFactory<ITestPin>;
        f->Register(new CTestInputPin());
        f->Register(new CTestOutputPin());
        return f;
    }();
    return *factory;
}

inline CTestFactory<ITestCalibration>& CalibrationFactory()
{
    static CTestFactory<ITestCalibration>* factory = [] {
        auto* f = new CTestFactory<ITestCalibration>;
        f->Register(new CTestCalibration());
        return f;
    }();
    return *factory;
}

// The factories exist before a test starts counting objects.
inline void WarmUpFactories()
{
    // Together these calls add five prototypes to g_liveObjects: two devices, two pins and one
    // calibration. If the first load built them instead, a test comparing the count before and
    // after would take them for leaks.
    DeviceFactory();
    PinFactory();
    CalibrationFactory();
}

// Adds an input pin with a calibration pointing back at it.
inline CTestInputPin* AddInputPin(CTestDeviceBase& device, const std::string& pinId,
                                  const std::string& calibrationId, std::int32_t index,
                                  std::int32_t gain)
{
    auto* pin = new CTestInputPin(pinId);
    // The back pointers are set by hand because neither the constructors nor the containers do it.
    // Left out, the pin would be saved with a null device.
    pin->Device = &device;
    // Stored as given; it is not tied to the pin's place in Pins.
    pin->Index = index;
    auto* calibration = new CTestCalibration(calibrationId);
    calibration->Pin = pin;
    calibration->Gain = gain;
    pin->Calibration.reset(calibration);
    // From here the device owns the pin and, through it, the calibration. The returned pointer is
    // good only while the pin stays in device.Pins.
    device.Pins.emplace_back(pin);
    return pin;
}

inline CTestOutputPin* AddOutputPin(CTestDeviceBase& device, const std::string& pinId,
                                    std::int32_t index)
{
    auto* pin = new CTestOutputPin(pinId);
    pin->Device = &device;
    pin->Index = index;
    device.Pins.emplace_back(pin);
    return pin;
}

// TDevice must derive from CTestDeviceBase, where Parent lives, and take an id in its constructor.
// The parent has to be a bus device for the slave to be saved.
template <class TDevice>
inline TDevice* AddSlave(CTestDeviceBase& parent, const std::string& id)
{
    auto* slave = new TDevice(id);
    slave->Parent = &parent;
    parent.Slaves.emplace_back(slave);
    return slave;
}

} // namespace archivetest

// Members of a full specialisation are not inline by themselves when defined outside it. The
// keyword lets several source files include this header without defining the function twice.
inline archivetest::ITestDevice*
qrn::CPersistenceTraits<archivetest::ITestDevice>::CreateByName(const std::string& className,
                                                                const std::string& id)
{
    return archivetest::DeviceFactory().CreateByName(className, id);
}

inline archivetest::ITestPin*
qrn::CPersistenceTraits<archivetest::ITestPin>::CreateByName(const std::string& className,
                                                             const std::string& id)
{
    return archivetest::PinFactory().CreateByName(className, id);
}

inline archivetest::ITestCalibration*
qrn::CPersistenceTraits<archivetest::ITestCalibration>::CreateByName(const std::string& className,
                                                                     const std::string& id)
{
    return archivetest::CalibrationFactory().CreateByName(className, id);
}

namespace archivetest {

// Builds archive bytes field by field for golden and hostile streams.
class CArchiveBytes {
public:
    // Writes the length as four bytes and then the characters without a terminator, so "ab" gives
    // 02 00 00 00 61 62.
    CArchiveBytes& Str(const std::string& text)
    {
        Int(static_cast<std::int32_t>(text.size()));
        m_bytes += text;
        return *this;
    }
    CArchiveBytes& Int(std::int32_t value)
    {
        // Shifting the unsigned value keeps negative numbers well defined. The lowest byte goes
        // first: 258 gives 02 01 00 00, and -1 gives four FF bytes.
        const auto v = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.push_back(static_cast<char>((v >> shift) & 0xFF));
        return *this;
    }
    CArchiveBytes& UShort(std::uint16_t value)
    {
        // Low byte first here too, so 0x1234 gives 34 12.
        m_bytes.push_back(static_cast<char>(value & 0xFF));
        m_bytes.push_back(static_cast<char>(value >> 8));
        return *this;
    }
    // A null pointer is one string standing where a record head would be: 12 bytes, four for the
    // length 8 and eight characters.
    CArchiveBytes& Null() { return Str("NULL_PTR"); }
    // Record head: id, class name, version.
    CArchiveBytes& Head(const std::string& id, const std::string& className, std::int32_t version)
    {
        return Str(id).Str(className).Int(version);
    }
    // Start of a device body: parent record already written, then name and serial.
    CArchiveBytes& DeviceFields(const std::string& name, std::uint16_t serial)
    {
        return Str(name).UShort(serial);
    }
    // No length goes in front, so a test can append a cut-off piece or the bytes of another
    // builder.
    CArchiveBytes& Raw(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }

    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

} // namespace archivetest
