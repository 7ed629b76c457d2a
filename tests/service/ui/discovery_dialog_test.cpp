// The status window over the process's engine on a route the test plays.
#include "service/common/resource_strings.h"
#include "service/engine/discovery_engine.h"
#include "service/ui/discovery_dialog.h"
#include "service/ui/discovery_view.h"
#include "service/ui/question_prompt.h"
#include "tests/service/support/artefacts.h"
#include "tests/service/support/child_process.h"
#include "tests/service/support/process_engine.h"
#include "tests/service/support/wait.h"
#include "tests/netns/netns_pair.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSizeGrip>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <atomic>
#include <thread>

namespace {

using namespace qrn;
using qrntest::WaitUntil;

constexpr const char* kType = "_quarn-0E._udp";
// Linux gives the loopback interface index 1 in each network namespace, so the tests can name it
// without looking it up.
constexpr int kLoopback = 1;

mdns::Address Ipv4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    mdns::Address address;
    address.protocol = mdns::kProtocolIPv4;
    address.bytes = {a, b, c, d};
    return address;
}

class DiscoveryDialogTest : public ::testing::Test {
protected:
    // m_route has set its options by now, so the engine fetched here runs on the fake route. The
    // type must be added before a test plays records of it.
    void SetUp() override { ASSERT_TRUE(m_route.Engine().AddServiceType(kType)); }
    // A handler may hold references to a test's local variables, so it must not stay set for the
    // next test.
    void TearDown() override { SetQuestionHandler({}); }

    // The interface and protocol together make the location key: interface 1 with protocol 0 is
    // listed as "1:0", with protocol 1 as "1:1". An ASSERT in this helper ends the helper, not the
    // test that called it.
    void Browse(int event, const std::string& name, int interface, int protocol)
    {
        ASSERT_TRUE(qrntest::OnEngine(m_route.Engine(), [&] {
            m_route.Fake()->Browse(kType, event, name, interface, protocol);
            return true;
        }));
    }
    void Resolve(const std::string& name, int interface, int protocol, const mdns::Address& address,
                 std::uint16_t port, const std::vector<std::string>& txt)
    {
        // The route's own answer is passed back, so a resolve that it turns down fails here and
        // not later as a missing address.
        ASSERT_TRUE(qrntest::OnEngine(m_route.Engine(), [&] {
            return m_route.Fake()->Resolved(name, interface, protocol, &address, port, txt);
        }));
    }

    QTreeWidget* Devices() { return m_dialog.View().DeviceList(); }
    QTreeWidget* Messages() { return m_dialog.View().MessageList(); }
    int Rows() { return Devices()->topLevelItemCount(); }
    // Searches by the stored key, since the rows of one device show the same name and differ in
    // location. Gives nullptr when no row matches.
    QTreeWidgetItem* Row(const QString& name, const QString& location)
    {
        for (int i = 0; i < Rows(); ++i) {
            QTreeWidgetItem* row = Devices()->topLevelItem(i);
            const QStringList key = row->data(0, CDiscoveryDialog::CView::kKeyRole).toStringList();
            if (key.size() == 3 && key[1] == name && key[2] == location)
                return row;
        }
        return nullptr;
    }
    // isHidden() tells the label's own state. isVisible() would be false whenever the window is
    // hidden, and some tests ask just then.
    bool WarningShown() { return !m_dialog.findChild<QLabel*>(QStringLiteral("203"))->isHidden(); }
    // Log lines reach the window as queued calls: once the marker is listed,
    // everything raised before it has been handled.
    void Settle()
    {
        const int before = Messages()->topLevelItemCount();
        GetDiscoveryLogEvents().OnLog(3, "settled");
        ASSERT_TRUE(WaitUntil([&] { return Messages()->topLevelItemCount() > before; }));
    }

