#include "foundation/progress.h"

#include <cstdint>
#include <limits>

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    std::int64_t quotient = product / denominator;
    const std::int64_t remainder = product % denominator;
    const std::int64_t absRemainder = remainder < 0 ? -remainder : remainder;
    const std::int64_t absDenominator = denominator < 0 ? -static_cast<std::int64_t>(denominator) : denominator;
    if (2 * absRemainder >= absDenominator)
        quotient += ((product < 0) != (denominator < 0)) ? -1 : 1;
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(quotient);
}

// ---------------------------------------------------------------------------

CProgressNestedSection::CProgressNestedSection(int from, int to, IProgress* parent)
    : m_parent(parent)
    , m_from(from)
    , m_to(to)
{
}

int CProgressNestedSection::Map(int percent) const
{
    const std::int64_t units = static_cast<std::int64_t>(m_to) - m_from + 1;
    return static_cast<int>(m_from + (static_cast<std::int64_t>(percent) * units) / 100);
}

int CProgressNestedSection::Unmap(int position) const
{
    const std::int64_t units = static_cast<std::int64_t>(m_to) - m_from + 1;
    // An empty section has no position of its own.
    if (units == 0)
        return 0;
    return static_cast<int>(((static_cast<std::int64_t>(position) - m_from) * 100) / units);
}

void CProgressNestedSection::BeginUpdate()
{
    if (m_parent)
        m_parent->BeginUpdate();
}

void CProgressNestedSection::EndUpdate()
{
    if (m_parent)
        m_parent->EndUpdate();
}

void CProgressNestedSection::SetTitle(const std::string& title)
{
    if (m_parent)
        m_parent->SetTitle(title);
}

std::string CProgressNestedSection::GetTitle()
{
    return m_parent ? m_parent->GetTitle() : std::string();
}

void CProgressNestedSection::SetOperation(const std::string& text)
{
    if (m_parent)
        m_parent->SetOperation(text);
}

void CProgressNestedSection::SetDetail(const std::string& text)
{
    if (m_parent)
        m_parent->SetDetail(text);
}

void CProgressNestedSection::EnableCancel(bool enable)
{
    if (m_parent)
        m_parent->EnableCancel(enable);
}

void CProgressNestedSection::SetCancelCaption(const std::string& caption)
{
    if (m_parent)
        m_parent->SetCancelCaption(caption);
}

bool CProgressNestedSection::IsCancelled()
{
    return m_parent ? m_parent->IsCancelled() : false;
}

void CProgressNestedSection::SetCancelled(bool cancelled)
{
    if (m_parent)
        m_parent->SetCancelled(cancelled);
}

void CProgressNestedSection::Reset()
{
    if (m_parent)
        m_parent->SetPercent(m_from);
}

void CProgressNestedSection::Finish()
{
    if (m_parent)
        m_parent->SetPercent(m_to);
}

void CProgressNestedSection::SetPercent(int value)
{
    if (m_parent)
        m_parent->SetPercent(Map(value));
}

int CProgressNestedSection::GetPosition()
{
    return m_parent ? Unmap(m_parent->GetPosition()) : 0;
}

void CProgressNestedSection::BeginStage(int end, int steps)
{
    if (m_parent)
        m_parent->BeginStage(Map(end), steps);
}

void CProgressNestedSection::StageStep(int step)
{
    if (m_parent)
        m_parent->StageStep(step);
}

// ---------------------------------------------------------------------------

bool CProgressCallback::OnProgress(int step)
{
    if (m_progress)
        m_progress->StageStep(step);
    return true;
}

bool StageStepCallback(void* context, int done)
{
    if (context)
        static_cast<IProgress*>(context)->StageStep(done);
    return true;
}
