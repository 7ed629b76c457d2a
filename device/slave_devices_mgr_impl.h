#pragma once

#include "device/gexnet_visitor.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"
#include "foundation/object_archive.h"
#include "foundation/pointer_record.h"
#include "foundation/stream_io.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

// The slave-manager part of a main unit: owns the peripherals in the order
// they were added and the six-entry bus base-id table. Buses is the bus count
// it reports, Span the CAN ids above a base id that a bus's peripherals may
// take. Every slave's parent is the device this part belongs to.
template <int Buses, int Span>
class CSlaveDevicesMgrImpl : public virtual ISlaveDevicesMgr {
public:
    static std::string ClassName()
    {
        return "CSlaveDevicesMgrImpl<" + std::to_string(Buses) + "," + std::to_string(Span) + ">";
    }

    bool IsSlaveManager() const override { return true; }
    bool HasSlaves() const override { return !m_slaves.empty(); }
    std::vector<IQuarnDevice*>& GetSlaves() override { return m_slaves; }
    const std::vector<IQuarnDevice*>& GetSlaves() const override { return m_slaves; }

    void AddSlave(IQuarnDevice* device) override
    {
        if (device)
            m_slaves.push_back(device);
    }

    void RemoveSlave(IQuarnDevice* device) override
    {
        auto it = std::find(m_slaves.begin(), m_slaves.end(), device);
        if (it == m_slaves.end())
            return;
        m_slaves.erase(it);
        if (device)
            device->Destroy();
    }

    std::int32_t IndexOfSlave(const IQuarnDevice* device) const override
    {
        auto it = std::find(m_slaves.begin(), m_slaves.end(), device);
        return it == m_slaves.end() ? -1 : static_cast<std::int32_t>(it - m_slaves.begin());
    }

    void SetBusBaseId(std::uint16_t bus, std::int16_t baseId) override { m_busBaseIds.at(bus) = baseId; }
    std::int16_t GetBusBaseId(std::uint16_t bus) const override { return m_busBaseIds.at(bus); }

    const std::vector<std::int16_t>& ResetBusBaseIds() override
    {
        m_busBaseIds.assign(kBusTableSize, kDefaultBusBaseId);
        return m_busBaseIds;
    }

    std::int16_t GetBusCount() const override { return Buses; }
    std::int16_t GetBusIdSpan() const override { return Span; }
    std::vector<std::int16_t> GetBusBaseIds() const override { return m_busBaseIds; }

protected:
    CSlaveDevicesMgrImpl() = default;

    // Copies the table and clones every slave below the device being built.
    CSlaveDevicesMgrImpl(const CSlaveDevicesMgrImpl& other) : IQuarnDevice(), ISlaveDevicesMgr()
    {
        if (other.m_busBaseIds.size() == m_busBaseIds.size())
            m_busBaseIds = other.m_busBaseIds;
        try {
            m_slaves = other.CloneSlaves(static_cast<IQuarnDevice*>(this));
        } catch (...) {
            DestroyAllSlaves();
            throw;
        }
    }

    CSlaveDevicesMgrImpl& operator=(const CSlaveDevicesMgrImpl&) = delete;

    ~CSlaveDevicesMgrImpl() override { DestroyAllSlaves(); }

    // The slave list (each slave with its body) and the bus base-id list,
    // after the device's settings and pins.
    void LoadSlaves(std::istream& stream)
    {
        DestroyAllSlaves();
        std::int32_t count = 0;
        ReadStreamInt(stream, count);
        if (count > 0)
            CheckRecordCount(stream, count);
        for (std::int32_t i = 0; i < count; ++i) {
            if (IQuarnDevice* slave = LoadOwnedPointer<IQuarnDevice>(CurrentArchive)) {
                m_slaves.push_back(slave);
                // Whatever its record named, a slave hangs below its owner.
                slave->SetParent(static_cast<IQuarnDevice*>(this));
            }
        }
        std::int32_t idCount = 0;
        ReadStreamInt(stream, idCount);
        std::vector<std::int16_t> stored;
        // Values beyond the table are read and dropped; a short stream fails
        // at its end rather than by a big allocation up front.
        for (std::int32_t i = 0; i < idCount; ++i) {
            std::uint16_t value = 0;
            ReadStreamUShort(stream, value);
            if (stored.size() < static_cast<std::size_t>(kBusTableSize))
                stored.push_back(static_cast<std::int16_t>(value));
        }
        ResetBusBaseIds();
        std::copy(stored.begin(), stored.end(), m_busBaseIds.begin());
    }

    void SaveSlaves(std::ostream& stream) const
    {
        WriteStreamInt(stream, static_cast<std::int32_t>(m_slaves.size()));
        SavePointers<IQuarnDevice>(CurrentArchive, m_slaves);
        WriteStreamInt(stream, static_cast<std::int32_t>(m_busBaseIds.size()));
        for (std::int16_t id : m_busBaseIds)
            WriteStreamUShort(stream, static_cast<std::uint16_t>(id));
    }

    bool SlavesEqual(const CSlaveDevicesMgrImpl& other) const
    {
        if (m_slaves.size() != other.m_slaves.size())
            return false;
        for (std::size_t i = 0; i < m_slaves.size(); ++i) {
            const IQuarnDevice* mine = m_slaves[i];
            const IQuarnDevice* theirs = other.m_slaves[i];
            if (mine == theirs)
                continue;
            if (!mine || !theirs || !mine->IsEqual(theirs))
                return false;
        }
        return m_busBaseIds == other.m_busBaseIds;
    }

    void AssignSlaves(const CSlaveDevicesMgrImpl& other)
    {
        if (&other == this)
            return;
        if (other.m_busBaseIds.size() == m_busBaseIds.size())
            m_busBaseIds = other.m_busBaseIds;
        // Clones first: the other device may sit inside this one's subtree.
        std::vector<IQuarnDevice*> clones = other.CloneSlaves(static_cast<IQuarnDevice*>(this));
        DestroyAllSlaves();
        m_slaves = std::move(clones);
    }

    bool AcceptSlaves(CBaseGexnetVisitor& visitor)
    {
        for (IQuarnDevice* slave : m_slaves) {
            if (slave && !slave->Accept(visitor))
                return false;
        }
        return true;
    }

    void ResetSlaveDefaults() { ResetBusBaseIds(); }

    void DestroyAllSlaves()
    {
        std::vector<IQuarnDevice*> slaves;
        slaves.swap(m_slaves);
        for (IQuarnDevice* slave : slaves) {
            if (slave)
                slave->Destroy();
        }
    }

private:
    // Clones of every slave in order, below parent; none left behind on failure.
    std::vector<IQuarnDevice*> CloneSlaves(IQuarnDevice* parent) const
    {
        std::vector<IQuarnDevice*> clones;
        clones.reserve(m_slaves.size());
        try {
            for (const IQuarnDevice* slave : m_slaves) {
                if (slave)
                    clones.push_back(slave->Clone(parent));
            }
        } catch (...) {
            for (IQuarnDevice* clone : clones)
                clone->Destroy();
            throw;
        }
        return clones;
    }

    std::vector<IQuarnDevice*> m_slaves;  // owned
    std::vector<std::int16_t> m_busBaseIds = std::vector<std::int16_t>(kBusTableSize, kDefaultBusBaseId);
};
