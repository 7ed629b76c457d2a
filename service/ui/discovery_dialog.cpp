/*
 * Shows and hides the status window and carries engine events and log lines over to the window's
 * thread. The constructor builds the controls, then the view, and then joins the log; ShowWindow
 * joins the engine's events and fills the list, and HideWindow undoes both. Location events pass
 * through PostLocationChange, which ties each one to the session it was raised in, while log lines
 * skip that test and reach the view even when the window is hidden. Place records a control's
 * starting rectangle, from which resizeEvent works out the layout.
 */
#include "service/ui/discovery_dialog.h"

#include "service/common/debug_trace.h"
#include "service/common/resource_strings.h"
#include "service/crash/version_info.h"
#include "service/engine/discovery_engine.h"
#include "service/ui/discovery_view.h"
#include "service/ui/logo.h"
#include "service/ui/question_prompt.h"
#include "service/ui/ui_images.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>
#include <QTabWidget>

namespace qrn {

namespace {

// Dialog units of the window's 8-point font, in pixels.
QRect Units(int x, int y, int width, int height)
{
    // Units are 1.5 pixels across and 1.625 down, rounded: the window's 496 by 203 units become
    // 744 by 330 pixels.
    const auto across = [](int units) { return (units * 3 + 1) / 2; };
    const auto down = [](int units) { return (units * 13 + 4) / 8; };
    return QRect(across(x), down(y), across(width), down(height));
}

const QSize kInitialSize = Units(0, 0, 496, 203).size();

} // namespace

CDiscoveryDialog::CDiscoveryDialog(QWidget* parent) : QDialog(parent), m_initialSize(kInitialSize)
{
    setObjectName(QStringLiteral("990"));
    setWindowTitle(QStringLiteral("Quarn Device Discovery"));
    setSizeGripEnabled(false);
    InitControls();
    resize(m_initialSize);
    // The starting size is also the smallest, so the differences in resizeEvent do not go below 0.
    setMinimumSize(m_initialSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    // Joined last, so that m_view exists before a queued log line can use it.
    AddDiscoveryLogSink(this);
}

CDiscoveryDialog::~CDiscoveryDialog()
{
    // Both sinks go before the members do; calls still queued for this window are dropped by Qt
    // along with it.
    RemoveDiscoveryLogSink(this);
    if (m_engine)
        m_engine->RemoveSink(this);
}

void CDiscoveryDialog::Place(QWidget* widget, const QRect& rect, int follow)
{
    widget->setGeometry(rect);
    m_anchors.push_back({widget, rect, follow});
}

void CDiscoveryDialog::InitControls()
{
    m_title = new QLabel(QStringLiteral("Quarn Discovery"), this);
    m_title->setObjectName(QStringLiteral("202"));
    Place(m_title, Units(8, 8, 225, 10), kFixed);

    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("205"));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    Place(separator, Units(8, 24, 480, 2), kGrowX);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("201"));
    Place(m_tabs, Units(8, 30, 481, 146), kGrowX | kGrowY);

    m_warningIcon = new QLabel(this);
    m_warningIcon->setObjectName(QStringLiteral("203"));
    Place(m_warningIcon, Units(64, 179, 20, 20), kMoveY);

    m_logo = new CLogo(this);
    m_logo->setObjectName(QStringLiteral("204"));
    m_logo->setWindowTitle(QStringLiteral("Logo"));
    Place(m_logo, QRect(642, 5, m_logo->BitmapWidth(), m_logo->BitmapHeight()), kMoveX);

    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("1"));
    // Keeps Exit from becoming the default button when it has the focus, so Enter still presses
    // Hide.
    exit->setAutoDefault(false);
    Place(exit, Units(8, 182, 50, 14), kMoveY);
    connect(exit, &QPushButton::clicked, this, &CDiscoveryDialog::OnExit);

    auto* hide = new QPushButton(QStringLiteral("Hide"), this);
    hide->setObjectName(QStringLiteral("2"));
    hide->setDefault(true);
    Place(hide, Units(438, 182, 50, 14), kMoveX | kMoveY);
    connect(hide, &QPushButton::clicked, this, &CDiscoveryDialog::OnHide);

    m_grip = new QSizeGrip(this);
    m_grip->setObjectName(QStringLiteral("SizeGrip"));
    const QSize grip = m_grip->sizeHint();
    Place(m_grip, QRect(QPoint(m_initialSize.width() - grip.width(), m_initialSize.height() - grip.height()), grip),
          kMoveX | kMoveY);

    SetTitle();
    InitWarningIcon();
    // The view needs m_tabs for its pages and m_warningIcon for its updates, so it comes after
    // both.
    m_view = std::make_unique<CView>(*this, m_tabs);
    m_view->Init();
}

