#include "telemetry/gauges/safe_control_list.h"

#include <QWidget>

TSafeWinControlList::TSafeWinControlList(QObject* owner) : QObject(owner) {}

void TSafeWinControlList::Add(QWidget* control)
{
    if (control == nullptr)
        return;
    connect(control, &QObject::destroyed, this, &TSafeWinControlList::Notification, Qt::UniqueConnection);
    m_entries.push_back({control, control});
}

void TSafeWinControlList::Remove(QWidget* control)
{
    if (control == nullptr)
        return;
    disconnect(control, &QObject::destroyed, this, &TSafeWinControlList::Notification);
    Notification(control);
}

std::vector<QWidget*> TSafeWinControlList::Controls() const
{
    std::vector<QWidget*> controls;
    controls.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        controls.push_back(entry.Control);
    return controls;
}

void TSafeWinControlList::Notification(QObject* component)
{
    // A control that says it is destroyed is no longer a widget: its entries
    // are found by its object part.
    m_entries.remove_if([component](const Entry& entry) { return entry.Object == component; });
}
