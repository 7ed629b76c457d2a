/*
 * Turns the manager's reports into text lines that a test can read or wait for. Each added record
 * is a heap-allocated label whose address serves as the manager's handle; it stays in m_open until
 * RemoveRecord or the destructor deletes it. All reports pass through Add, which appends under
 * m_lock and wakes the waiters.
 */
#include "tests/service/qcb/support/recording_sink.h"

#include <algorithm>
#include <cstdio>

namespace qrntest::qcb {

namespace {

std::string Hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

} // namespace

QCB::Manager::Record* CRecordingSink::AddGatewayRecord(std::uint8_t bitrate, std::uint16_t port,
                                                       std::int32_t interfaceNumber, const std::string& description)
{
    auto* label = new CLabel("gateway " + std::to_string(interfaceNumber));
    {
        // The block ends before Add, which takes the same lock. Listing the record first means
        // that whoever sees its line finds it counted by Open.
        std::lock_guard hold(m_lock);
        m_open.push_back(label);
    }
    Add(label->text + " " + description + " port=" + std::to_string(port)
        + " kbaud=" + std::to_string(QCB::Manager::CanBitrateToKbaud(bitrate)));
    return label;
}

QCB::Manager::Record* CRecordingSink::AddDeviceRecord(std::uint8_t, std::uint16_t, std::uint8_t deviceType,
                                                      std::uint16_t serial, std::uint8_t commsVersion,
                                                      std::uint16_t requestBase, std::uint16_t responseBase,
                                                      std::int32_t interfaceNumber)
{
    char name[32];
    // Type 14, serial 1234 and interface 1 give "0E:1234 #1".
    std::snprintf(name, sizeof name, "%02X:%u #%d", deviceType, serial, interfaceNumber);
    auto* label = new CLabel(name);
    {
        std::lock_guard hold(m_lock);
        m_open.push_back(label);
    }
    Add("add " + label->text + " v" + std::to_string(commsVersion) + " " + Hex(requestBase) + " " + Hex(responseBase));
    return label;
}

void CRecordingSink::UpdateRecord(QCB::Manager::Record* record, std::uint8_t commsVersion, std::uint16_t requestBase,
                                  std::uint16_t responseBase)
{
    if (!record)
        return;
    Add("update " + static_cast<CLabel*>(record)->text + " v" + std::to_string(commsVersion) + " "
        + Hex(requestBase) + " " + Hex(responseBase));
}

void CRecordingSink::RemoveRecord(QCB::Manager::Record* record)
{
    if (!record)
        return;
    auto* label = static_cast<CLabel*>(record);
    {
        std::lock_guard hold(m_lock);
        // Compares addresses only and does so before the label is read, so removing an already
        // deleted record is counted rather than dereferenced.
        const auto found = std::find(m_open.begin(), m_open.end(), label);
        if (found == m_open.end()) {
            ++m_badRemovals;
            return;
        }
        // Once off the list, the label belongs to this call alone, which still needs its text for
        // the line before deleting it.
        m_open.erase(found);
    }
    Add("remove " + label->text);
    delete label;
}

void CRecordingSink::Add(const std::string& line)
{
    {
        std::lock_guard hold(m_lock);
        m_lines.push_back(line);
    }
    m_changed.notify_all();
}

std::vector<std::string> CRecordingSink::Lines()
{
    std::lock_guard hold(m_lock);
    return m_lines;
}

std::vector<std::string> CRecordingSink::LinesFrom(std::size_t from)
{
    std::lock_guard hold(m_lock);
    // A start at or past the end yields an empty list and keeps the iterator below within range.
    if (from >= m_lines.size())
        return {};
    return {m_lines.begin() + std::ptrdiff_t(from), m_lines.end()};
}

std::size_t CRecordingSink::Count()
{
    std::lock_guard hold(m_lock);
    return m_lines.size();
}

bool CRecordingSink::WaitFor(const std::string& line, std::size_t from, std::chrono::milliseconds bound)
{
    std::unique_lock hold(m_lock);
    return m_changed.wait_for(hold, bound, [&] {
        // With from at 3 and two lines recorded, the check is simply not met yet and the wait goes
        // on.
        return from < m_lines.size() && std::find(m_lines.begin() + std::ptrdiff_t(from), m_lines.end(), line)
                                            != m_lines.end();
    });
}

bool CRecordingSink::WaitUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                               std::chrono::milliseconds bound)
{
    std::unique_lock hold(m_lock);
    // The predicate runs with m_lock held, so it must use the lines passed to it and not call
    // Lines or Count.
    return m_changed.wait_for(hold, bound, [&] { return done(m_lines); });
}

int CRecordingSink::Open()
{
    std::lock_guard hold(m_lock);
    return int(m_open.size());
}

int CRecordingSink::BadRemovals()
{
    std::lock_guard hold(m_lock);
    return m_badRemovals;
}

} // namespace qrntest::qcb
