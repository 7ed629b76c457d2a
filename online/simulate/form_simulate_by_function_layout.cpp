// How the user arranges the simulation window (channel panel, common area,
// splitters) and the settings in which that arrangement is kept.
#include "online/simulate/form_simulate_by_function.h"

#include "platform/registry.h"
#include "telemetry/gauges/form_channel_grid.h"
#include "telemetry/gauges/form_gauges.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace {

// Saved under ActivePage for tabs 0 and 1. Loading compares only with the warnings marker, so any
// other text selects tab 0.
const QString kRealTimePage = QStringLiteral("<REAL_TIME>");
const QString kWarningsPage = QStringLiteral("<WARNINGS>");

} // namespace

void TFormSimulateByFunction::HideShowChannels()
{
    // isHidden reports the panel's own flag, not whether it is on screen, so the toggle also works
    // while the window itself is not shown yet.
    const bool show = ChannelPanel->isHidden();
    ChannelPanel->setVisible(show);
    ChannelsButton->setText(show ? QStringLiteral("Hide &Channels") : QStringLiteral("Show &Channels"));
    SetActionPanelPos();
}

void TFormSimulateByFunction::MenuItemCommonClick()
{
    MenuItemCommon->setChecked(!MenuItemCommon->isChecked());
    ApplyCommonPanel();
}

void TFormSimulateByFunction::ApplyCommonPanel()
{
    const bool shown = MenuItemCommon->isChecked();
    // Leaving when nothing changes protects m_savedCommonHeight: a second hide would otherwise
    // overwrite it with a measurement of a panel that is already hidden.
    if (shown == !CommonOuterPanel->isHidden())
        return;
    if (shown) {
        CommonOuterPanel->show();
        const int total = SplitterH->height();
        // The clamp covers a splitter that has shrunk since the panel was hidden. With a height of
        // 600, a saved 150 gives 450 and 150, while a saved 700 becomes 600 and leaves 0 for the
        // upper part.
        const int common = std::clamp(m_savedCommonHeight, 0, total);
        SplitterH->setSizes({total - common, common});
    } else {
        // Measured before hiding, and with the splitter handle included: a panel of 150 with a
        // handle of 5 is kept as 155.
        m_savedCommonHeight = CommonOuterPanel->height() + SplitterH->handleWidth();
        CommonOuterPanel->hide();
    }
    // SaveLayoutSettings takes ShowCommonPanel from this inner panel, so it has to change together
    // with the outer one.
    CommonPanel->setVisible(shown);
}

void TFormSimulateByFunction::SetActionPanelPos()
{
    // The buttons' row lays out the action panel beside the channels button.
    ActionPanel->updateGeometry();
}

void TFormSimulateByFunction::ButtonPopup(QToolButton* button)
{
    // The item's state is worked out at each popup because it depends on the current selection.
    // Tab 0 needs a positive channel id for which CheckChannelSimulation returns 0, tabs above 1
    // need a selected gauge, and on tab 1 the item stays disabled.
    if (button == UtilitesButton) {
        bool enable = false;
        if (PageControl->currentIndex() == 0)
            enable = m_channelGrid && m_channelGrid->GetSelectedChannelId() > 0 &&
                     CheckChannelSimulation(static_cast<std::int16_t>(m_channelGrid->GetSelectedChannelId())) == 0;
        else if (PageControl->currentIndex() > 1)
            enable = GetSelectedGauge() != nullptr;
        EnterValueMenuItem->setEnabled(enable);
    }
    if (QMenu* menu = button->menu())
        menu->popup(button->mapToGlobal(button->rect().bottomLeft()));
}

