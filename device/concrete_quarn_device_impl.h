#pragma once

#include "device/gexnet_visitor.h"
#include "device/interface_id.h"
#include "device/null_type_child.h"
#include "device/pins_manager_impl.h"
#include "device/quarn_device_impl.h"
#include "device/slave_devices_mgr_impl.h"
#include "foundation/object_archive.h"
#include "foundation/pointer_record.h"
#include "foundation/stream_io.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <type_traits>

// Every device class: the common settings, a pins part (CPinsManagerImpl) and
// a slave part (CSlaveDevicesMgrImpl, or qrn::CNullTypeChild2 for a device
// without peripherals), sharing one IQuarnDevice; HwType is the hardware type.
// Cloning, comparison, assignment, the archive body and the visitor walk are
// composed from the parts.
template <class PinsMgr, class SlavesMgr, int HwType>
class CConcreteQuarnDeviceImpl : public CQuarnDeviceImpl, public PinsMgr, public SlavesMgr {
public:
    static constexpr bool kHasSlaves = std::is_base_of_v<ISlaveDevicesMgr, SlavesMgr>;
    static constexpr std::int32_t kVersion = 2;

    // A prototype: no configuration, no parent, no pins.
    CConcreteQuarnDeviceImpl() = default;

    // A device of a configuration below parent (null for a main unit), with
    // its default pins. Adding it to the parent's slaves is the caller's job.
    CConcreteQuarnDeviceImpl(CDeviceConfig* config, IQuarnDevice* parent) : CQuarnDeviceImpl(config, parent)
    {
        InitialiseDefaults();
    }

    // Settings copied, pins and slaves cloned for the new device, new id.
    CConcreteQuarnDeviceImpl(const CConcreteQuarnDeviceImpl& other)
        : IQuarnDevice(), CQuarnDeviceImpl(other), PinsMgr(other), SlavesMgr(other)
    {
    }

    CConcreteQuarnDeviceImpl& operator=(const CConcreteQuarnDeviceImpl&) = delete;

    // Slaves, then pins, then the settings go, in that order.
    ~CConcreteQuarnDeviceImpl() override = default;

    std::string GetClassName() const override
    {
        return "CConcreteQuarnDeviceImpl<" + PinsMgr::ClassName() + "," + SlavesMgr::ClassName() + ","
            + std::to_string(HwType) + ">";
    }

    // The device body: parent record, serial number, CAN bus, diagnostic
    // channel, name, base address (version 2 on), the pin list, then for main
    // units the slave list and the bus base-id list.
    void Load(std::istream& stream, int version) override
    {
        SetParent(LoadReferencePointer<IQuarnDevice>(CurrentArchive));
        std::uint16_t serialNumber = 0;
        std::uint16_t canBus = 0;
        std::int16_t diagnosticChannel = 0;
        std::string name;
        ReadStreamUShort(stream, serialNumber);
        ReadStreamUShort(stream, canBus);
        ReadStreamShort(stream, diagnosticChannel);
        ReadStreamString(stream, name);
        SetSerialNumber(serialNumber);
        SetCanBus(canBus);
        SetDiagnosticChannel(diagnosticChannel);
        SetName(name);
        if (version > 1) {
            std::uint32_t baseAddress = 0;
            ReadStreamDWord(stream, baseAddress);
            SetBaseAddress(baseAddress);
        }
        PinsMgr::LoadPins(stream);
        SlavesMgr::LoadSlaves(stream);
    }

    void Save(std::ostream& stream, int version) override
    {
        SavePointer<IQuarnDevice>(CurrentArchive, GetParent());
        WriteStreamUShort(stream, GetSerialNumber());
        WriteStreamUShort(stream, GetCanBus());
        WriteStreamShort(stream, GetDiagnosticChannel());
        WriteStreamString(stream, GetName());
        if (version > 1)
            WriteStreamDWord(stream, GetBaseAddress());
        PinsMgr::SavePins(stream);
        SlavesMgr::SaveSlaves(stream);
    }

    int GetVersion() override { return kVersion; }

    void Destroy() override { delete this; }

    IQuarnDevice* Clone(IQuarnDevice* parent) const override
    {
        auto* copy = new CConcreteQuarnDeviceImpl(*this);
        copy->SetParent(parent);
        return copy;
    }

    void InitialiseDefaults() override
    {
        SlavesMgr::ResetSlaveDefaults();
        PinsMgr::RecreatePins();
    }

    std::int16_t GetHardwareType() const override { return HwType; }

    bool IsEqual(const IQuarnDevice* other) const override
    {
        const auto* same = dynamic_cast<const CConcreteQuarnDeviceImpl*>(other);
        if (!same)
            return false;
        if (same == this)
            return true;
        return CQuarnDeviceImpl::IsEqual(*same) && PinsMgr::PinsEqual(*same) && SlavesMgr::SlavesEqual(*same);
    }

    IQuarnDevice* Assign(const IQuarnDevice* other) override
    {
        const auto* same = dynamic_cast<const CConcreteQuarnDeviceImpl*>(other);
        if (!same || same == this)
            return this;
        CQuarnDeviceImpl::Assign(*same);
        PinsMgr::AssignPins(*same);
        SlavesMgr::AssignSlaves(*same);
        return this;
    }

    bool Accept(CBaseGexnetVisitor& visitor) override
    {
        bool result = visitor.EnterDevice(*this);
        if (result)
            result = PinsMgr::AcceptPins(visitor);
        if (result)
            result = SlavesMgr::AcceptSlaves(visitor);
        visitor.LeaveDevice(*this);
        return result;
    }
};
