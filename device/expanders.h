#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>

class IPinsManager;
class IQuarnDevice;

// Layout of the CAN message templates inside the CAN messages block of the
// configuration image, as far as the expanders use it.
constexpr std::size_t kCanMessageTemplatesOffset = 32208;
constexpr std::size_t kCanMessageTemplateSize = 8044;
constexpr int kCanMessageTemplateCount = 64;
constexpr std::size_t kCanMessageTemplatesEnd =
    kCanMessageTemplatesOffset + kCanMessageTemplateSize * kCanMessageTemplateCount;

// True for the four expander base addresses 240, 244, 248 and 252.
bool IsExpanderCanAddress(int address);
// True for the last identifier of an expander's range: 243, 247, 251, 255.
bool IsExpanderCanAddressEnd(int address);

// One I/O expander of the device tree and its two CAN messages, an input
// message on the base address and an output message on base address + 3,
// kept in step with the CAN message templates of the image. Made and owned
// by CExpanderCollection only.
class CExpander {
public:
    virtual ~CExpander() = default;
    CExpander(const CExpander&) = delete;
    CExpander& operator=(const CExpander&) = delete;

    // The device-type word that marks a template as this role's message.
    virtual int GetInputTemplateType() const = 0;
    virtual int GetOutputTemplateType() const = 0;
    virtual std::string GetInputTemplateName() const = 0;
    virtual std::string GetOutputTemplateName() const = 0;
    virtual std::string GetRoleName() const = 0;
    // Written only into a template the expander creates.
    virtual std::int16_t GetInputTemplateId() const = 0;
    virtual std::int16_t GetOutputTemplateId() const = 0;
    // The usual base address of the role, for the user interface.
    virtual int GetDefaultBaseAddress() const = 0;
    virtual QString GetBaseAddressText() const = 0;

    bool HasInputs() const;
    bool HasOutputs() const;

    // Finds the expander's templates in the CAN messages block (by name,
    // type word and identifier), creates a missing one in the highest free
    // slot when the expander has pins of its kind, fills in type word,
    // identifier, bus and name, and zeroes a found template of a kind the
    // expander has no pins of. An empty block is left alone. False when a
    // template was needed and every slot was taken: that message is then not
    // stored. A block shorter than kCanMessageTemplatesEnd raises
    // std::invalid_argument.
    bool StoreInImage(std::span<std::uint8_t> block) const;

    IQuarnDevice* GetDevice() const { return m_device; }

protected:
    explicit CExpander(IQuarnDevice* device);

private:
    IQuarnDevice* m_device;     // not owned
    IPinsManager* m_pinsManager; // the device's own part; null without one
};

// The first expander added.
class CPrimaryExpander : public CExpander {
public:
    explicit CPrimaryExpander(IQuarnDevice* device) : CExpander(device) {}

    int GetInputTemplateType() const override { return 12; }
    int GetOutputTemplateType() const override { return 13; }
    std::string GetInputTemplateName() const override { return "Expander Inputs"; }
    std::string GetOutputTemplateName() const override { return "Expander Outputs"; }
    std::string GetRoleName() const override { return "Primary"; }
    std::int16_t GetInputTemplateId() const override { return 8069; }
    std::int16_t GetOutputTemplateId() const override { return 9051; }
    int GetDefaultBaseAddress() const override { return 240; }
    QString GetBaseAddressText() const override { return QStringLiteral("0x0F0"); }
};

// Every expander added after the first.
class CSecondaryExpander : public CExpander {
public:
    explicit CSecondaryExpander(IQuarnDevice* device) : CExpander(device) {}

    int GetInputTemplateType() const override { return 14; }
    int GetOutputTemplateType() const override { return 15; }
    std::string GetInputTemplateName() const override { return "Expander Inputs (2nd Expander)"; }
    std::string GetOutputTemplateName() const override { return "Expander Outputs (2nd Expander)"; }
    std::string GetRoleName() const override { return "Secondary"; }
    std::int16_t GetInputTemplateId() const override { return 2096; }
    std::int16_t GetOutputTemplateId() const override { return 9052; }
    int GetDefaultBaseAddress() const override { return 248; }
    QString GetBaseAddressText() const override { return QStringLiteral("0x0F8"); }
};

// The expanders of a device tree in the order they were added: the first is
// the primary one, every later one secondary, whatever their addresses.
class CExpanderCollection {
public:
    CExpanderCollection() = default;
    CExpanderCollection(const CExpanderCollection&) = delete;
    CExpanderCollection& operator=(const CExpanderCollection&) = delete;

    // Ignores a null device, a device that is not an expander and one whose
    // base address is not an expander address.
    void AddExpander(IQuarnDevice* device);
    // Every expander's StoreInImage in the order of addition; false when any
    // of them could not store a message.
    bool StoreInImage(std::span<std::uint8_t> block) const;

    const std::list<std::unique_ptr<CExpander>>& GetExpanders() const { return m_expanders; }
    int GetCount() const { return m_count; }

private:
    std::list<std::unique_ptr<CExpander>> m_expanders;
    int m_count = 0;
};
