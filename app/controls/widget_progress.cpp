/*
 * Shows the progress of an operation running in the GUI thread and lets the window react
 * meanwhile. Position changes end in SetPosition, which updates bar and percentage and then
 * refreshes; text changes refresh directly. A refresh repaints the owner and runs pending events,
 * so any call that changes something visible may re-enter the program. Cancelling is only a flag,
 * which the operation has to poll through IsCancelled.
 */
#include "app/controls/widget_progress.h"

#include "platform/ansi_text.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <cstdint>
#include <cstdio>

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

// Sets a flag, not a count: calls do not nest, and the first EndUpdate resumes painting.
void CProgressImpl::BeginUpdate()
{
    m_suspended = true;
}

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

// Does nothing until SetCancelButton has supplied the button.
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

// A stage runs from the current position to end, so the previous stage must have reached its own
// end first. At position 20, BeginStage(50, 3) makes StageStep(1) set 20 + 1 * 30 / 3 = 30.
void CProgressImpl::BeginStage(int end, int steps)
{
    m_stageStart = m_position;
    m_stageEnd = end;
    m_stageSteps = steps;
}

// The step is counted from the stage's start, not added to the last one.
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
    // Stored before Refresh, whose event processing may call back in and read the position.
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
    // Inside BeginUpdate the widgets already hold the new values; EndUpdate paints them together.
    if (!m_suspended)
        EndUpdate();
}

