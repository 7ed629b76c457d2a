#pragma once

#include "comms/comms_messages.h"
#include "comms/comms_protocol.h"
#include "comms/connection_manager.h"
#include "foundation/prompt.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace kvrtest {

// Quiet mode of the error reporter in the test's hands, installed for its
// lifetime; error messages go through the prompt seam while not quiet.
class QuietReporter {
public:
    QuietReporter()
    {
        Current() = this;
        CommsErrorReporter reporter;
        reporter.IsQuietErrors = [] { return Current()->Quiet; };
        reporter.AddQuietMessage = [](const QString& text) { Current()->Collected.append(text); };
        reporter.ShowErrorMessage = [](const QString& text, const QString& caption, unsigned flags) {
            if (!Current()->Quiet)
                return ShowMessageBox(text, caption, flags);
            Current()->Collected.append(text);
            return IDOK;
        };
        SetCommsErrorReporter(reporter);
    }
    ~QuietReporter()
    {
        SetCommsErrorReporter({});
        Current() = nullptr;
    }
    QuietReporter(const QuietReporter&) = delete;
    QuietReporter& operator=(const QuietReporter&) = delete;

    bool Quiet = false;
    QStringList Collected;

private:
    static QuietReporter*& Current()
    {
        static QuietReporter* current = nullptr;
        return current;
    }
};

// A connection list of the test's own, installed as the current list.
struct InstalledConnections {
    InstalledConnections() : previous(SetDeviceConnectionMgr(&list)) {}
    ~InstalledConnections() { SetDeviceConnectionMgr(previous); }
    InstalledConnections(const InstalledConnections&) = delete;
    InstalledConnections& operator=(const InstalledConnections&) = delete;

    // Adds the record and makes it current.
    CDeviceConnectionInfo* Use(std::unique_ptr<CDeviceConnectionInfo> record)
    {
        CDeviceConnectionInfo* raw = record.get();
        list.Add(std::move(record));
        list.SetCurrentConnection(raw);
        return raw;
    }

    CDeviceConnectionMgr list;
    CDeviceConnectionMgr* previous;
};

// A transport whose every memory operation the test decides: it records the
// calls, and Fail (when set) may throw in the operation's place.
class RecordingTransport : public CTransportComms {
public:
    struct Call {
        char op; // w r v W R V e
        int length;
        int area;
        std::uint32_t offset;
    };

    int Write(const std::uint8_t*, int length, int area, std::uint32_t offset, ProgressCallback, void*) override
    {
        return Record('w', length, area, offset);
    }
    int Read(std::uint8_t* buffer, int length, int area, std::uint32_t offset, ProgressCallback, void*) override
    {
        std::fill(buffer, buffer + length, 0);
        return Record('r', length, area, offset);
    }
    int Verify(const std::uint8_t*, int length, int area, std::uint32_t offset, ProgressCallback, void*) override
    {
        return Record('v', length, area, offset);
    }
    int WriteSwapped(const std::uint8_t*, int length, int area, std::uint32_t offset, ProgressCallback,
                     void*) override
    {
        return Record('W', length, area, offset);
    }
    int ReadSwapped(std::uint8_t* buffer, int length, int area, std::uint32_t offset, ProgressCallback,
                    void*) override
    {
        std::fill(buffer, buffer + length, 0);
        return Record('R', length, area, offset);
    }
    int VerifySwapped(const std::uint8_t*, int length, int area, std::uint32_t offset, ProgressCallback,
                      void*) override
    {
        return Record('V', length, area, offset);
    }
    int EraseFlash(int area, std::uint32_t offset, int length) override { return Record('e', length, area, offset); }
    std::string GetDescription() override { return "Recording"; }

    std::vector<Call> Calls;
    std::function<void()> Fail;

private:
    int Record(char op, int length, int area, std::uint32_t offset)
    {
        Calls.push_back({op, length, area, offset});
        if (Fail)
            Fail();
        return length;
    }
};

} // namespace kvrtest
