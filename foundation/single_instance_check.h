#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class InstanceLock;

// Keeps a second copy of the program (or of one window) from running beside
// the first: it claims a name for the user's session and reports whether
// somebody already held it. The name is freed when the holder closes it or
// ends, even by a kill.
class SingleInstanceCheck {
public:
    // Named "OneInstance-" followed by the application's title.
    SingleInstanceCheck();
    virtual ~SingleInstanceCheck();

    SingleInstanceCheck(const SingleInstanceCheck&) = delete;
    SingleInstanceCheck& operator=(const SingleInstanceCheck&) = delete;

    void SetName(const QString& name);
    const QString& Name() const { return m_name; }

    // True when this is the first holder of the name (also when the name
    // cannot be claimed at all). On a refusal it tells the user and brings the
    // other copy forward when asked to. The first holder starts answering
    // later copies' requests to bring its window forward.
    bool Check(bool tellUser, bool bringOtherToFront);

    void Close();

private:
    QString m_name;
    std::unique_ptr<InstanceLock> m_lock;
};

// title + " is already running." and the advice to close the other copy, with
// the application's title as caption and the information icon.
void ShowAlreadyRunningMessage(const QString& title);

// Asks the other running copy of this program to restore its main window and
// bring it to the front; true when it did. False, changing nothing, when no
// other copy answers.
bool BringOtherInstanceToFront();

// What this copy does with a later copy's command line (its arguments after
// the program's name, as 8-bit texts). It runs from the event loop after the
// window came forward and the later copy has its answer; none by default.
using InstanceHandoverHandler = std::function<void(const std::vector<std::string>& arguments)>;
void SetInstanceHandoverHandler(InstanceHandoverHandler handler);

// Hands the arguments to the other running copy of this program; true once
// it took them. False when no other copy answers.
bool HandOverToOtherInstance(const std::vector<std::string>& arguments);
