#pragma once

// A device in a test's hands for the firmware loaders: memory by area, a
// loader entered by stay request plus reset, and a log of what reached it.
#include "comms/device_comms.h"
#include "comms/memory_areas.h"
#include "firmware/firmware_waits.h"
#include "foundation/progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace firmwaretest {

class LoaderDevice : public CDeviceComms {
public:
    LoaderDevice() : CDeviceComms("RQV3 1234", {}) { SetPause([](int) {}); }

    int Write(const std::uint8_t* buffer, int length, int area, std::uint32_t offset, ProgressCallback callback,
              void* context) override
    {
        Log("write", area, offset, length);
        if (area == 0 && !InLoader && offset < kBitmapStart)
            ADD_FAILURE() << "program memory written outside the loader";
        Writes.push_back({area, offset, std::vector<std::uint8_t>(buffer, buffer + length), BlockSize});
        Store(buffer, length, area, offset, false);
        if (callback)
            callback(context, length);
        return WriteAnswer ? WriteAnswer : length;
    }
    int Read(std::uint8_t* buffer, int length, int area, std::uint32_t offset, ProgressCallback, void*) override
    {
        Load(buffer, length, area, offset, false);
        return length;
    }
    int Verify(const std::uint8_t* buffer, int length, int area, std::uint32_t offset, ProgressCallback callback,
               void* context) override
    {
        Log("verify", area, offset, length);
        std::vector<std::uint8_t> held(static_cast<std::size_t>(length));
        Load(held.data(), length, area, offset, false);
        if (VerifyMismatch || std::memcmp(held.data(), buffer, held.size()) != 0)
            throw CCommsVerifyException();
        if (callback)
            callback(context, length);
        return length;
    }
    int WriteSwapped(const std::uint8_t* buffer, int length, int area, std::uint32_t offset, ProgressCallback,
                     void*) override
    {
        Store(buffer, length, area, offset, true);
        std::uint16_t word = 0;
        if (length >= 2)
            std::memcpy(&word, buffer, 2);
        if (area == MemoryArea::Control && offset == ControlWord::Command && word == ControlCommand::Reset) {
            Events.push_back("reset");
            InLoader = StayRequested && !NeverEntersLoader;
        }
        return length;
    }
    int ReadSwapped(std::uint8_t* buffer, int length, int area, std::uint32_t offset, ProgressCallback,
                    void*) override
    {
        ReadLog.push_back({area, offset});
        Load(buffer, length, area, offset, true);
        return length;
    }
    int VerifySwapped(const std::uint8_t*, int length, int, std::uint32_t, ProgressCallback, void*) override
    {
        return length;
    }
    int EraseFlash(int area, std::uint32_t offset, int length) override
    {
        Log("erase", area, offset, length);
        Erases.push_back({area, offset, static_cast<std::uint32_t>(length)});
        if (EraseAnswer != 0)
            return EraseAnswer;
        auto& bytes = Area(area, offset + static_cast<std::uint32_t>(length));
        std::fill(bytes.begin() + offset, bytes.begin() + offset + length, 0xFF);
        return 1;
    }
    std::string GetDescription() override { return "Loader device"; }
    int GetOverlapLimit() override { return 0; }
    void CheckHalted() override {}

    std::string GetCopyrightText() override
    {
        ++CopyrightReads;
        if (FailCopyrightReads > 0) {
            --FailCopyrightReads;
            throw CCommsException(2, 12, "Timeout");
        }
        return InLoader ? "RQV3 LOADER V5.08" : Running;
    }
    std::uint32_t GetDeviceId() override { return DeviceId; }
    std::uint32_t GetSerialNumber() override { return Serial; }
    unsigned GetReconnectSeconds() override { return ReconnectSeconds; }
    bool Halt() override
    {
        Events.push_back("halt");
        StayRequested = true;
        return true;
    }
    void ClearHalt() override
    {
        Events.push_back("clear");
        StayRequested = false;
    }
    void SetWriteBlockSize(int size) override
    {
        Events.push_back("block " + std::to_string(size));
        BlockSize = size;
    }
    void UseMaxWriteBlockSize() override
    {
        Events.push_back("block max");
        BlockSize = 0;
    }

