#include "foundation/feedback_collector.h"

#include <utility>

CFeedback::CFeedback(std::string text) : m_text(std::move(text)), m_time(QDateTime::currentDateTime()) {}

void CFeedbackCollectorImpl::AddFeed(int kind, const std::string& text)
{
    if (kind == 2)
        return;
    if (kind == 1) {
        m_feeds.push_back(std::make_unique<CErrorFeed>(text));
        ++m_errors;
        return;
    }
    m_feeds.push_back(std::make_unique<CWarningFeed>(text));
    ++m_warnings;
}