    // The order matters: members are destroyed in reverse, so the window goes first, while the
    // engine and its fake route still stand.
    qrntest::CProcessEngine m_route;
    CDiscoveryDialog m_dialog;
};

TEST_F(DiscoveryDialogTest, StartsHiddenWithItsControls)
{
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_EQ(m_dialog.windowTitle(), "Quarn Device Discovery");
    // Controls are found by object name, a number as text. As the tests below use them, 201 is the
    // tab widget, 202 the title, 203 the warning, 204 the logo, 1 the button that asks to exit and
    // 2 the one that hides.
    for (const char* id : {"201", "202", "203", "204", "205", "206", "207", "1", "2"})
        EXPECT_NE(m_dialog.findChild<QWidget*>(QLatin1String(id)), nullptr) << id;
    const auto* title = m_dialog.findChild<QLabel*>(QStringLiteral("202"));
    EXPECT_EQ(title->text(), QStringLiteral("Quarn Discovery (" QRN_PROJECT_VERSION ")"));
    const auto* tabs = m_dialog.findChild<QTabWidget*>(QStringLiteral("201"));
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Devices");
    EXPECT_EQ(tabs->tabText(1), "Messages");
    EXPECT_EQ(tabs->widget(0), Devices());
    EXPECT_EQ(tabs->widget(1), Messages());
    EXPECT_EQ(m_dialog.View().TabImage(0), 3);
    EXPECT_EQ(m_dialog.View().TabImage(1), -1);
    EXPECT_TRUE(m_dialog.findChild<QPushButton*>(QStringLiteral("2"))->isDefault());
    EXPECT_FALSE(WarningShown());

    ASSERT_EQ(Devices()->columnCount(), 4);
    const char* headers[] = {"Name", "Properties", "Address", "Interface"};
    const int widths[] = {100, 175, 200, 200};
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(Devices()->headerItem()->text(column), headers[column]);
        EXPECT_EQ(Devices()->columnWidth(column), widths[column]);
    }
    EXPECT_EQ(Devices()->selectionBehavior(), QAbstractItemView::SelectRows);
    ASSERT_EQ(Messages()->columnCount(), 1);
    EXPECT_EQ(Messages()->headerItem()->text(0), "Messages");
    EXPECT_EQ(Messages()->columnWidth(0), 600);
}

