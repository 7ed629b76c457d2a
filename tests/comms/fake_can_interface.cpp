/*
 * Stands in for the CAN interface: an opening made while a FakeCanLayer is installed gets a thin
 * object that passes its calls to the layer's Answer. The layer records the call, returns the next
 * queued failure if there is one, and otherwise reads or writes byte vectors by area, its own or
 * those of a simulated logger.
 */
#include "tests/comms/fake_can_interface.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace kvrtest {

namespace {

class FakeInterface : public CanInterface {
public:
    explicit FakeInterface(FakeCanLayer& layer) : m_layer(layer) {}
    std::uint32_t Control(std::uint32_t code, const std::uint8_t* in, int inSize, std::uint8_t* out, int outSize,
                          int& outCount) override
    {
        return m_layer.Answer(code, in, inSize, out, outSize, outCount);
    }

private:
    FakeCanLayer& m_layer;
};

} // namespace

// The opener captures this, so the layer must stay where it is until the destructor takes the
// opener out.
FakeCanLayer::FakeCanLayer()
{
    SetCanInterfaceOpener([this](const std::string& name, std::uint32_t& error) -> std::unique_ptr<CanInterface> {
        // Noted before Present is looked at, so a failed opening leaves its name too.
        OpenedName = name;
        if (!Present) {
            error = kCanErrorNoInterface;
            return nullptr;
        }
        error = 0;
        return std::make_unique<FakeInterface>(*this);
    });
}

FakeCanLayer::~FakeCanLayer()
{
    SetCanInterfaceOpener(nullptr);
}

int FakeCanLayer::CallsOf(std::uint32_t code) const
{
    return static_cast<int>(
        std::count_if(Calls.begin(), Calls.end(), [code](const CanCall& c) { return c.code == code; }));
}

std::uint32_t FakeCanLayer::Answer(std::uint32_t code, const std::uint8_t* in, int inSize, std::uint8_t* out,
                                   int outSize, int& outCount)
{
    // Recorded before a failure is returned, so CallsOf counts failed calls as well.
    Calls.push_back({code, std::vector<std::uint8_t>(in, in + inSize)});
    outCount = 0;
    const bool memory = code == kCanWrite || code == kCanWriteSwapped || code == kCanRead || code == kCanReadSwapped;
    // Each call uses up one entry, and a 0 lets its call through: with 0, 5 queued the second call
    // fails with 5.
    if (!Failures.empty()) {
        const std::uint32_t failure = Failures.front();
        Failures.pop_front();
        if (failure != 0) {
            if (memory) {
                PutCanLong(out + kCanRepWord1, OwnerWord1);
                PutCanLong(out + kCanRepWord2, OwnerWord2);
            } else {
                PutCanLong(out, OwnerWord1);
                PutCanLong(out + 4, OwnerWord2);
            }
            return failure;
        }
    }
    if (!memory) {
        outCount = std::min(outSize, kCanControlReplySize);
        return 0;
    }
    const int area = static_cast<int>(GetCanLong(in + kCanReqArea));
    const std::uint32_t address = GetCanLong(in + kCanReqAddress);
    const int length = static_cast<int>(GetCanLong(in + kCanReqLength));
    std::vector<std::uint8_t>& bytes = Logger ? Logger->Area(area) : Areas[area];
    PutCanLong(out + kCanRepStatus, StatusWord);
    if (code == kCanWrite || code == kCanWriteSwapped) {
        if (bytes.size() < address + static_cast<std::size_t>(length))
            bytes.resize(address + static_cast<std::size_t>(length));
        // i ^ 1 swaps the bytes of each word: 0, 1, 2, 3 are taken as 1, 0, 3, 2.
        for (int i = 0; i < length; ++i)
            bytes[address + static_cast<std::size_t>(i)] = in[kCanReqData + (code == kCanWriteSwapped ? i ^ 1 : i)];
        outCount = outSize;
        return 0;
    }
    int given = length;
    if (ReplyLimit >= 0)
        given = std::min(given, ReplyLimit);
    for (int i = 0; i < given; ++i) {
        const std::size_t at = address + static_cast<std::size_t>(code == kCanReadSwapped ? i ^ 1 : i);
        out[kCanRepData + i] = at < bytes.size() ? bytes[at] : 0;
    }
    // ClaimedCount lets the reply state another count than the bytes it carries, which outCount
    // still gives.
    PutCanLong(out + kCanRepCount, static_cast<std::uint32_t>(ClaimedCount >= 0 ? ClaimedCount : given));
    outCount = given;
    return 0;
}

} // namespace kvrtest
