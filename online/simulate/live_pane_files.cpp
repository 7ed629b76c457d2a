/*
 * Builds the tab pages that hold gauge panes and ties them to layout files on disk and to the
 * settings. NewPane makes each page; OpenTab, RestorePanes and AddDefaultPane call it and then
 * load a file into the page or note its index. Tab indexes 0 and 1 are fixed pages, so gauge pages
 * start at 2, and the index of the default page is shifted whenever a page before it is deleted.
 * RestorePanes has to run before AddDefaultPane, which does nothing once a page has come back from
 * the settings.
 */
#include "online/simulate/live_pane_files.h"

#include "app/dialogs/dialog_seam.h"
#include "app/files/file_dialogs.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "online/simulate/fill_layout.h"
#include "online/simulate/live_channels_pane.h"
#include "online/simulate/live_gauge_maker.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"
#include "telemetry/gauges/form_gauges.h"

#include <QFrame>
#include <QAction>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

namespace {

// These markers stand in ActivePage for the two fixed pages. They cannot clash with the names
// written for gauge pages, which are File1, File2 and so on.
const QString kRealTimePage = QStringLiteral("<REAL_TIME>");
const QString kWarningsPage = QStringLiteral("<WARNINGS>");

// Compares the files themselves, so two spellings of one path count as the same. An error, such as
// neither file existing, gives false instead of an exception.
bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), error);
    return !error && same;
}

} // namespace

TLivePaneFiles::TLivePaneFiles(TLiveChannelsPane& pane, ILiveChannelsHost& host, TLiveGaugeMaker& gauges)
    : m_pane(pane), m_host(host), m_gauges(gauges)
{
}

void TLivePaneFiles::BeginNaming()
{
    m_tabBaseName = "Untitled";
    m_tabCounter = 1;
}

void TLivePaneFiles::NewPane()
{
    QTabWidget* pages = m_pane.PageControl;
    auto* page = new QWidget(pages);
    // The page is not a tab yet, so count() leaves it out: with only the two fixed pages present
    // the first one is named Pane1.
    page->setObjectName(QStringLiteral("Pane%1").arg(pages->count() - 1));
    // The counter moves on for each page made under a base name, also for one that then shows a
    // file. After two restored files the next new page is "Untitled 3".
    const QString caption = m_tabBaseName.empty()
                                ? QStringLiteral("Untitled")
                                : AnsiToUnicode(m_tabBaseName) + QStringLiteral(" ") + QString::number(m_tabCounter++);
    auto* outer = new QWidget(page);
    outer->setObjectName(QStringLiteral("OuterPanel"));
    FillLayout(page)->addWidget(outer);
    auto* inner = new QFrame(outer);
    inner->setObjectName(QStringLiteral("InnerPanel"));
    inner->setFrameShape(QFrame::Panel);
    inner->setFrameShadow(QFrame::Sunken);
    inner->setLineWidth(2);
    FillLayout(outer)->addWidget(inner);
    // Called for its effect on the frame: inner->layout() below needs a layout to be there.
    FillLayout(inner, 2);
    auto* pane = new TFormGauges(inner, m_pane.GetRemoteController(), m_pane.SlotIds());
    pane->setWindowTitle(caption);
    inner->layout()->addWidget(pane);
    m_gauges.WirePane(pane);
    m_host.PreparePaneWindow(pane);
    const int index = pages->addTab(page, caption);
    pane->show();
    pages->setCurrentIndex(index);
    m_host.UpdateActivePane();
}

// Removes a gauge page and picks the page to show next. The fixed pages and indexes out of range
// are ignored.
void TLivePaneFiles::DeletePane(int pageIndex)
{
    QTabWidget* pages = m_pane.PageControl;
    if (pageIndex < 2 || pageIndex >= pages->count())
        return;
    // Looks for the next visible tab to the right, wrapping round to the start. With five visible
    // tabs, closing 3 finds 4, and closing 4 finds 0.
    int next = -1;
    for (int i = 1; i < pages->count() && next < 0; ++i) {
        const int candidate = (pageIndex + i) % pages->count();
        if (candidate != pageIndex && pages->isTabVisible(candidate))
            next = candidate;
    }
    QWidget* page = pages->widget(pageIndex);
    // This comes before the delete, while the page pointer is still valid.
    m_pane.ForgetPage(page);
    // Tabs after the removed one move down by one, so a default page at 4 becomes 3 when page 2
    // goes.
    if (pageIndex == m_defaultPaneIndex)
        m_defaultPaneIndex = -1;
    else if (m_defaultPaneIndex > pageIndex)
        --m_defaultPaneIndex;
    {
        // Keeps the tab widget from signalling a page change while the page is half removed;
        // PageRemoved follows once the indexes are settled.
        const QSignalBlocker quiet(pages);
        pages->removeTab(pageIndex);
        // removeTab only takes the page out of the tab widget; the delete destroys it along with
        // the pane inside it.
        delete page;
        // The index was found before the removal: closing 3 with 4 chosen shows the page that is
        // now 3.
        if (next > pageIndex)
            --next;
        if (next >= 0)
            pages->setCurrentIndex(next);
    }
    m_pane.PageRemoved();
}

