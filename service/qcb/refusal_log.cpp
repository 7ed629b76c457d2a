#include "service/qcb/refusal_log.h"

#include "service/common/text_conversion.h"

namespace QCB::UDP {

void CRefusalLog::Refused(const qrn::CQrnDiscoveryDeviceAddress& source, const char* reason,
                          std::chrono::steady_clock::time_point now)
{
    // A source is its address on its interface: a flood from many ports of
    // one host is one source.
    Key key{std::string(reinterpret_cast<const char*>(source.m_addr), sizeof source.m_addr),
            source.m_family == 23 ? source.m_interface : -1};
    if (m_named.count(key))
        return;
    while (!m_lines.empty() && now - m_lines.front() >= std::chrono::minutes(1))
        m_lines.pop_front();
    if (m_lines.size() >= kLinesPerMinute)
        return;
    m_lines.push_back(now);
    m_named.insert(key);
    m_namedOrder.push_back(key);
    if (m_namedOrder.size() > kSourcesRemembered) {
        m_named.erase(m_namedOrder.front());
        m_namedOrder.pop_front();
    }
    std::wstring text;
    qrn::DeviceAddressToString(source, text);
    if (m_writer)
        m_writer("QCB gateway: datagrams from " + qrn::ToUtf8(text) + " are not served (" + reason + ")");
}

} // namespace QCB::UDP