TEST_F(DiscoveryDialogTest, FillListsEveryLocationOfEveryDevice)
{
    // Two devices at three locations: alpha at 1:0 and 1:1, beta at 1:1. That gives three rows but
    // a device count of two.
    Browse(mdns::kBrowseNew, "15:alpha", kLoopback, 0);
    Browse(mdns::kBrowseNew, "15:alpha", kLoopback, 1);
    Browse(mdns::kBrowseNew, "1B:beta", kLoopback, 1);
    const mdns::Address address = Ipv4(192, 0, 2, 7);
    Resolve("15:alpha", kLoopback, 0, address, 5000, {"k=v", "a=b"});

    m_dialog.ShowWindow();
    // No wait is needed: ShowWindow() has filled the list by the time it returns.
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(m_dialog.View().ListedDeviceCount(), 2);
    QTreeWidgetItem* resolved = Row("15:alpha", "1:0");
    QTreeWidgetItem* other = Row("15:alpha", "1:1");
    ASSERT_NE(resolved, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(resolved->text(0), "15:alpha");
    EXPECT_EQ(other->text(0), "15:alpha");
    // Each TXT entry is quoted and the entries keep the order they came in: k=v stays before a=b.
    EXPECT_EQ(resolved->text(1), "\"k=v\" \"a=b\"");
    EXPECT_EQ(resolved->text(2), "192.0.2.7:5000");
    EXPECT_EQ(other->text(2), "") << "not resolved: no address";
    // The family is 2 for protocol 0 and 23 for protocol 1, which is not Linux's own AF_INET6
    // value of 10. Just the start is compared, because what follows depends on the interface.
    EXPECT_TRUE(resolved->text(3).startsWith("\"loc=1:0\" \"family=2\" \"index=1\"")) << resolved->text(3).toStdString();
    EXPECT_TRUE(other->text(3).startsWith("\"loc=1:1\" \"family=23\" \"index=1\""));
    EXPECT_TRUE(m_dialog.isVisible());

    // Showing again fills afresh.
    m_dialog.ShowWindow();
    // Three and not six: the old rows are dropped before the list is filled again.
    EXPECT_EQ(Rows(), 3);
}

// The child side of the next test, inside a namespace with a veth: the
// Interface column names the veth's properties.
TEST_F(DiscoveryDialogTest, VethChild)
{
    // In an ordinary run the variable is unset and the test skips; the parent test sets it to the
    // veth's index inside the namespace.
    const QByteArray index = qgetenv("QRN_DIALOG_VETH_INDEX");
    if (index.isEmpty())
        GTEST_SKIP() << "runs as the child of InterfaceColumnOfAVethLocation";
    Browse(mdns::kBrowseNew, "15:veth", index.toInt(), 1);
    m_dialog.ShowWindow();
    QTreeWidgetItem* row = Row("15:veth", QString::fromLatin1(index) + ":1");
    ASSERT_NE(row, nullptr);
    // arg() replaces both places of %1, so an index of 5 gives "loc=5:1" and "index=5".
    const QString expected = QStringLiteral("\"loc=%1:1\" \"family=23\" \"index=%1\"").arg(QString::fromLatin1(index));
    EXPECT_TRUE(row->text(3).startsWith(expected)) << row->text(3).toStdString();
    EXPECT_TRUE(row->text(3).contains("\"name=vA\"")) << row->text(3).toStdString();
}

TEST_F(DiscoveryDialogTest, InterfaceColumnOfAVethLocation)
{
    const QString refused = qrntest::netns::NamespacesRefused();
    if (!refused.isEmpty())
        GTEST_SKIP() << refused.toStdString();
    qrntest::netns::CNetnsPair pair;
    ASSERT_TRUE(pair.Error().isEmpty()) << pair.Error().toStdString();
    const int index = pair.InterfaceIndex(qrntest::netns::CNetnsPair::A);
    ASSERT_GT(index, 0);
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QRN_DIALOG_VETH_INDEX"), QString::number(index));
    extra.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Starts this same test program again inside the namespace, limited to the child test, so its
    // window and engine see the veth. The channels are merged so that a failure message can show
    // the child's whole output.
    auto child = pair.Start(qrntest::netns::CNetnsPair::A, QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--gtest_filter=DiscoveryDialogTest.VethChild")}, extra,
                            QProcess::MergedChannels);
    ASSERT_TRUE(child->waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child->readAll());
    EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
    // The exit status alone proves little: a skipped test, or a filter that matches none, also
    // ends with 0. One passed test and no skipped one show that the child's checks ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
    EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
}

TEST_F(DiscoveryDialogTest, LocationEventsWhileVisible)
{
    Browse(mdns::kBrowseNew, "05:gamma", kLoopback, 0);
    m_dialog.ShowWindow();
    ASSERT_EQ(Rows(), 1);

    Browse(mdns::kBrowseNew, "05:gamma", kLoopback, 1);
    // While the window is shown, engine events reach it later through its event loop, so each
    // change is waited for and not read at once.
    ASSERT_TRUE(WaitUntil([&] { return Row("05:gamma", "1:1") != nullptr; }));
    EXPECT_EQ(Row("05:gamma", "1:1")->text(2), "");
    mdns::Address address;
    address.protocol = mdns::kProtocolIPv6;
    address.bytes = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9};
    Resolve("05:gamma", kLoopback, 1, address, 80, {"x=1"});
    // The sixteen bytes shorten to 2001:db8::9: leading zeros go and the run of zeros becomes two
    // colons. The brackets keep the port apart from the address.
    ASSERT_TRUE(WaitUntil([&] { return Row("05:gamma", "1:1")->text(2) == "[2001:db8::9]:80"; }));
    EXPECT_EQ(Row("05:gamma", "1:1")->text(1), "\"x=1\"");

    // Removing one location takes its own row; the device stays listed through 1:1.
    Browse(mdns::kBrowseRemove, "05:gamma", kLoopback, 0);
    ASSERT_TRUE(WaitUntil([&] { return Row("05:gamma", "1:0") == nullptr; }));
    EXPECT_EQ(Rows(), 1);

    // Events for locations without a row change nothing.
    CDiscoveryEvents& events = m_route.Engine().GetEvents();
    // Each call misses differently: a location already removed, an unknown device to remove, an
    // unknown device to add, and a listed name and location under another service type. The last
    // shows that the type counts in the match.
    events.OnDeviceLocationResolved(kType, "05:gamma", "1:0");
    events.OnDeviceLocationRemoved(kType, "nobody", "1:1");
    events.OnDeviceLocationAdded(kType, "nobody", "4:0");
    events.OnDeviceLocationRemoved("_other._udp", "05:gamma", "1:1");
    // Without this the checks below could pass simply because the events had not been handled yet.
    Settle();
    EXPECT_EQ(Rows(), 1);
    EXPECT_NE(Row("05:gamma", "1:1"), nullptr);
}

