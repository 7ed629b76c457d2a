#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

// Shows a window in front of its owner and keeps the owner disabled while
// long work runs in the GUI thread, without a modal event loop. Scoped: the
// owner works again and the window goes when the scope ends.
class CNonBlockingModalDlgMgr {
public:
    // Without an owner, the active window is the owner (there may be none).
    explicit CNonBlockingModalDlgMgr(std::unique_ptr<QWidget> dialog, QWidget* owner = nullptr);
    ~CNonBlockingModalDlgMgr();
    CNonBlockingModalDlgMgr(const CNonBlockingModalDlgMgr&) = delete;
    CNonBlockingModalDlgMgr& operator=(const CNonBlockingModalDlgMgr&) = delete;

    QWidget* GetDialog() const { return m_dialog; }
    QWidget* GetOwner() const { return m_owner; }

private:
    // Owned; guarded because a Qt parent may delete it first.
    QPointer<QWidget> m_dialog;
    // Not owned.
    QPointer<QWidget> m_owner;
};