    // A 16-bit word as the device keeps it, high byte first.
    void SetWord(int area, std::uint32_t offset, std::uint16_t value)
    {
        auto& bytes = Area(area, offset + 2);
        bytes[offset] = static_cast<std::uint8_t>(value >> 8);
        bytes[offset + 1] = static_cast<std::uint8_t>(value);
    }
    void SetLoaderVersion(std::uint16_t version) { SetWord(MemoryArea::LoaderVersion, 0, version); }
    std::vector<std::uint8_t> Bytes(int area, std::uint32_t offset, std::size_t count)
    {
        auto& bytes = Area(area, offset + static_cast<std::uint32_t>(count));
        return std::vector<std::uint8_t>(bytes.begin() + offset, bytes.begin() + offset + count);
    }
    // The memory log lines: "erase", "write" and "verify" with area, offset and length in hex.
    std::vector<std::string> MemoryLog() const
    {
        std::vector<std::string> lines;
        for (const std::string& e : Events) {
            if (e.rfind("erase", 0) == 0 || e.rfind("write", 0) == 0 || e.rfind("verify", 0) == 0)
                lines.push_back(e);
        }
        return lines;
    }
    bool Touched() const { return !Events.empty() || !ReadLog.empty() || CopyrightReads > 0; }

    struct WriteRecord {
        int area;
        std::uint32_t offset;
        std::vector<std::uint8_t> bytes;
        int blockSize;
    };
    struct EraseRecord {
        int area;
        std::uint32_t offset;
        std::uint32_t length;
    };

    static constexpr std::uint32_t kBitmapStart = 0x600000;
    std::string Running = "RQV3 V5.21 build 4";
    std::uint32_t DeviceId = 0x12000001;
    std::uint32_t Serial = 8000;
    unsigned ReconnectSeconds = 20;
    bool StayRequested = false;
    bool InLoader = false;
    bool NeverEntersLoader = false;
    bool VerifyMismatch = false;
    int EraseAnswer = 0;  // 0: done; otherwise the answer
    int WriteAnswer = 0;  // 0: the length
    int FailCopyrightReads = 0;
    int CopyrightReads = 0;
    int BlockSize = 0;
    std::vector<std::string> Events;
    std::vector<WriteRecord> Writes;
    std::vector<EraseRecord> Erases;
    std::vector<std::pair<int, std::uint32_t>> ReadLog;

private:
    std::vector<std::uint8_t>& Area(int area, std::uint32_t end)
    {
        auto& bytes = m_areas[area];
        if (bytes.size() < end)
            bytes.resize(end, area == 0 ? 0xFF : 0);
        return bytes;
    }
    void Store(const std::uint8_t* buffer, int length, int area, std::uint32_t offset, bool swap)
    {
        auto& bytes = Area(area, offset + static_cast<std::uint32_t>(length));
        for (int i = 0; i < length; ++i)
            bytes[offset + static_cast<std::uint32_t>(swap ? (i ^ 1) : i)] = buffer[i];
    }
    void Load(std::uint8_t* buffer, int length, int area, std::uint32_t offset, bool swap)
    {
        auto& bytes = Area(area, offset + static_cast<std::uint32_t>(length));
        for (int i = 0; i < length; ++i)
            buffer[i] = bytes[offset + static_cast<std::uint32_t>(swap ? (i ^ 1) : i)];
    }
    void Log(const char* what, int area, std::uint32_t offset, int length)
    {
        char line[96];
        std::snprintf(line, sizeof line, "%s %d 0x%X 0x%X", what, area, offset, static_cast<unsigned>(length));
        Events.push_back(line);
    }

    std::map<int, std::vector<std::uint8_t>> m_areas;
};

// Waits that only count: nothing sleeps.
class CountingWaits : public IFirmwareWaits {
public:
    CountingWaits() : m_previous(SetFirmwareWaits(this)) {}
    ~CountingWaits() override { SetFirmwareWaits(m_previous); }
    void ProcessMessages() override { ++Processed; }
    void Sleep(int milliseconds) override { Slept.push_back(milliseconds); }

    int Processed = 0;
    std::vector<int> Slept;

private:
    IFirmwareWaits* m_previous;
};

// Records the operations and positions a program run reports.
class ProgressRecorder : public IProgress {
public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void SetTitle(const std::string& title) override { Title = title; }
    std::string GetTitle() override { return Title; }
    void SetOperation(const std::string& text) override { Operations.push_back(text); }
    void SetDetail(const std::string&) override {}
    void EnableCancel(bool) override {}
    void SetCancelCaption(const std::string&) override {}
    bool IsCancelled() override { return false; }
    void SetCancelled(bool) override {}
    void Reset() override { Position = 0; }
    void Finish() override { Position = 100; }
    void SetPercent(int value) override
    {
        Position = value;
        Percents.push_back(value);
    }
    int GetPosition() override { return Position; }
    void BeginStage(int, int) override {}
    void StageStep(int) override {}

    std::string Title;
    std::vector<std::string> Operations;
    std::vector<int> Percents;
    int Position = 0;
};

} // namespace firmwaretest
