// How the user arranges the live channel windows (channel panel, common
// area, splitters) and the settings in which that arrangement is kept.
#include "online/simulate/live_channels_pane.h"

#include "app/controls/popup_place.h"

#include "online/simulate/simulation_window.h"
#include "online/simulate/simulate_device.h"
#include "online/windows/start_on_show_dialog.h"
#include "platform/registry.h"

#include "platform/ansi_text.h"
#include "platform/registry.h"
#include "telemetry/gauges/form_channel_grid.h"
#include "telemetry/gauges/form_gauges.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

// Reads isHidden() and not isVisible(), so the toggle is right even before the window itself is on
// screen. LoadLayoutSettings depends on this when it sets the opposite state and calls here.
void TLiveChannelsPane::HideShowChannels()
{
    const bool show = ChannelPanel->isHidden();
    ChannelPanel->setVisible(show);
    // Handle 1 is the one in front of the second widget; Qt keeps handle 0 hidden. The pointer is
    // null when the splitter has fewer than two widgets.
    if (QSplitterHandle* handle = SplitterV->handle(1))
        handle->setVisible(show);
    ChannelsButton->setText(show ? QStringLiteral("Hide &Channels") : QStringLiteral("Show &Channels"));
    SetActionPanelPos();
}

void TLiveChannelsPane::MenuItemCommonClick()
{
    MenuItemCommon->setChecked(!MenuItemCommon->isChecked());
    // ApplyCommonPanel takes the check mark as the wanted state, so the mark has to be flipped
    // first.
    ApplyCommonPanel();
}

void TLiveChannelsPane::ApplyCommonPanel()
{
    const bool shown = MenuItemCommon->isChecked();
    // Nothing to do when the panel already matches the mark. Without this return, a second call to
    // hide would overwrite m_savedCommonHeight with the height of a panel that is already hidden.
    if (shown == !CommonOuterPanel->isHidden())
        return;
    if (shown) {
        CommonOuterPanel->show();
        const int total = SplitterH->height();
        // The saved height may come from a taller window, so it is held to what the splitter has
        // now. With a total of 600, a saved 150 gives sizes 450 and 150, and a saved 800 gives 0
        // and 600.
        const int common = std::clamp(m_savedCommonHeight, 0, total);
        SplitterH->setSizes({total - common, common});
    } else {
        // The height must be read before the panel is hidden. The handle goes away with the panel,
        // so its width is counted in: a panel of 146 with a handle of 4 is saved as 150.
        m_savedCommonHeight = CommonOuterPanel->height() + SplitterH->handleWidth();
        CommonOuterPanel->hide();
    }
    CommonPanel->setVisible(shown);
}

void TLiveChannelsPane::SetActionPanelPos()
{
    // The buttons' row lays out the action panel beside the channels button.
    ActionPanel->updateGeometry();
}

bool TLiveChannelsPane::CanSpliiterVResize(int width) const
{
    // True while the splitter handle, the proposed width and the action panel, plus 12 pixels, end
    // left of the Close button. With a handle of 4, a width of 200 and an action panel of 300,
    // CloseB must start beyond 516.
    return SplitterV->handleWidth() + width + ActionPanel->width() + 12 < CloseB->x();
}

void TLiveChannelsPane::FormPanelResize(QWidget* panel)
{
    if (panel == nullptr)
        return;
    // A panel that is not a QFrame has no border to keep clear, so the inset stays 0.
    int inset = 0;
    if (auto* frame = qobject_cast<QFrame*>(panel))
        inset = frame->frameWidth();
    for (QObject* child : panel->children()) {
        auto* form = qobject_cast<TFormGauges*>(child);
        if (form == nullptr)
            continue;
        form->setGeometry(inset, inset, panel->width() - inset - 1, panel->height() - inset - 1);
        // The first TFormGauges among the children is the one fitted; the loop ends there.
        return;
    }
}