TEST_F(DiscoveryDialogTest, WhileHiddenNothingChangesUntilTheNextShow)
{
    Browse(mdns::kBrowseNew, "15:delta", kLoopback, 0);
    m_dialog.ShowWindow();
    ASSERT_EQ(Rows(), 1);
    // Hiding also empties the list, so the next show starts from what the engine holds then.
    m_dialog.findChild<QPushButton*>(QStringLiteral("2"))->click();
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_EQ(Rows(), 0);

    Browse(mdns::kBrowseNew, "15:delta", kLoopback, 1);
    Browse(mdns::kBrowseNew, "15:epsilon", kLoopback, 0);
    // Both events have been handled after this, so the zero below means they were ignored and not
    // that they are still queued.
    Settle();
    EXPECT_EQ(Rows(), 0);

    m_dialog.ShowWindow();
    // The two locations of delta and the one of epsilon: what came while the window was hidden is
    // read from the engine.
    EXPECT_EQ(Rows(), 3);
    // The caption's close box hides as Hide does.
    m_dialog.close();
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_EQ(Rows(), 0);
}

TEST_F(DiscoveryDialogTest, DeviceTypeIcons)
{
    // The text before the colon picks the icon. Several codes share one, such as 12, 19 and 20
    // with 1007. Unknown codes, a name without a colon, a prefix that is no number and an empty
    // prefix all fall back to 1005.
    const std::pair<const char*, int> cases[] = {
        {"15:logger", 1006}, {"12:dash", 1007}, {"19:dash", 1007},   {"20:dash", 1007}, {"10:expander", 1008},
        {"1B:expander", 1008}, {"05:display", 1009}, {"99:other", 1005}, {"plain", 1005}, {"zz:other", 1005},
        {":empty", 1005},
    };
    for (const auto& [name, icon] : cases)
        Browse(mdns::kBrowseNew, name, kLoopback, 0);
    m_dialog.ShowWindow();
    for (const auto& [name, icon] : cases) {
        QTreeWidgetItem* row = Row(name, "1:0");
        ASSERT_NE(row, nullptr) << name;
        // Two QIcon objects cannot be compared by content, so the row's stored number is checked;
        // the next check shows that an image was loaded for it.
        EXPECT_EQ(row->data(0, CDiscoveryDialog::CView::kIconRole).toInt(), icon) << name;
        EXPECT_FALSE(row->icon(0).isNull()) << name;
    }
}

