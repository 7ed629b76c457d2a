/*
 * Shows the progress of a long operation in a window's bar and labels, and lets a part of the
 * operation report into a slice of the whole. CProgressImpl holds the position and the current
 * stage; a changed position or label ends in Refresh, which paints and handles events unless
 * BeginUpdate has suspended it. CProgressNestedSection keeps no position of its own: it rescales
 * percentages into its range and passes them to its parent. BeginStage must come before the steps
 * it scales.
 */
#include "app/progress.h"

#include "platform/ansi_text.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <cstdint>
#include <cstdio>
#include <limits>

// Computes number * numerator / denominator in 64 bits and rounds halves away from zero: 5 * 1 / 2
// gives quotient 2 and remainder 1, and 2 * 1 >= 2 makes it 3. A zero denominator or a result
// outside int gives -1, which can also be a real result.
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

CProgressImpl::CProgressImpl(QWidget* owner, QProgressBar* progressBar, QLabel* operationLabel,
                             QLabel* percentLabel, QLabel* detailLabel)
    : m_owner(owner)
    , m_progressBar(progressBar)
    , m_operationLabel(operationLabel)
    , m_percentLabel(percentLabel)
    , m_detailLabel(detailLabel)
{
    if (m_progressBar)
        m_progressBar->setMaximum(m_maximum);
}

CProgressImpl::~CProgressImpl() = default;

void CProgressImpl::BeginUpdate()
{
    // A flag, not a counter: one EndUpdate resumes painting however many BeginUpdate calls came
    // before.
    m_suspended = true;
}

// Refresh calls this too, so outside a suspended update even a plain setter can run other slots
// before it returns.
void CProgressImpl::EndUpdate()
{
    m_suspended = false;
    if (m_owner)
        m_owner->repaint();
    // The operation runs in the GUI thread: this is where the window paints
    // and a click on Cancel is handled.
    QCoreApplication::processEvents();
}

void CProgressImpl::SetTitle(const std::string&) {}

std::string CProgressImpl::GetTitle()
{
    return {};
}

void CProgressImpl::SetOperation(const std::string& text)
{
    if (!m_operationLabel)
        return;
    m_operationLabel->setText(AnsiToUnicode(text));
    Refresh();
}

void CProgressImpl::SetDetail(const std::string& text)
{
    if (!m_detailLabel)
        return;
    m_detailLabel->setText(AnsiToUnicode(text));
    Refresh();
}

void CProgressImpl::EnableCancel(bool enable)
{
    if (m_cancelButton)
        m_cancelButton->setEnabled(enable);
}

void CProgressImpl::SetCancelCaption(const std::string& caption)
{
    if (m_cancelButton)
        m_cancelButton->setText(AnsiToUnicode(caption));
}

bool CProgressImpl::IsCancelled()
{
    return m_cancelled;
}

void CProgressImpl::SetCancelled(bool cancelled)
{
    m_cancelled = cancelled;
}

// Drops the current stage for a single-step one over the whole range; the cancel flag keeps its
// value.
void CProgressImpl::Reset()
{
    m_stageStart = 0;
    m_stageEnd = m_maximum;
    m_stageSteps = 1;
    SetPosition(0);
}

void CProgressImpl::Finish()
{
    m_stageStart = 0;
    m_stageEnd = m_maximum;
    m_stageSteps = 1;
    SetPosition(m_maximum);
}

// Replaces the current stage as well, so a BeginStage has to follow this call, not precede it.
void CProgressImpl::SetPercent(int value)
{
    m_stageStart = 0;
    m_stageEnd = 100;
    m_stageSteps = 1;
    SetPosition(value);
}

int CProgressImpl::GetPosition()
{
    return m_position;
}

// The stage runs from wherever the position stands now up to end. From position 20, BeginStage(60,
// 4) makes StageStep(1) show 20 + 1 * 40 / 4 = 30 and StageStep(4) show 60.
void CProgressImpl::BeginStage(int end, int steps)
{
    m_stageStart = m_position;
    m_stageEnd = end;
    m_stageSteps = steps;
}

// step counts from the start of the stage and is not an increment on the last call.
void CProgressImpl::StageStep(int step)
{
    SetPosition(m_stageStart + MulDiv(step, m_stageEnd - m_stageStart, m_stageSteps));
}

void CProgressImpl::SetPosition(int value)
{
    // A transfer steps once per block: nothing to paint while the whole
    // number stands still.
    if (value == m_position)
        return;
    m_position = value;
    if (m_progressBar)
        m_progressBar->setValue(value);
    if (m_percentLabel) {
        const float fraction = static_cast<float>(static_cast<double>(value) / m_maximum);
        char text[64];
        std::snprintf(text, sizeof text, "%.1f%%", static_cast<double>(fraction * 100.0f));
        m_percentLabel->setText(QString::fromLatin1(text));
    }
    Refresh();
}

void CProgressImpl::Refresh()
{
    if (!m_suspended)
        EndUpdate();
}

// ---------------------------------------------------------------------------

CProgressNestedSection::CProgressNestedSection(int from, int to, IProgress* parent)
    : m_parent(parent)
    , m_from(from)
    , m_to(to)
{
}

// Scales a percentage into the section, counting both ends and cutting off fractions. A section
// from 0 to 49 has 50 units: 50 maps to 25, and 100 to 50, where a following section would start.
int CProgressNestedSection::Map(int percent) const
{
    const std::int64_t units = static_cast<std::int64_t>(m_to) - m_from + 1;
    return static_cast<int>(m_from + (static_cast<std::int64_t>(percent) * units) / 100);
}

// Reverses Map except for what it cut off: in a section from 0 to 9, Map(55) is 5 and Unmap(5) is
// 50.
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

// Moves the parent to this section's start; the parent's own Reset would take the whole display
// back to its beginning.
void CProgressNestedSection::Reset()
{
    if (m_parent)
        m_parent->SetPercent(m_from);
}

// Lands on m_to itself, whereas SetPercent(100) maps to m_to + 1.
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

// Only the end is mapped, as the parent starts the stage from its own position.
void CProgressNestedSection::BeginStage(int end, int steps)
{
    if (m_parent)
        m_parent->BeginStage(Map(end), steps);
}

// Passed on unscaled: BeginStage has already given the parent the mapped end and the step count.
void CProgressNestedSection::StageStep(int step)
{
    if (m_parent)
        m_parent->StageStep(step);
}

// ---------------------------------------------------------------------------

bool CProgressCallback::OnProgress(int step)
{
    // Without a progress object the step is dropped and the result stays the same.
    if (m_progress)
        m_progress->StageStep(step);
    return true;
}
