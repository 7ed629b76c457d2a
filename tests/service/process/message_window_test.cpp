#include "service/process/message_window.h"

#include "tests/service/support/process_engine.h"
#include "tests/service/support/wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>

using namespace qrn;

namespace {

using Window = CDiscoveryMessageWindow;

// Counts the window's show events.
class ShowCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
    int shows = 0;
};

class MessageWindowTest : public ::testing::Test {
protected:
    MessageWindowTest() { m_window.installEventFilter(&m_shows); }
    ~MessageWindowTest() override
    {
        if (QMenu* menu = m_window.TrayMenu())
            menu->hide();
    }

    QMenu* OpenMenu()
    {
        m_window.OnTrayNotify(Window::kRightButtonDown);
        return m_window.TrayMenu();
    }
    // As a click does: the menu closes, then the item acts.
    static void Choose(QMenu* menu, const char* item)
    {
        ASSERT_NE(menu, nullptr);
        QAction* action = menu->findChild<QAction*>(item);
        ASSERT_NE(action, nullptr);
        menu->hide();
        action->trigger();
    }

    // Showing the window lists the engine's devices: the engine is one on a
    // route of the test's own.
    qrntest::CProcessEngine m_engine;
    Window m_window;
    ShowCounter m_shows;
};

TEST_F(MessageWindowTest, StartsHiddenAsTheStatusWindow)
{
    EXPECT_FALSE(m_window.isVisible());
    EXPECT_EQ(m_window.windowTitle(), "Quarn Device Discovery");
    EXPECT_EQ(m_window.TrayMenu(), nullptr);
    // This desktop has no tray, but the window takes the icon all the same.
    EXPECT_FALSE(m_window.AddTrayIcon());
    EXPECT_FALSE(m_window.windowIcon().isNull());
}

TEST_F(MessageWindowTest, MenuItemsAndTheirStates)
{
    for (const bool visible : {false, true}) {
        if (visible)
            m_window.ShowWindow();
        QMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), 3);
        EXPECT_EQ(actions[0]->text(), "Open...");
        EXPECT_EQ(menu->defaultAction(), actions[0]);
        EXPECT_TRUE(actions[0]->isEnabled());
        EXPECT_TRUE(actions[1]->isSeparator());
        EXPECT_EQ(actions[2]->text(), "Exit");
        // While the window shows, Exit is greyed.
        EXPECT_EQ(actions[2]->isEnabled(), !visible) << visible;
        menu->hide();
        EXPECT_EQ(m_window.TrayMenu(), nullptr);
    }
}

TEST_F(MessageWindowTest, OneMenuAtATime)
{
    QMenu* first = OpenMenu();
    ASSERT_NE(first, nullptr);
    m_window.OnTrayNotify(Window::kContextMenu);
    m_window.OnTrayNotify(Window::kRightButtonDown);
    EXPECT_EQ(m_window.TrayMenu(), first);
    EXPECT_EQ(m_window.findChildren<QMenu*>().size(), 1);
    first->hide();
    // Once closed, the next right click opens a new one.
    QMenu* second = OpenMenu();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
}

TEST_F(MessageWindowTest, OpenActsExactlyAsADoubleClick)
{
    for (const bool fromMenu : {false, true}) {
        for (const bool visible : {false, true}) {
            m_window.HideWindow();
            if (visible)
                m_window.ShowWindow();
            const int showsBefore = m_shows.shows;
            if (fromMenu)
                Choose(OpenMenu(), "MenuItemOpen");
            else
                m_window.OnTrayNotify(Window::kLeftButtonDoubleClick);
            ASSERT_TRUE(qrntest::WaitUntil([&] { return m_window.isVisible() && !m_window.TrayMenu(); }))
                << fromMenu << visible;
            EXPECT_EQ(m_shows.shows - showsBefore, visible ? 0 : 1) << fromMenu << visible;
        }
    }
}

TEST_F(MessageWindowTest, ExitAsksToQuitAtOnce)
{
    int quit = 0;
    QObject::connect(&m_window, &Window::quitRequested, [&quit] { ++quit; });
    Choose(OpenMenu(), "MenuItemOpen");
    ASSERT_TRUE(qrntest::WaitUntil([&] { return m_window.isVisible(); }));
    EXPECT_EQ(quit, 0);
    m_window.HideWindow();
    Choose(OpenMenu(), "MenuItemExit");
    EXPECT_EQ(quit, 1);
    EXPECT_FALSE(m_window.isVisible());
}

TEST_F(MessageWindowTest, OtherMouseMessagesDoNothing)
{
    for (const int message : {512, 513, 514, 517, 519}) {
        EXPECT_EQ(m_window.OnTrayNotify(message), 0);
        EXPECT_EQ(m_window.TrayMenu(), nullptr) << message;
        EXPECT_FALSE(m_window.isVisible()) << message;
    }
    // The notification is a posted event with its own number.
    QCoreApplication::postEvent(&m_window, new CTrayNotifyEvent(Window::kLeftButtonDoubleClick));
    EXPECT_TRUE(qrntest::WaitUntil([&] { return m_window.isVisible(); }));
    EXPECT_EQ(int(CTrayNotifyEvent::kType), 1025);
}

} // namespace
