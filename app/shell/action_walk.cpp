/*
 * Drives the main window unattended: ActionWalk lists the menu items and tool buttons, triggers
 * them one at a time, and answers the modal windows they open by standing in as the dialog seam.
 * Control is a chain of steps run from the event loop. A Begin step fills m_items, NextInPass
 * picks the next enabled item, and Run triggers it and posts AfterAction, which goes on with
 * m_then; an exhausted list posts m_afterPass. A step posts at most one other, so no two items
 * overlap.
 */
#include "app/shell/action_walk.h"

#include "app/dialogs/application.h"
#include "app/dialogs/dialog_seam.h"
#include "app/shell/form_main.h"
#include "app/dialogs/startup_trace.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The items KVR_WALK_ACTIONS names, comma-separated; empty for "1" (all)
// and for "0" (none).
QStringList WalkedNames()
{
    const QString value = QString::fromLocal8Bit(qgetenv("KVR_WALK_ACTIONS"));
    if (value == QStringLiteral("1") || value == QStringLiteral("0"))
        return {};
    // An unset variable reads as empty text and also gives no names. Empty parts are dropped, so
    // "A,,B" gives A and B, but blanks around a name stay part of it.
    return value.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// A named walk that leaves the program running after its items, for
// measurements of the program at work (KVR_WALK_STAY).
bool StaysAfterNamedItems()
{
    const char* value = std::getenv("KVR_WALK_STAY");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// How long a modal window may take to come up.
constexpr int kWindowUpMilliseconds = 10000;

QString WindowName(const QWidget& window)
{
    return window.objectName().isEmpty() ? QString::fromLatin1(window.metaObject()->className()) : window.objectName();
}

// Shows each modal window, waits until it is up and closes it: with its
// default button when the walk asked for that window's OK, else with Cancel.
class WalkDialogs : public IDialogSeam {
public:
    // Holds one name at a time; it stays armed until a window of that name has come up.
    void AcceptNext(const QString& name) { m_accept = name; }

    int Exec(QDialog& dialog) override
    {
        const QString name = WindowName(dialog);
        StartupTrace(QStringLiteral("window ") + name + QStringLiteral(" [") + dialog.windowTitle()
                     + QStringLiteral("]"));
        // Modality has to be set before show: changing it on a visible window takes no effect
        // until the window is hidden and shown again.
        dialog.setWindowModality(Qt::ApplicationModal);
        // Clears the result of an earlier run, so a window that closes without setting one counts
        // as cancelled.
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        const QDeadlineTimer deadline(kWindowUpMilliseconds);
        while (!dialog.isVisible() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // What the window posted to itself while coming up.
        QCoreApplication::processEvents();
        // A window may finish by itself while coming up; the caller then gets the result it set.
        // One that is not up within the 10000 ms leaves here too.
        if (!dialog.isVisible()) {
            StartupTrace(QStringLiteral("window ") + name + QStringLiteral(" closed itself"));
            return dialog.result();
        }
        if (name == m_accept) {
            m_accept.clear();
            if (QPushButton* ok = DefaultButton(dialog)) {
                ok->click();
                StartupTrace(QStringLiteral("window ") + name + QStringLiteral(" answered with ") + ok->text());
            }
        }
        // Covers the ordinary window as well as one that stayed open after its default button was
        // clicked.
        if (dialog.isVisible()) {
            dialog.reject();
            StartupTrace(QStringLiteral("window ") + name + QStringLiteral(" cancelled"));
        }
        return dialog.result();
    }

private:
    static QPushButton* DefaultButton(QDialog& dialog)
    {
        // Without an enabled default button this gives null, and Exec falls through to Cancel.
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->isDefault() && button->isEnabled())
                return button;
        return nullptr;
    }

    QString m_accept;
};

// One menu item or tool button.
struct WalkItem {
    QString Name;
    // Guarded pointers, because an action can delete items that still wait in the list. A deleted
    // one reads as null and Enabled gives false for it.
    QPointer<QAction> Action;
    QPointer<QToolButton> Button;

    bool Enabled() const
    {
        if (Action)
            return Action->isEnabled() && Action->isVisible();
        // isHidden tells only whether the button itself was hidden, so a button in a panel that is
        // not showing still counts.
        return Button && Button->isEnabled() && !Button->isHidden();
    }
    void Trigger() const
    {
        if (Action)
            Action->trigger();
        else if (Button)
            Button->click();
    }
};

class ActionWalk : public QObject {
public:
    explicit ActionWalk(TFormMain& form) : QObject(&form), m_form(form)
    {
        // m_dialogs dies with the walk, so the destructor has to put the previous seam back.
        m_previousSeam = SetDialogSeam(&m_dialogs);
    }
    ~ActionWalk() override { SetDialogSeam(m_previousSeam); }

    void Start() { Post(WalkedNames().isEmpty() ? &ActionWalk::BeginWithoutConfiguration : &ActionWalk::BeginNamed); }

private:
    using Step = void (ActionWalk::*)();

    void Post(Step step)
    {
        // The walk is the timer's context object: a step still pending when the walk is deleted is
        // dropped.
        QTimer::singleShot(0, this, [this, step] { (this->*step)(); });
    }

    std::vector<WalkItem> Collect() const
    {
        std::vector<WalkItem> items;
        std::vector<QMenu*> menus;
        for (QAction* top : m_form.MainMenu->actions())
            if (top->menu())
                menus.push_back(top->menu());
        CollectMenus(menus, items);
        for (QToolButton* button : m_form.PanelToolBar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            items.push_back({button->objectName(), nullptr, button});
        return items;
    }

    void CollectMenus(const std::vector<QMenu*>& menus, std::vector<WalkItem>& items) const
    {
        for (QMenu* menu : menus) {
            for (QAction* item : menu->actions()) {
                // Submenus are flattened into the same list. Exit is left out because it would end
                // the program in the middle of a pass; the Exit step triggers it last.
                if (item->menu())
                    CollectMenus({item->menu()}, items);
                else if (!item->isSeparator() && item != m_form.MenuItemExit)
                    items.push_back({item->objectName().isEmpty() ? item->text() : item->objectName(), item, nullptr});
            }
        }
    }

    // Only the items named, in their order, then Exit.
    void BeginNamed()
    {
        StartupTrace(QStringLiteral("walk: named items"));
        const std::vector<WalkItem> all = Collect();
        std::vector<WalkItem> named;
        for (const QString& name : WalkedNames()) {
            // The first match wins, with menu items listed before tool buttons. A name given twice
            // is run twice.
            const auto found =
                std::find_if(all.begin(), all.end(), [&name](const WalkItem& item) { return item.Name == name; });
            if (found == all.end())
                StartupTrace(QStringLiteral("walk: no item ") + name);
            else if (!found->Enabled())
                StartupTrace(QStringLiteral("walk: ") + name + QStringLiteral(" is not enabled"));
            else
                named.push_back(*found);
        }
        m_items = named;
        m_next = 0;
        m_afterPass = StaysAfterNamedItems() ? &ActionWalk::Stay : &ActionWalk::Exit;
        NextInPass();
    }

    void BeginWithoutConfiguration()
    {
        StartupTrace(QStringLiteral("walk: without a configuration"));
        BeginPass(&ActionWalk::OpenConfiguration);
    }

    void OpenConfiguration()
    {
        StartupTrace(QStringLiteral("walk: new configuration"));
        // Armed before the trigger, because the window runs inside it: by the time Trigger
        // returns, Exec has already answered the window.
        m_dialogs.AcceptNext(QStringLiteral("FormNewConfig"));
        Run({m_form.MenuItemFileNew->objectName(), m_form.MenuItemFileNew, nullptr}, &ActionWalk::BeginWithConfiguration);
    }

    void BeginWithConfiguration()
    {
        if (m_form.GetDeviceConfig() == nullptr) {
            StartupTrace(QStringLiteral("walk: no configuration is open"));
            Exit();
            return;
        }
        StartupTrace(QStringLiteral("walk: with a configuration"));
        BeginPass(&ActionWalk::Exit);
    }

    void Exit()
    {
        StartupTrace(QStringLiteral("walk done"));
        // When the item ends the program, AfterAction stops the chain, so End is reached only if
        // the program is still running.
        Run({m_form.MenuItemExit->objectName(), m_form.MenuItemExit, nullptr}, &ActionWalk::End);
    }

    // The program goes on as a user left it; it ends like any other run.
    void Stay() { StartupTrace(QStringLiteral("walk done: staying")); }

    void End()
    {
        // The window stayed open (a prompt kept it): end the program anyway.
        Application().Terminate();
    }

    void BeginPass(Step after)
    {
        // Collected anew for each pass, so menu items added or removed since the last one are
        // accounted for.
        m_items = Collect();
        m_next = 0;
        m_afterPass = after;
        NextInPass();
    }

    void NextInPass()
    {
        // Tested when the item's turn comes, since earlier items can enable or disable later ones.
        // With three items and the second disabled, m_next goes 0, 1, then skips to 2; at 3 the
        // pass is over.
        while (m_next < m_items.size() && !m_items[m_next].Enabled())
            ++m_next;
        if (m_next == m_items.size()) {
            Post(m_afterPass);
            return;
        }
        const WalkItem item = m_items[m_next++];
        Run(item, &ActionWalk::NextInPass);
    }

    // Triggers the item and, back in the event loop, goes on with the step.
    void Run(const WalkItem& item, Step then)
    {
        StartupTrace(QStringLiteral("action ") + item.Name);
        m_current = item.Name;
        item.Trigger();
        m_then = then;
        Post(&ActionWalk::AfterAction);
    }

    void AfterAction()
    {
        if (Application().Terminated()) {
            StartupTrace(QStringLiteral("ended by ") + m_current);
            return;
        }
        StartupTrace(QStringLiteral("running after ") + m_current);
        (this->*m_then)();
    }

    TFormMain& m_form;
    WalkDialogs m_dialogs;
    IDialogSeam* m_previousSeam = nullptr;
    std::vector<WalkItem> m_items;
    std::size_t m_next = 0;
    Step m_afterPass = nullptr;
    Step m_then = nullptr;
    QString m_current;
};

} // namespace

bool ActionWalkEnabled()
{
    const char* value = std::getenv("KVR_WALK_ACTIONS");
    // WalkedNames is empty for "1" as well as "0", so "1" needs its own test; "0" or a lone comma
    // leaves the walk off.
    return StartupTraceEnabled() && value != nullptr && (std::strcmp(value, "1") == 0 || !WalkedNames().isEmpty());
}

void StartActionWalk(TFormMain& form)
{
    (new ActionWalk(form))->Start();
}
