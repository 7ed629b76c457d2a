#pragma once

#include "service/engine/qcb_manager.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qrntest::qcb {

// A report sink that writes each report as a line: "gateway 1 QCB port=5000 kbaud=1000",
// "add 0E:1234 #1 v1 0x340 0x210", "update 0E:1234 #1 v1 0x350 0x210",
// "remove gateway 1", "remove 0E:1234 #1".
class CRecordingSink : public QCB::Manager::IDiscovery {
public:
    CRecordingSink() = default;
    ~CRecordingSink() override
    {
        for (CLabel* label : m_open)
            delete label;
    }
    QCB::Manager::Record* AddGatewayRecord(std::uint8_t bitrate, std::uint16_t port, std::int32_t interfaceNumber,
                                           const std::string& description) override;
    QCB::Manager::Record* AddDeviceRecord(std::uint8_t bitrate, std::uint16_t port, std::uint8_t deviceType,
                                          std::uint16_t serial, std::uint8_t commsVersion,
                                          std::uint16_t requestBase, std::uint16_t responseBase,
                                          std::int32_t interfaceNumber) override;
    void UpdateRecord(QCB::Manager::Record* record, std::uint8_t commsVersion, std::uint16_t requestBase,
                      std::uint16_t responseBase) override;
    void RemoveRecord(QCB::Manager::Record* record) override;

    std::vector<std::string> Lines();
    // Lines past the first `from`.
    std::vector<std::string> LinesFrom(std::size_t from);
    std::size_t Count();
    // True once a line equal to the text is there (past `from`), within the bound.
    bool WaitFor(const std::string& line, std::size_t from = 0,
                 std::chrono::milliseconds bound = std::chrono::seconds(10));
    bool WaitUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                   std::chrono::milliseconds bound = std::chrono::seconds(10));
    // Records handed out and not yet removed.
    int Open();
    // Records removed twice, or never handed out.
    int BadRemovals();

private:
    struct CLabel : QCB::Manager::Record {
        explicit CLabel(std::string text) : text(std::move(text)) {}
        std::string text;
    };
    void Add(const std::string& line);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    std::vector<CLabel*> m_open;
    int m_badRemovals = 0;
};

} // namespace qrntest::qcb
