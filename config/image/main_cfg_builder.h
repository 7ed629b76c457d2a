#pragma once

#include "channels/references/image_write_handle.h"
#include "config/image/can_id_allocator.h"
#include "device/gexnet_visitor.h"

#include <cstdint>
#include <string>

class CFeedbackCollector;
class IQuarnDevice;
template <class Dev>
class CDeviceConfigT;

// Writes a configuration's device tree into its binary configuration image:
// one device block per I/O device (the logger's own pins when it is not a
// KVR logger, each peripheral, each expander), an output record per output
// pin and the video sync record. It hands out the peripherals' CAN
// identifiers, stores 32-bit values in the device's word order and reports
// wrong phase reference pins. Used for one walk over the tree from its root;
// faults go to the feedback collector, the walk itself never stops.
//
// Whatever does not fit the image (more than 8 I/O devices, 57 input pins, 4
// speed inputs or 8 outputs on a device, devices below a peripheral, a
// peripheral on a bus the logger lacks) is left out and reported as an
// error; nothing is written outside the builder's areas.
template <class Dev>
class CMainCFGBuilder : public CBaseGexnetVisitor {
public:
    // Both not owned: a document's image is the bytes its write handle
    // lends, for as long as the builder lives. Clears the output, video sync
    // and device block areas.
    CMainCFGBuilder(std::uint8_t* image, CFeedbackCollector* feedback);
    ~CMainCFGBuilder() override = default;
    CMainCFGBuilder(const CMainCFGBuilder&) = delete;
    CMainCFGBuilder& operator=(const CMainCFGBuilder&) = delete;

    bool EnterDevice(IQuarnDevice& device) override;
    void LeaveDevice(IQuarnDevice& device) override;
    bool EnterInputPin(IInputPin& pin) override;
    void LeaveInputPin(IInputPin& pin) override;
    bool EnterOutputPin(IOutputPin& pin) override;
    void LeaveOutputPin(IOutputPin& pin) override;
    bool EnterAuxiliaryMode(IAuxiliaryMode& mode) override;

    // Where the walk is: 0 before the root, 1 in the logger, 2 in a
    // peripheral, 3 in an expander.
    struct CCtx {
        std::int32_t Mode = 0;
        CCanIdAllocator CanIds;
        std::uint8_t* Block = nullptr;         // null when the device has no block
        std::uint8_t* OutputRecord = nullptr;  // null when the output has no record
        std::uint16_t CanBus = 0;
        std::int32_t BlockCount = 0;
        std::int32_t LoggerInput = 0, LoggerSpeed = 0, LoggerOutput = 0;
        std::int32_t SlaveInput = 0, SlaveSpeed = 0, SlaveOutput = 0;
        std::int32_t ExpanderInput = 0, ExpanderSpeed = 0, ExpanderOutput = 0;
        // Devices entered below a peripheral and not yet left.
        std::int32_t Nested = 0;
        // The logger's own pins have block 0.
        bool LoggerBlock = false;
        // First output record of the expander being visited.
        std::int32_t ExpanderOutputBase = 0;
    };

private:
    void BeginRoot(IQuarnDevice& device);
    void BeginSlave(IQuarnDevice& device);
    void EndRoot(IQuarnDevice& device);
    void EndSlave();
    void WriteHeader(std::uint8_t* block, IQuarnDevice& device, std::int16_t canId);
    void ValidateBlock(std::uint8_t* block);
    std::int16_t ExpanderRate(std::int32_t expander) const;
    std::int32_t& InputIndex();
    std::int32_t& SpeedIndex();
    std::int32_t& OutputIndex();
    std::uint8_t* CurrentBlock() const;
    void AddError(const std::string& text);

    std::uint8_t* m_image;           // not owned; the document's image
    CFeedbackCollector* m_feedback;  // not owned; may be null
    CCtx m_ctx;
};

// What the helper's build does with the device tree: gives the root the
// serial number, walks it with a builder into image (811,352 bytes) and
// tells whether the collector recorded no error. False without a root.
template <class Dev>
bool BuildDeviceTreeImage(std::uint8_t* image, IQuarnDevice* root, std::uint16_t serialNumber,
                          CFeedbackCollector& collector);