TEST_F(DiscoveryDialogTest, WarningIconAndTheMessagesTabImage)
{
    // What the engine logged while it started has arrived, and was no error.
    Settle();
    // A lower level is more serious, and 0 is an error. An error logged during start would already
    // show the warning and spoil the checks below, so the test stops here.
    ASSERT_GT(m_dialog.View().LowestLevel(), 0);
    EXPECT_FALSE(WarningShown());
    EXPECT_NE(m_dialog.View().TabImage(1), 0);

    // Lines arrive while the window is hidden.
    GetDiscoveryLogEvents().OnLog(0, "an error");
    Settle();
    // An error while no device is listed brings up the warning.
    EXPECT_TRUE(WarningShown());
    EXPECT_EQ(m_dialog.View().TabImage(1), 0);

    Browse(mdns::kBrowseNew, "15:zeta", kLoopback, 0);
    m_dialog.ShowWindow();
    // The fill found a device, so the warning goes although the error line is still in the list.
    EXPECT_FALSE(WarningShown());
    m_dialog.HideWindow();
    EXPECT_FALSE(WarningShown()) << "the count is that of the last fill";

    GetDiscoveryLogEvents().OnLog(1, "a warning");
    // Neither milder line may replace the error's image on the tab, which follows the lowest level
    // seen.
    GetDiscoveryLogEvents().OnLog(4, "debug");
    Settle();
    EXPECT_EQ(m_dialog.View().TabImage(1), 0) << "the error image stays for the run";
    // Gives the image of the one row with this exact text, or -1 when there is none or more than
    // one.
    const auto image = [&](const char* text) {
        const auto rows = Messages()->findItems(QLatin1String(text), Qt::MatchExactly);
        return rows.size() == 1 ? rows[0]->data(0, CDiscoveryDialog::CView::kImageRole).toInt() : -1;
    };
    EXPECT_EQ(image("an error"), 0);
    EXPECT_EQ(image("a warning"), 1);
    // The image is not the level itself: level 4 has image 2.
    EXPECT_EQ(image("debug"), 2);
}

TEST_F(DiscoveryDialogTest, ExitAnsweredNoChangesNothing)
{
    QString caption;
    QString text;
    // The references to caption and text hold because click() runs the handler before it returns,
    // and TearDown() clears it afterwards.
    SetQuestionHandler([&](QWidget* owner, const QString& askedCaption, const QString& askedText) {
        EXPECT_EQ(owner, &m_dialog);
        caption = askedCaption;
        text = askedText;
        return QuestionAnswer::No;
    });
    Browse(mdns::kBrowseNew, "15:eta", kLoopback, 0);
    m_dialog.ShowWindow();
    m_dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_EQ(caption, "Exit Discovery?");
    EXPECT_EQ(text.toStdWString(), LoadResourceString(IDS_EXIT_QUESTION));
    // Checks the wording as well, since the comparison above would also hold if both strings were
    // empty.
    EXPECT_TRUE(text.startsWith("Closing Device Discovery may cause"));
    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_EQ(Rows(), 1);
}

// The child side of the next test: answers Yes, then runs the event loop to
// its end.
TEST_F(DiscoveryDialogTest, ExitChild)
{
    if (!qEnvironmentVariableIsSet("QRN_DIALOG_EXIT_CHILD"))
        GTEST_SKIP() << "runs as the child of ExitAnsweredYesHidesAndEndsTheProcess";
    SetQuestionHandler([](QWidget*, const QString&, const QString&) { return QuestionAnswer::Yes; });
    m_dialog.ShowWindow();
    // The click comes before exec() is entered, when a plain quit() would have no effect. The
    // request must therefore still reach the loop started below, or that loop would not end.
    m_dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    std::printf("hidden=%d\n", int(!m_dialog.isVisible()));
    std::printf("loop ended with %d\n", QApplication::exec());
    // _Exit() does not flush the output buffers, so without this the printed lines would be lost
    // when the output is a pipe.
    std::fflush(stdout);
    // Leaves without destructors or the test framework's own result. The parent looks for 42,
    // which a Google Test run does not return: that gives 0 or 1.
    std::_Exit(42);
}