void TLivePaneFiles::OpenTab()
{
    CQrnOpenDialog dialog(&m_pane, QStringLiteral("Telemetry Screen Layout"), QuarnTelemetryViewFilesDir,
                          TelemetryViewFilesDir, "tvw2");
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    const std::string file = dialog.FileName;
    if (SameFile(file, CommonLayoutPath())) {
        ShowMessageBox(QStringLiteral("The common view file is already in use.\nPlease select a different file to open."),
                       QStringLiteral("Cannot open common view file"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The page is made only after the dialog and the common file check, so a cancelled or refused
    // open leaves no empty page behind.
    NewPane();
    auto* pane = qobject_cast<TFormGauges*>(m_pane.CurrentPane());
    if (pane == nullptr)
        return;
    pane->OpenLayout(file);
    // The tab text is a copy of the window title, so it is set again after each load or save.
    m_pane.PageControl->setTabText(m_pane.PageControl->currentIndex(), pane->windowTitle());
}

void TLivePaneFiles::SaveTab()
{
    auto* pane = qobject_cast<TFormGauges*>(m_pane.CurrentPane());
    if (pane == nullptr || pane == m_pane.CommonPane())
        return;
    pane->SaveLayout();
    m_pane.PageControl->setTabText(m_pane.PageControl->currentIndex(), pane->windowTitle());
}

void TLivePaneFiles::SaveAsTab()
{
    auto* pane = qobject_cast<TFormGauges*>(m_pane.CurrentPane());
    if (pane == nullptr || pane == m_pane.CommonPane())
        return;
    pane->SaveLayoutAs(std::string());
    m_pane.PageControl->setTabText(m_pane.PageControl->currentIndex(), pane->windowTitle());
}

void TLivePaneFiles::CloseTab()
{
    auto* pane = qobject_cast<TFormGauges*>(m_pane.CurrentPane());
    // QuerySaveLayout comes last in the test, so the common pane is not asked, and a false answer
    // keeps the page open.
    if (pane != nullptr && pane != m_pane.CommonPane() && pane->QuerySaveLayout())
        DeletePane(m_pane.PageControl->currentIndex());
}

void TLivePaneFiles::UpdatePaneMenus()
{
    const int index = m_pane.PageControl->currentIndex();
    // The default page can be saved under a name or closed, but plain Save stays off for it; on
    // pages 0 and 1 all three items are off.
    const bool fixed = index == 0 || index == 1 || index == m_defaultPaneIndex;
    if (fixed) {
        m_pane.SavePaneMenuItem->setEnabled(false);
        m_pane.SaveAsPaneMenuItem->setEnabled(index == m_defaultPaneIndex);
        m_pane.ClosePaneMenuItem->setEnabled(index == m_defaultPaneIndex);
    } else {
        m_pane.SavePaneMenuItem->setEnabled(true);
        m_pane.SaveAsPaneMenuItem->setEnabled(true);
        m_pane.ClosePaneMenuItem->setEnabled(true);
    }
    m_pane.AddButton->setEnabled(index != 0 && index != 1);
}

void TLivePaneFiles::AddDefaultPane()
{
    if (m_panesRestored)
        return;
    QTabWidget* pages = m_pane.PageControl;
    // NewPane shows the page it makes, so the page shown before is remembered and brought back.
    const int active = pages->currentIndex();
    NewPane();
    m_defaultPaneIndex = pages->count() - 1;
    pages->setCurrentIndex(active);
    m_host.UpdateActivePane();
}

std::string TLivePaneFiles::CommonLayoutPath() const
{
    return AppendPathName(GetNamedDirectory(17, true), m_pane.CommonLayoutFileName());
}

void TLivePaneFiles::LoadCommonPane()
{
    if (TFormGauges* common = m_pane.CommonPane())
        common->OpenLayout(CommonLayoutPath());
}

void TLivePaneFiles::SaveCommonPane()
{
    TFormGauges* common = m_pane.CommonPane();
    if (!common)
        return;
    // A common pane with no file name yet is saved to the common path.
    if (common->HasLayoutFileName())
        common->SaveLayout();
    else
        common->SaveLayoutAs(CommonLayoutPath());
}

void TLivePaneFiles::RestorePanes(TRegistry& reg)
{
    // Without a FileCount nothing changes, not even the page shown.
    if (!reg.ValueExists(QStringLiteral("FileCount")))
        return;
    QTabWidget* pages = m_pane.PageControl;
    const int count = reg.ReadInteger(QStringLiteral("FileCount"));
    const QString active =
        reg.ValueExists(QStringLiteral("ActivePage")) ? reg.ReadString(QStringLiteral("ActivePage")) : QString();
    int activeIndex = -1;
    for (int n = 1; n <= count; ++n) {
        const QString value = QStringLiteral("File%1").arg(n);
        // A gap in the numbering skips that entry only; later files are still loaded.
        if (!reg.ValueExists(value))
            continue;
        std::string file = UnicodeToAnsi(reg.ReadString(value));
        // Layouts of the older format were renamed with the new extension.
        if (file.size() >= 3 && file.compare(file.size() - 3, 3, "tvw") == 0)
            file += "2";
        NewPane();
        const int page = pages->count() - 1;
        if (TFormGauges* pane = m_pane.PaneWindows().back()) {
            pane->OpenLayout(file);
            pages->setTabText(page, pane->windowTitle());
        }
        // Set only when a page was really made, so a FileCount of 0 still lets AddDefaultPane add
        // its page.
        m_panesRestored = true;
        if (active == value)
            activeIndex = page;
    }
    if (active == kRealTimePage)
        activeIndex = 0;
    else if (active == kWarningsPage && pages->isTabVisible(1))
        activeIndex = 1;
    // Falls back to page 0 when ActivePage is missing, names a file that was not restored, or
    // means the warnings page while that tab is hidden.
    pages->setCurrentIndex(activeIndex >= 0 ? activeIndex : 0);
    m_host.UpdateActivePane();
}

void TLivePaneFiles::SavePanes(TRegistry& reg)
{
    QTabWidget* pages = m_pane.PageControl;
    // The panes that have a layout file, numbered in page order.
    int count = 0;
    bool activeNamed = false;
    const int current = pages->currentIndex();
    for (int page = 2; page < pages->count(); ++page) {
        // The pane sits several widgets below the page, and findChild searches all levels.
        auto* pane = pages->widget(page)->findChild<TFormGauges*>();
        if (!pane || !pane->HasLayoutFileName())
            continue;
        // The count rises only for pages with a file, so the names have no gaps: if page 3 of
        // pages 2 to 4 has no file, pages 2 and 4 become File1 and File2.
        const QString value = QStringLiteral("File%1").arg(++count);
        reg.WriteString(value, AnsiToUnicode(pane->GetLayoutFileName()));
        if (page == current) {
            reg.WriteString(QStringLiteral("ActivePage"), value);
            activeNamed = true;
        }
    }
    // RestorePanes reads no further than this count, so higher File values left from an earlier
    // save have no effect.
    reg.WriteInteger(QStringLiteral("FileCount"), count);
    if (activeNamed)
        return;
    // A gauge page without a file cannot be named, so an old ActivePage is deleted; otherwise the
    // next restore could show the wrong page.
    if (current == 0)
        reg.WriteString(QStringLiteral("ActivePage"), kRealTimePage);
    else if (current == 1)
        reg.WriteString(QStringLiteral("ActivePage"), kWarningsPage);
    else if (reg.ValueExists(QStringLiteral("ActivePage")))
        reg.DeleteValue(QStringLiteral("ActivePage"));
}

// Stops at the first pane that answers false. The panes after it are not asked, and whatever
// earlier ones saved stays saved.
bool TLivePaneFiles::QuerySaveLayouts()
{
    for (TFormGauges* pane : m_pane.PaneWindows()) {
        if (!pane->QuerySaveLayout())
            return false;
    }
    return true;
}