void TLiveChannelsPane::ButtonPopup(QToolButton* button)
{
    // The entry follows the tab. Tab 0 needs a selected channel with an id above 0 for which
    // CheckChannelSimulation answers 0, tabs past 1 need a selected gauge, and tab 1 leaves the
    // entry disabled.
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
        menu->popup(PopupPlaceFor(*button, menu->sizeHint()));
}

// Each setting is applied only if it is stored, so a missing one leaves the present layout alone.
// The common panel comes before the heights, because the split below depends on whether that panel
// is hidden.
void TLiveChannelsPane::LoadLayoutSettings(TRegistry& reg)
{
    if (reg.ValueExists(QStringLiteral("ShowCommonPanel"))) {
        MenuItemCommon->setChecked(reg.ReadBool(QStringLiteral("ShowCommonPanel")));
        ApplyCommonPanel();
    }
    if (reg.ValueExists(QStringLiteral("TelemetryHeight"))) {
        // The stored height is raised to the panel's minimum and then capped at the splitter's
        // height. With a total of 600, a stored 450 gives 450 and 150, while a stored 700 gives
        // 600 and 0. A hidden common panel gets 0 in either case.
        int height = std::max(reg.ReadInteger(QStringLiteral("TelemetryHeight")), TabbedPanel->minimumHeight());
        const int total = SplitterH->height();
        const int rest = CommonOuterPanel->isHidden() ? 0 : std::max(0, total - height);
        height = std::min(height, total);
        SplitterH->setSizes({height, rest});
    }
    if (reg.ValueExists(QStringLiteral("ChannelWidth"))) {
        const int width = std::max(reg.ReadInteger(QStringLiteral("ChannelWidth")), ChannelPanel->minimumWidth());
        const int total = SplitterV->width();
        SplitterV->setSizes({width, std::max(0, total - width)});
        FitChannelPanelToPicker();
    }
    if (reg.ValueExists(QStringLiteral("ShowChannels"))) {
        // Set to the opposite, then toggled as the button does.
        ChannelPanel->setVisible(!reg.ReadBool(QStringLiteral("ShowChannels")));
        // Going through the toggle keeps the splitter handle and the button's text in step with
        // the panel.
        HideShowChannels();
    }
    if (reg.ValueExists(QStringLiteral("RealTimeSort")) && m_channelGrid) {
        const int order = reg.ReadInteger(QStringLiteral("RealTimeSort"));
        m_channelGrid->SetSortOrder(order, nullptr);
        QAction* const items[] = {MenuItemSortName, MenuItemSortAbbreviation, MenuItemSortDataType};
        // The grid is given the stored order as it is, but only 0 to 2 have a menu item; the test
        // keeps other values from indexing past the array.
        if (order >= 0 && order <= 2)
            items[order]->setChecked(true);
    }
    m_files->RestorePanes(reg);
}

void TLiveChannelsPane::SaveLayoutSettings(TRegistry& reg)
{
    int telemetryHeight = TabbedPanel->height();
    if (!MenuItemCommon->isChecked())
        telemetryHeight = std::max(0, TelemPanel->height() - m_savedCommonHeight);
    // With the common panel hidden, the telemetry part is stored as the splitter's whole height,
    // whatever was worked out above.
    if (CommonOuterPanel->isHidden())
        telemetryHeight = SplitterH->height();
    reg.WriteBool(QStringLiteral("ShowChannels"), !ChannelPanel->isHidden());
    reg.WriteInteger(QStringLiteral("ChannelWidth"), ChannelPanel->width());
    reg.WriteInteger(QStringLiteral("TelemetryHeight"), telemetryHeight);
    reg.WriteBool(QStringLiteral("RealTimeVisible"), PageControl->isTabVisible(0));
    reg.WriteBool(QStringLiteral("ShowCommonPanel"), !CommonPanel->isHidden());
    // Without a grid there is no order to ask for, and the stored one is left as it was.
    if (m_channelGrid)
        reg.WriteInteger(QStringLiteral("RealTimeSort"), m_channelGrid->GetSortOrder());
    m_files->SavePanes(reg);
}