void TFormSimulateByFunction::LoadLayoutSettings(TRegistry& reg)
{
    // The common panel is restored first, since the height step below gives the lower part space
    // only if that panel is not hidden. A value that is absent leaves the present arrangement as
    // it is.
    if (reg.ValueExists(QStringLiteral("ShowCommonPanel"))) {
        MenuItemCommon->setChecked(reg.ReadBool(QStringLiteral("ShowCommonPanel")));
        ApplyCommonPanel();
    }
    if (reg.ValueExists(QStringLiteral("TelemetryHeight"))) {
        // With a splitter height of 600 and the common panel shown, a stored 400 gives 400 and
        // 200; a stored 800 leaves 0 for the lower part and is cut to 600.
        int height = std::max(reg.ReadInteger(QStringLiteral("TelemetryHeight")), TabbedPanel->minimumHeight());
        const int total = SplitterH->height();
        const int rest = CommonOuterPanel->isHidden() ? 0 : std::max(0, total - height);
        height = std::min(height, total);
        SplitterH->setSizes({height, rest});
    }
    if (reg.ValueExists(QStringLiteral("ChannelWidth"))) {
        // The panel's minimum wins over a smaller stored width: 50 stored, a minimum of 120 and a
        // total of 1000 give 120 and 880.
        const int width = std::max(reg.ReadInteger(QStringLiteral("ChannelWidth")), ChannelPanel->minimumWidth());
        const int total = SplitterV->width();
        SplitterV->setSizes({width, std::max(0, total - width)});
    }
    if (reg.ValueExists(QStringLiteral("ShowChannels"))) {
        // Set to the opposite, then toggled as the button does.
        ChannelPanel->setVisible(!reg.ReadBool(QStringLiteral("ShowChannels")));
        // Going through the toggle also brings the button's caption into line with the panel.
        HideShowChannels();
    }
    if (reg.ValueExists(QStringLiteral("RealTimeSort")) && m_channelGrid) {
        const int order = reg.ReadInteger(QStringLiteral("RealTimeSort"));
        m_channelGrid->SetSortOrder(order, nullptr);
        QAction* const items[] = {MenuItemSortName, MenuItemSortAbbreviation, MenuItemSortDataType};
        // Orders 0 to 2 index the three menu items; another stored number still goes to the grid
        // but checks no item.
        if (order >= 0 && order <= 2)
            items[order]->setChecked(true);
    }
    // Pane files need the gauge layout files, which are not available yet.
    if (reg.ValueExists(QStringLiteral("FileCount"))) {
        // Only the presence of FileCount matters here, not its number. The warnings tab is chosen
        // only while it is visible, otherwise tab 0 is.
        const QString active = reg.ValueExists(QStringLiteral("ActivePage"))
                                   ? reg.ReadString(QStringLiteral("ActivePage"))
                                   : QString();
        int index = 0;
        if (active == kWarningsPage && PageControl->isTabVisible(1))
            index = 1;
        PageControl->setCurrentIndex(index);
        // setCurrentIndex signals no change when the index is already current, so the pane is
        // updated explicitly.
        UpdateActivePane();
    }
}

void TFormSimulateByFunction::SaveLayoutSettings(TRegistry& reg)
{
    int telemetryHeight = TabbedPanel->height();
    if (!MenuItemCommon->isChecked())
        telemetryHeight = std::max(0, TelemPanel->height() - m_savedCommonHeight);
    // This test comes last and wins: with the lower panel hidden, the full splitter height is
    // stored whatever was computed above.
    if (CommonOuterPanel->isHidden())
        telemetryHeight = SplitterH->height();
    reg.WriteBool(QStringLiteral("ShowChannels"), !ChannelPanel->isHidden());
    reg.WriteInteger(QStringLiteral("ChannelWidth"), ChannelPanel->width());
    reg.WriteInteger(QStringLiteral("TelemetryHeight"), telemetryHeight);
    reg.WriteBool(QStringLiteral("RealTimeVisible"), PageControl->isTabVisible(0));
    reg.WriteBool(QStringLiteral("ShowCommonPanel"), !CommonPanel->isHidden());
    if (m_channelGrid)
        reg.WriteInteger(QStringLiteral("RealTimeSort"), m_channelGrid->GetSortOrder());
    // Panes are kept by their layout files, which are not available yet.
    reg.WriteInteger(QStringLiteral("FileCount"), 0);
    // For an index other than 0 or 1 the old marker is deleted, so that a later load does not
    // reopen a page from an earlier save.
    const int index = PageControl->currentIndex();
    if (index == 0)
        reg.WriteString(QStringLiteral("ActivePage"), kRealTimePage);
    else if (index == 1)
        reg.WriteString(QStringLiteral("ActivePage"), kWarningsPage);
    else if (reg.ValueExists(QStringLiteral("ActivePage")))
        reg.DeleteValue(QStringLiteral("ActivePage"));
}
