#pragma once

#include <QObject>

#include <list>
#include <vector>

class QWidget;

// A list of controls it does not own, in the order they were added; a
// control that is destroyed drops out by itself, so walking the list never
// meets a destroyed control. A control added twice stands in it twice.
class TSafeWinControlList : public QObject {
    Q_OBJECT
public:
    explicit TSafeWinControlList(QObject* owner = nullptr);

    void Add(QWidget* control);
    // Takes out every entry of the control; null does nothing.
    void Remove(QWidget* control);
    int Count() const { return static_cast<int>(m_entries.size()); }
    std::vector<QWidget*> Controls() const;

    // A component is going: its entries, if any, leave the list.
    void Notification(QObject* component);

private:
    struct Entry {
        // The control's object part, by which a destroyed control is known.
        QObject* Object;
        QWidget* Control;
    };
    std::list<Entry> m_entries;
};
