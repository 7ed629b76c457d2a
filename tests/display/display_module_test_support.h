#pragma once

// The display module on the simulated logger's CAN bus 1, behind the
// USB-to-CAN interface, with the update's waits on a counted clock.
#include "display/display_module_loader.h"
#include "firmware/firmware_waits.h"
#include "foundation/progress.h"
#include "tests/comms/discovery_test_support.h"
#include "tests/simlogger/sim_peripherals.h"
#include "tests/support/test_support.h"
#include "tests/workflow/transfer_test_support.h"

#include <QFile>

#include <atomic>
#include <string>
#include <vector>

namespace dmtest {

using Bytes = std::vector<std::uint8_t>;

// Waits that move a clock of their own instead of sleeping.
class CountedWaits : public IFirmwareWaits {
public:
    CountedWaits() : m_previous(SetFirmwareWaits(this)) {}
    ~CountedWaits() override { SetFirmwareWaits(m_previous); }
    CountedWaits(const CountedWaits&) = delete;
    CountedWaits& operator=(const CountedWaits&) = delete;

    void ProcessMessages() override {}
    void Sleep(int milliseconds) override
    {
        Now += milliseconds;
        Sleeps.push_back(milliseconds);
        std::this_thread::yield();
    }
    std::int64_t Ticks() override { return Now.load(); }

    std::atomic<std::int64_t> Now{0};
    // Only the calling thread waits.
    std::vector<int> Sleeps;

private:
    IFirmwareWaits* m_previous;
};

// The stages an update reports: each stage's text and end, the steps taken
// in it, and whether every call came inside begin and end update.
class StageRecorder : public IProgress {
public:
    struct Stage {
        std::string text;
        int end;
        int steps;
        std::vector<int> taken;
    };

    void BeginUpdate() override { ++Depth; }
    void EndUpdate() override { --Depth; }
    void SetTitle(const std::string& title) override
    {
        Check();
        Title = title;
    }
    std::string GetTitle() override { return Title; }
    void SetOperation(const std::string& text) override
    {
        Check();
        Operation = text;
    }
    void SetDetail(const std::string&) override {}
    void EnableCancel(bool) override {}
    void SetCancelCaption(const std::string&) override {}
    bool IsCancelled() override { return false; }
    void SetCancelled(bool) override {}
    void Reset() override {}
    void Finish() override {}
    void SetPercent(int) override {}
    int GetPosition() override { return 0; }
    void BeginStage(int end, int steps) override
    {
        Check();
        Stages.push_back({Operation, end, steps, {}});
    }
    void StageStep(int step) override
    {
        Check();
        if (!Stages.empty())
            Stages.back().taken.push_back(step);
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Stage& stage : Stages)
            texts.push_back(stage.text);
        return texts;
    }
    std::vector<int> Ends() const
    {
        std::vector<int> ends;
        for (const Stage& stage : Stages)
            ends.push_back(stage.end);
        return ends;
    }

    std::string Title;
    std::string Operation;
    std::vector<Stage> Stages;
    int Depth = 0;
    bool OutsideUpdate = false;

private:
    void Check()
    {
        if (Depth <= 0)
            OutsideUpdate = true;
    }
};

inline Bytes ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return Bytes(data.begin(), data.end());
}

inline std::string WriteBytes(const QString& path, const Bytes& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path.toStdString();
}

// The package of the test data: pkg/unpkg.sh and pkg/unkernel.sh.
inline Bytes FixturePackage()
{
    return ReadBytes(kvrtest::SourcePath(QStringLiteral("tests/display/data/dm_package.tar.gz")));
}

// A display module of type 37 with serial number 380 on bus 1, and the
// current connection to reach it.
struct ConnectedModule {
    static constexpr std::uint8_t kType = 37;
    static constexpr std::uint16_t kSerial = 380;

    ConnectedModule() : clock(&connected.logger)
    {
        simlogger::SimCanDevice device = kvrtest::Announcer(1, kType, kSerial, 0x2A0, 0x220);
        device.areas[0] = {0x00, 0x01};
        module = simlogger::AddDisplayModuleUpdate(device, 0x00D2, [this] { return waits.Now.load(); });
        index = connected.logger.AddCanDevice(device);
    }
    static simlogger::SimLoggerOptions Options()
    {
        auto options = transfertest::ConnectedLogger::Options();
        options.messageMaskFreesBits = true;
        return options;
    }
    simlogger::SimCanDevice& Device() { return connected.logger.CanDevice(index); }
    std::vector<std::string> Scripts() const
    {
        std::vector<std::string> scripts;
        for (const Bytes& script : module->scripts)
            scripts.emplace_back(script.begin(), script.end());
        return scripts;
    }

    kvrtest::QuietReporter reporter;
    CountedWaits waits;
    transfertest::ConnectedLogger connected{Options()};
    kvrtest::CountedDiscoveryClock clock;
    std::shared_ptr<simlogger::SimDisplayModuleUpdate> module;
    int index = 0;
};

} // namespace dmtest