void CDiscoveryDialog::SetTitle()
{
    const CVersionInfo version;
    m_title->setText(QStringLiteral("%1 (%2)").arg(QString::fromStdWString(version.GetProductName()),
                                                   QString::fromStdWString(version.GetFileVersion())));
}

void CDiscoveryDialog::InitWarningIcon()
{
    // The system's default icon size.
    m_warningIcon->setPixmap(LoadServiceIcon(1001).pixmap(32));
    m_warningIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_warningIcon->hide();
}

// Works from the starting rectangles, not the current ones, so repeated resizing adds up no error.
// With the window 100 pixels wider and 50 taller, the tabs grow by 100 and 50, while Hide keeps
// its size and moves by as much.
void CDiscoveryDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int dx = width() - m_initialSize.width();
    const int dy = height() - m_initialSize.height();
    for (const CAnchor& anchor : m_anchors) {
        QRect rect = anchor.initial;
        rect.translate(anchor.follow & kMoveX ? dx : 0, anchor.follow & kMoveY ? dy : 0);
        rect.setWidth(rect.width() + (anchor.follow & kGrowX ? dx : 0));
        rect.setHeight(rect.height() + (anchor.follow & kGrowY ? dy : 0));
        anchor.widget->setGeometry(rect);
    }
}

void CDiscoveryDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (auto* hide = findChild<QPushButton*>(QStringLiteral("2")))
        hide->setFocus();
}

void CDiscoveryDialog::ShowWindow()
{
    ++m_session;
    m_listening = true;
    // The sink is added before the list is filled, so a location found in between still raises an
    // event; AddRow then finds its row if the fill had it too. A window shown twice joins once.
    if (!m_engine) {
        m_engine = CRef<CQrnDiscovery>::Adopt(GetDiscovery());
        m_engine->AddSink(this);
    }
    // Showing a visible window fills it afresh, never twice over.
    m_view->Clear();
    m_view->Fill();
    showNormal();
}

void CDiscoveryDialog::HideWindow()
{
    ++m_session;
    m_listening = false;
    if (m_engine) {
        m_engine->RemoveSink(this);
        m_engine = {};
    }
    m_view->Clear();
    hide();
}

void CDiscoveryDialog::OnExit()
{
    const QString text = QString::fromStdWString(LoadResourceString(IDS_EXIT_QUESTION));
    const QString caption = QString::fromStdWString(LoadResourceString(IDS_EXIT_CAPTION));
    if (AskQuestion(this, caption, text) != QuestionAnswer::Yes)
        return;
    HideWindow();
    // Queued, so the click handler returns to the event loop before the process starts to end.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void CDiscoveryDialog::OnHide()
{
    HideWindow();
}

void CDiscoveryDialog::closeEvent(QCloseEvent* event)
{
    // Ignored, so Qt does not close the window by itself; HideWindow does the hiding and also
    // leaves the engine.
    event->ignore();
    HideWindow();
}

void CDiscoveryDialog::reject()
{
    HideWindow();
}

void CDiscoveryDialog::PostLocationChange(std::function<void()> change)
{
    // Read on the raising thread; read inside the queued call, it would match whatever session was
    // then current.
    const unsigned session = m_session.load();
    QMetaObject::invokeMethod(
        this,
        [this, session, change = std::move(change)] {
            // The session alone is not enough: an event raised while HideWindow runs, after it
            // changed the counter, carries the current number, and m_listening stops it.
            if (m_listening && session == m_session.load())
                change();
        },
        Qt::QueuedConnection);
}

void CDiscoveryDialog::OnDeviceLocationAdded(const char* type, const char* name, const char* location)
{
    DebugTrace("Add location: service_type=%s, name=%s, location=%s\n", type, name, location);
    // The strings are copied because the queued call runs after this one has returned, when the
    // pointers may no longer hold.
    PostLocationChange([this, type = std::string(type), name = std::string(name), location = std::string(location)] {
        m_view->OnLocationAdded(type, name, location);
    });
}

void CDiscoveryDialog::OnDeviceLocationResolved(const char* type, const char* name, const char* location)
{
    DebugTrace("Location resolved: service_type=%s, name=%s, location=%s\n", type, name, location);
    PostLocationChange([this, type = std::string(type), name = std::string(name), location = std::string(location)] {
        m_view->OnLocationResolved(type, name, location);
    });
}

void CDiscoveryDialog::OnDeviceLocationRemoved(const char* type, const char* name, const char* location)
{
    DebugTrace("Remove location: service_type=%s, name=%s, location=%s\n", type, name, location);
    PostLocationChange([this, type = std::string(type), name = std::string(name), location = std::string(location)] {
        m_view->OnLocationRemoved(type, name, location);
    });
}

void CDiscoveryDialog::OnLog(std::int32_t level, const char* text)
{
    QMetaObject::invokeMethod(
        this, [this, level, text = std::string(text ? text : "")] { m_view->AddLogLine(level, text); },
        Qt::QueuedConnection);
}

} // namespace qrn
