#pragma once

#include "comms/can_gateway_comms_protocol.h"

#include <cstdint>

// One CAN message collected by a gateway in message mode.
#pragma pack(push, 1)
struct can_msg_p {
    std::uint32_t id; // CAN identifier word
    std::uint8_t data[8];
    std::uint8_t length;
    std::uint32_t trailer;
};
#pragma pack(pop)
static_assert(sizeof(can_msg_p) == 17);

// The gateway collects the messages that it sees on one bus with a given
// identifier and mask; the program fetches them in batches. No memory
// operations: they return -1 and send nothing.
class CGatewayToCANMsgModeCommsProtocol : public CCANGatewayCommsProtocol {
public:
    // The driver is owned.
    CGatewayToCANMsgModeCommsProtocol(IGatewayDriver* driver, bool extended, std::uint32_t identifier,
                                      std::uint32_t mask, std::uint8_t canBus, int canMode);

    int Write(const std::uint8_t*, int, int, std::uint32_t, ProgressCallback = nullptr, void* = nullptr) override
    {
        return -1;
    }
    int Read(std::uint8_t*, int, int, std::uint32_t, ProgressCallback = nullptr, void* = nullptr) override
    {
        return -1;
    }
    int Verify(const std::uint8_t*, int, int, std::uint32_t, ProgressCallback = nullptr, void* = nullptr) override
    {
        return -1;
    }
    int WriteSwapped(const std::uint8_t*, int, int, std::uint32_t, ProgressCallback = nullptr,
                     void* = nullptr) override
    {
        return -1;
    }
    int ReadSwapped(std::uint8_t*, int, int, std::uint32_t, ProgressCallback = nullptr, void* = nullptr) override
    {
        return -1;
    }
    int VerifySwapped(const std::uint8_t*, int, int, std::uint32_t, ProgressCallback = nullptr,
                      void* = nullptr) override
    {
        return -1;
    }
    int EraseFlash(int, std::uint32_t, int) override { return -1; }
    std::string GetDescription() override;
    bool OpenHandle(unsigned bitsToSet, unsigned bitsToClear) override;
    void ConfigureHandle() override;

    // Up to maximum (1 to 255) collected messages into messages; count gets
    // how many arrived.
    void ReadCanMessages(int maximum, can_msg_p* messages, int* count);

    std::uint32_t IdentifierWord() const { return m_identifierWord; }
    std::uint32_t MaskWord() const { return m_maskWord; }

private:
    std::uint32_t m_identifierWord;
    std::uint32_t m_maskWord;
};