TEST_F(DiscoveryDialogTest, ExitAnsweredYesHidesAndEndsTheProcess)
{
    QTemporaryDir scratch;
    QProcessEnvironment environment = qrntest::ChildEnvironment(scratch.path());
    environment.insert(QStringLiteral("QRN_DIALOG_EXIT_CHILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const qrntest::RunResult run = qrntest::RunProgram(
        QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DiscoveryDialogTest.ExitChild")},
        environment);
    ASSERT_TRUE(run.finished) << run.error.toStdString();
    EXPECT_EQ(run.exitCode, 42) << run.output.toStdString() << run.error.toStdString();
    // The output shows the order too: the window was hidden by the click itself, before the loop
    // ran.
    EXPECT_TRUE(run.output.contains("hidden=1")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("loop ended with 0")) << run.output.toStdString();
}

TEST_F(DiscoveryDialogTest, LayoutFollowsTheSize)
{
    m_dialog.ShowWindow();
    const QSize initial = m_dialog.size();
    EXPECT_EQ(m_dialog.minimumSize(), initial);
    // A resize below the minimum is clamped to it, so the size stays as it was.
    m_dialog.resize(200, 100);
    EXPECT_EQ(m_dialog.size(), initial) << "smaller than at first is refused";

    auto* exit = m_dialog.findChild<QPushButton*>(QStringLiteral("1"));
    auto* hide = m_dialog.findChild<QPushButton*>(QStringLiteral("2"));
    auto* logo = m_dialog.findChild<QWidget*>(QStringLiteral("204"));
    auto* tabs = m_dialog.findChild<QWidget*>(QStringLiteral("201"));
    auto* title = m_dialog.findChild<QWidget*>(QStringLiteral("202"));
    // QRect::right() is left + width - 1, so these distances are one more than the visible gap: in
    // a window 500 wide, a button at 400 with width 90 has right() 489 and distance 11. The same
    // holds after the resize, so the comparison is exact.
    const int hideRight = initial.width() - hide->geometry().right();
    const int hideBottom = initial.height() - hide->geometry().bottom();
    const int exitBottom = initial.height() - exit->geometry().bottom();
    const QRect exitAt = exit->geometry();
    const QRect titleAt = title->geometry();
    const QRect tabsAt = tabs->geometry();
    const int logoRight = initial.width() - logo->geometry().right();
    EXPECT_LT(exitAt.right(), hide->geometry().left());
    EXPECT_LE(tabsAt.bottom(), exitAt.top());

    // Growing by 300 and 200 shows what each control holds on to: Hide the right and bottom edges,
    // Exit the left and bottom, the logo the right, the title its place, while the tabs take up
    // the whole growth.
    m_dialog.resize(initial.width() + 300, initial.height() + 200);
    ASSERT_EQ(m_dialog.size(), QSize(initial.width() + 300, initial.height() + 200));
    EXPECT_EQ(m_dialog.width() - hide->geometry().right(), hideRight);
    EXPECT_EQ(m_dialog.height() - hide->geometry().bottom(), hideBottom);
    EXPECT_EQ(exit->geometry().left(), exitAt.left());
    EXPECT_EQ(m_dialog.height() - exit->geometry().bottom(), exitBottom);
    EXPECT_EQ(m_dialog.width() - logo->geometry().right(), logoRight);
    EXPECT_EQ(title->geometry(), titleAt);
    EXPECT_EQ(tabs->geometry().size(), tabsAt.size() + QSize(300, 200));
    EXPECT_EQ(logo->size(), QSize(89, 28));
    // The grip is looked up by its class, and its corner must move with the window's.
    auto* grip = m_dialog.findChild<QSizeGrip*>();
    ASSERT_NE(grip, nullptr);
    EXPECT_TRUE(grip->isVisible());
    EXPECT_EQ(grip->geometry().bottomRight(), m_dialog.rect().bottomRight());
}

TEST_F(DiscoveryDialogTest, NoDeadlockBetweenEventsAndShowing)
{
    Browse(mdns::kBrowseNew, "15:theta", kLoopback, 0);
    Settle();
    const int before = Messages()->topLevelItemCount();
    constexpr int kEvents = 10000;
    std::atomic<bool> started{false};
    // Raised as the engine thread and a logging thread raise them: through
    // the fan-outs, under their locks.
    std::thread engine([&] {
        CDiscoveryEvents& events = m_route.Engine().GetEvents();
        for (int i = 0; i < kEvents; ++i) {
            // Even rounds remove at i % 7, so most name locations without a row, but i = 8 gives
            // 1:0, the location that odd rounds add. Both a hit and a miss are thus raised many
            // times.
            const std::string location = std::to_string(i % 7) + ":0";
            if (i % 2)
                events.OnDeviceLocationAdded(kType, "15:theta", "1:0");
            else
                events.OnDeviceLocationRemoved(kType, "15:theta", location.c_str());
            GetDiscoveryLogEvents().OnLog(3, "line");
            started = true;
        }
    });
    // Waits for the thread's first event, so that the showing and hiding below overlaps with it.
    ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
    for (int round = 0; round < 100; ++round) {
        // Showing fills from the engine while the other thread raises events under the fan-outs'
        // locks. A deadlock would show as a test that hangs here or in join(), not as a failed
        // check.
        m_dialog.ShowWindow();
        QCoreApplication::processEvents();
        m_dialog.HideWindow();
        QCoreApplication::processEvents();
    }
    engine.join();
    // No line may be lost: all 10000 must arrive on top of those counted before. More are allowed,
    // as the engine may log too, and the long bound leaves time to handle the queue.
    ASSERT_TRUE(WaitUntil([&] { return Messages()->topLevelItemCount() >= before + kEvents; },
                          std::chrono::seconds(60)));
    // The last round left the window hidden, so location events still queued then must not have
    // added rows.
    EXPECT_EQ(Rows(), 0);
}

TEST_F(DiscoveryDialogTest, Screenshots)
{
    Browse(mdns::kBrowseNew, "15:KVR-4321", kLoopback, 0);
    Browse(mdns::kBrowseNew, "15:KVR-4321", kLoopback, 1);
    Browse(mdns::kBrowseNew, "1B:GEX-77", kLoopback, 0);
    Resolve("15:KVR-4321", kLoopback, 0, Ipv4(192, 0, 2, 21), 5353, {"ser=4321", "hw=KVR"});
    Resolve("1B:GEX-77", kLoopback, 0, Ipv4(192, 0, 2, 22), 5353, {"ser=77"});
    GetDiscoveryLogEvents().OnLog(2, "Server startup complete. Host name is fake-host.local.");
    GetDiscoveryLogEvents().OnLog(1, "Withdrawing address record for 192.0.2.9 on eth9.");
    GetDiscoveryLogEvents().OnLog(0, "Host name conflict, retrying with fake-host-2");
    // The log lines must be listed before the second picture is taken.
    Settle();
    m_dialog.ShowWindow();
    // Only the saving is checked; how the window looks is left to whoever opens the pictures.
    EXPECT_TRUE(m_dialog.grab().save(qrntest::ArtefactPath(QStringLiteral("discovery_dialog_devices.png"))));
    m_dialog.findChild<QTabWidget*>(QStringLiteral("201"))->setCurrentIndex(1);
    EXPECT_TRUE(m_dialog.grab().save(qrntest::ArtefactPath(QStringLiteral("discovery_dialog_messages.png"))));
}

} // namespace
