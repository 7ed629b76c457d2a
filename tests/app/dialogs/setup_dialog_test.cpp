#include "app/dialogs/setup_dialog.h"

#include "app/controls/list_view_states.h"
#include "app/help/html_help.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A setup window that records its lifecycle in a log that outlives it: the
// ok of each close work, and whether its OK work lets it close.
class ProbeDialog : public TSetupDialog {
public:
    struct Log {
        std::vector<bool> closes;
        int okRequests = 0;
        int shows = 0;
    };

    ProbeDialog(Log& log, QWidget* owner = nullptr, CListViewFormState* state = nullptr)
        : TSetupDialog(owner, 1234), m_log(log)
    {
        KeepRectIn(state);
        resize(200, 100);
    }
    ~ProbeDialog() override { CloseOnce(false); }

    bool okAllows = true;
    bool mayClose = true;

protected:
    void OkRequested() override
    {
        ++m_log.okRequests;
        if (okAllows)
            CloseAccepted();
    }
    void FormClose(bool ok) override { m_log.closes.push_back(ok); }
    bool MayClose() override { return mayClose; }
    void FormShow() override
    {
        ++m_log.shows;
        TSetupDialog::FormShow();
    }

private:
    Log& m_log;
};

void Show(QDialog& dialog)
{
    dialog.show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return dialog.isVisible(); }));
}

// Every way of closing runs the close work once, with whether it was OK;
// closing again or the window's end does not run it twice.
TEST(SetupDialog, EveryCloseRunsTheCloseWorkOnceWithItsOutcome)
{
    struct Case {
        const char* name;
        void (*close)(ProbeDialog&);
        bool ok;
        int result;
    };
    const Case cases[] = {
        {"accept", [](ProbeDialog& d) { d.accept(); }, true, QDialog::Accepted},
        {"reject", [](ProbeDialog& d) { d.reject(); }, false, QDialog::Rejected},
        {"title bar", [](ProbeDialog& d) { d.close(); }, false, QDialog::Rejected},
        {"modal result", [](ProbeDialog& d) { d.done(7); }, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeDialog::Log log;
        {
            ProbeDialog dialog(log);
            Show(dialog);
            c.close(dialog);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), c.result);
            dialog.reject();
        }
        EXPECT_EQ(log.closes, std::vector<bool> {c.ok});
        EXPECT_EQ(log.okRequests, c.ok ? 1 : 0);
    }
}

TEST(SetupDialog, AWindowNeverClosedRunsItsCloseWorkWhenItEnds)
{
    ProbeDialog::Log log;
    {
        ProbeDialog dialog(log);
        Show(dialog);
    }
    EXPECT_EQ(log.closes, std::vector<bool> {false});
}

// OK closes only through the window's OK work: refused, the window stays
// open with nothing closed, and Cancel still closes it as a cancel.
TEST(SetupDialog, OkRefusedByTheWindowKeepsItOpen)
{
    ProbeDialog::Log log;
    ProbeDialog dialog(log);
    dialog.okAllows = false;
    Show(dialog);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(log.okRequests, 1);
    EXPECT_TRUE(log.closes.empty());

    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(log.closes, std::vector<bool> {false});
}

// A window that may not close stays open whichever way the close comes.
TEST(SetupDialog, CloseQueryRefusingKeepsTheWindowOpen)
{
    ProbeDialog::Log log;
    ProbeDialog dialog(log);
    dialog.mayClose = false;
    Show(dialog);
    dialog.accept();
    dialog.reject();
    EXPECT_FALSE(dialog.close());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(log.okRequests, 0);
    EXPECT_TRUE(log.closes.empty());

    dialog.mayClose = true;
    EXPECT_TRUE(dialog.close());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(log.closes, std::vector<bool> {false});
}

TEST(SetupDialog, HelpButtonOpensTheWindowsHelpPage)
{
    ProbeDialog::Log log;
    ProbeDialog dialog(log);
    EXPECT_EQ(dialog.HelpContext, 1234);
    dialog.HelpContext = 1077;
    std::vector<std::pair<unsigned, std::intptr_t>> requests;
    SetApplicationHelpHandler([&](unsigned command, std::intptr_t data) {
        requests.emplace_back(command, data);
        return true;
    });
    dialog.ButtonHelpClick();
    SetApplicationHelpHandler(nullptr);
    EXPECT_EQ(requests, (std::vector<std::pair<unsigned, std::intptr_t>> {{HELP_CONTEXT, 1077}}));
}

// The first show of each opening puts the window on its stored rectangle;
// a move while it is open stays until it is closed and opened again.
TEST(SetupDialog, FirstShowOfAnOpeningRestoresTheStoredRectangleOnce)
{
    CListViewFormState state(QStringLiteral("Setup Dialog Test"));
    state.SetWindowRect({40, 50, 340, 250});
    ProbeDialog::Log log;
    ProbeDialog dialog(log, nullptr, &state);
    Show(dialog);
    // The stored rectangle is the framed window's.
    EXPECT_TRUE(kvrtest::WaitFor([&] { return dialog.frameGeometry() == QRect(40, 50, 300, 200); }))
        << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y() << " "
        << dialog.frameGeometry().width() << "x" << dialog.frameGeometry().height();
    const QRect stored = dialog.geometry();
    EXPECT_EQ(log.shows, 1);

    dialog.move(stored.topLeft() + QPoint(70, 30));
    const QRect moved = dialog.geometry();
    dialog.hide();
    Show(dialog);
    EXPECT_EQ(dialog.geometry(), moved);
    EXPECT_EQ(log.shows, 1);
    EXPECT_TRUE(log.closes.empty()) << "hiding is no close";

    dialog.reject();
    Show(dialog);
    EXPECT_EQ(dialog.geometry(), stored);
    EXPECT_EQ(log.shows, 2);
    // The new opening closes again.
    dialog.reject();
    EXPECT_EQ(log.closes, (std::vector<bool> {false, false}));
}

TEST(SetupDialog, WithoutAStoredRectangleTheWindowOpensCentredOnItsOwner)
{
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return owner.isVisible(); }));
    ProbeDialog::Log log;
    ProbeDialog dialog(log, &owner);
    dialog.move(0, 0);
    Show(dialog);
    const QPoint offset = dialog.frameGeometry().center() - owner.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}

} // namespace
