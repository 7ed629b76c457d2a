// The retrieval's read-out of the logging memory against a logger whose
// replies are the input: its logging block (8 bytes: words per frame and
// frames per sector of normal and fastest-lap logging), its 180-byte log
// status, then what each read gets (a byte that says how much of the read
// is answered, or that the logger refuses or fails, then the bytes). A
// status that does not fit the logging memory is refused before a sector is
// read; one that fits gives no more sector records than its ring holds, each
// of a sector inside the ring, and a pause that ends within its attempts.
#include "comms/commsexception.h"
#include "comms/comms_protocol.h"
#include "foundation/progress.h"
#include "fuzz/fuzz_support.h"
#include "logging/log_image.h"
#include "logging/logging_rates.h"
#include "logging/logging_readout.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kSector = 1024;
// Reads before the logger falls silent: the read-out's own bounds are what
// is fuzzed, not the length of a real memory.
constexpr int kMostReads = 600;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    void Fill(std::uint8_t* out, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = Byte();
    }
    bool Empty() const { return m_at >= m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// The logger: every read is answered from the input; writes are taken.
class CInputLogger : public CommsProtocol {
public:
    explicit CInputLogger(Input& in) : m_in(in) {}
    int Write(const std::uint8_t*, int length, int, std::uint32_t, ProgressCallback, void*) override { return length; }
    int WriteSwapped(const std::uint8_t*, int length, int, std::uint32_t, ProgressCallback, void*) override
    {
        return length;
    }
    int Read(std::uint8_t* buffer, int length, int, std::uint32_t, ProgressCallback, void*) override
    {
        return Answer(buffer, length);
    }
    int ReadSwapped(std::uint8_t* buffer, int length, int, std::uint32_t, ProgressCallback, void*) override
    {
        return Answer(buffer, length);
    }
    int Verify(const std::uint8_t*, int length, int, std::uint32_t, ProgressCallback, void*) override { return length; }
    int VerifySwapped(const std::uint8_t*, int length, int, std::uint32_t, ProgressCallback, void*) override
    {
        return length;
    }
    int EraseFlash(int, std::uint32_t, int length) override { return length; }
    std::string GetDescription() override { return "fuzz logger"; }
    int GetOverlapLimit() override { return 0; }

private:
    int Answer(std::uint8_t* buffer, int length)
    {
        if (++m_reads > kMostReads || m_in.Empty())
            throw CCommsException(3, 0x80000002, "The logger stopped answering.");
        const std::uint8_t how = m_in.Byte();
        if (how == 0xFF)
            throw CCommsException(6, 0x86, "Refused.");
        if (how == 0xFE)
            throw CGatewayCommsException(6, 32, "Busy.");
        const int count = how >= 0xF0 ? length : length * how / 0xF0;
        std::memset(buffer, 0, static_cast<std::size_t>(length));
        m_in.Fill(buffer, static_cast<std::size_t>(std::min(count, 64)));
        return count;
    }

    Input& m_in;
    int m_reads = 0;
};

bool Inside(const LogRing& ring, std::uint32_t sector)
{
    return sector >= ring.firstSector && std::uint64_t {sector} < std::uint64_t {ring.firstSector} + ring.sectorCount;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    std::vector<std::uint8_t> logging(logging_block::kBytes, 0);
    const std::int32_t words = in.Byte() | (in.Byte() << 8);
    const std::uint16_t fps = static_cast<std::uint16_t>(in.Byte() | (in.Byte() << 8));
    const std::uint16_t fastestWords = static_cast<std::uint16_t>(in.Byte() | (in.Byte() << 8));
    const std::uint16_t fastestFps = static_cast<std::uint16_t>(in.Byte() | (in.Byte() << 8));
    std::memcpy(logging.data() + logging_block::kNormalWordsPerFrame, &words, 4);
    std::memcpy(logging.data() + logging_block::kFramesPerSector, &fps, 2);
    std::memcpy(logging.data() + logging_block::kFastestWordsPerFrame, &fastestWords, 2);
    std::memcpy(logging.data() + logging_block::kFastestFramesPerSector, &fastestFps, 2);
    std::uint8_t statusBytes[log_image::kStatusBytes];
    in.Fill(statusBytes, sizeof statusBytes);
    const LogStatus status = LogStatus::Decode(statusBytes);

    CInputLogger logger(in);
    std::uint32_t now = 0;
    CLoggingMemoryReadout readout(logger, kSector,
                                  ReadoutClock {[&now] { return now; }, [&now](int ms) { now += static_cast<std::uint32_t>(ms); }});
    readout.SetQuiet(true);
    // With no window behind it, a section shows nothing and is never stopped.
    CProgressNestedSection progress(0, 100, nullptr);
    try {
        readout.PauseLogging(progress);
    } catch (const CCommsException&) {
    }
    // Every attempt is at most 100 reads of 100 ms.
    KVR_FUZZ_REQUIRE(now <= std::uint32_t {CLoggingMemoryReadout::kPauseAttempts + 1} * 100 * 100);

    static const std::filesystem::path folder = kvrfuzz::PrivateFolder("kvr-fuzz-readout");
    const std::string path = (folder / "logimage.001").string();
    CLogImageWriter image;
    KVR_FUZZ_REQUIRE(image.Create(path));
    const bool fits = readout.StatusFits(logging.data(), status);
    std::uint32_t normalFrames = 0, fastestFrames = 0, records = 0;
    bool refused = false;
    try {
        readout.RetrieveNormal(logging.data(), status, image, normalFrames, records, nullptr, progress);
        readout.RetrieveFastestLap(logging.data(), status, image, fastestFrames, records, progress);
    } catch (const CCommsException&) {
    } catch (const Exception& e) {
        refused = e.Message() == QString::fromLatin1(CLoggingMemoryReadout::kInvalidStatusText);
        KVR_FUZZ_REQUIRE(refused);
    }
    image.Close();
    KVR_FUZZ_REQUIRE(refused == !fits);

    // What was written: whole records, each of a sector of its ring.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    KVR_FUZZ_REQUIRE(file != nullptr);
    std::vector<std::uint8_t> record(kSector + log_image::kRecordHeaderBytes);
    std::uint32_t found = 0;
    int lap = -1;
    for (int i = 0; i < 2; ++i)
        if (status.lapMarker[i] != 0 && status.lapMarker[i] != -1)
            lap = i;
    while (std::fread(record.data(), 1, record.size(), file) == record.size()) {
        std::uint32_t kind = 0, frames = 0, sector = 0;
        std::memcpy(&kind, record.data(), 4);
        std::memcpy(&frames, record.data() + 4, 4);
        std::memcpy(&sector, record.data() + 8, 4);
        KVR_FUZZ_REQUIRE(kind == 0 || (kind == 1 && lap >= 0));
        KVR_FUZZ_REQUIRE(Inside(kind == 0 ? status.normal : status.fastest[lap], sector));
        KVR_FUZZ_REQUIRE(frames <= (kind == 0 ? fps : fastestFps));
        ++found;
    }
    KVR_FUZZ_REQUIRE(std::feof(file));
    std::fclose(file);
    std::filesystem::remove(path);
    KVR_FUZZ_REQUIRE(found == records);
    KVR_FUZZ_REQUIRE(!fits || records <= status.normal.sectorCount + (lap >= 0 ? status.fastest[lap].sectorCount : 0));
    return 0;
}
