/*
 * Steps an integer shown in a line edit with two auto-repeating arrow buttons. Both arrows end in
 * Step, which starts from the number in the edit or, failing that, from the stored position, and
 * writes the clamped result to both before it signals.
 */
#include "shiftlights/up_down.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setObjectName(QStringLiteral("StepUp"));
    m_down->setObjectName(QStringLiteral("StepDown"));
    m_up->setAccessibleName(QStringLiteral("Up"));
    m_down->setAccessibleName(QStringLiteral("Down"));
    for (QToolButton* button : {m_up, m_down}) {
        button->setAutoRepeat(true);
        // Without a focus policy the arrows leave the focus in the edit, so clicking one causes no
        // focus-out there.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        button->setFixedWidth(16);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    setFixedWidth(16);
    connect(m_up, &QToolButton::clicked, this, &TUpDown::StepUp);
    connect(m_down, &QToolButton::clicked, this, &TUpDown::StepDown);
}

void TUpDown::SetRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum is raised to it, as std::clamp needs low <= high: (10, 5) gives
    // the range 10..10.
    m_maximum = std::max(minimum, maximum);
    m_position = std::clamp(m_position, m_minimum, m_maximum);
}

void TUpDown::SetPosition(int position)
{
    m_position = std::clamp(position, m_minimum, m_maximum);
}

void TUpDown::Step(int direction)
{
    int from = m_position;
    if (m_associate) {
        bool ok = false;
        const int typed = m_associate->text().trimmed().toInt(&ok);
        if (ok)
            from = std::clamp(typed, m_minimum, m_maximum);
    }
    // Computed in long long so that a start near the int limit cannot overflow before the clamp;
    // 95 + 10 in 0..100 ends at 100.
    const long long next = static_cast<long long>(from) + static_cast<long long>(direction) * m_increment;
    m_position = static_cast<int>(std::clamp<long long>(next, m_minimum, m_maximum));
    if (m_associate)
        m_associate->setText(QString::number(m_position));
    emit Clicked();
}
