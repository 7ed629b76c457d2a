#pragma once

#include "app/channels/channel_usage_frames.h"

#include <QWidget>

#include <cstdint>

class QSplitter;
class QTreeWidgetItem;

// The channels of a configuration tree chosen by a display option (all,
// incomplete, unused, one channel, a list of channels) and, for the selected
// one, the functions that generate and use it.
class TChannelSummaryFrame : public QWidget, public IChannelUsageSummaryFrame {
    Q_OBJECT
public:
    explicit TChannelSummaryFrame(QWidget* owner);

    TListView* ActiveChannelsLV;
    QSplitter* SplitterV;
    QWidget* DetailsPanel;
    TListView* SourceLV;
    QSplitter* SplitterH;
    TListView* DestLV;
    // Images 13 pixels high; hosts attach them to ActiveChannelsLV too.
    ImageList FrameImageList;

    QWidget* Widget() override { return this; }
    void SetShowDestinations(bool show) override;
    void SetShowSources(bool show) override;
    void SetDisplayOption(int option) override { m_displayOption = option; }
    // Fills ActiveChannelsLV; it holds at least one item when anything was listed.
    void Populate(CKvrConfigTree& tree) override;
    TListView* ChannelList() override { return ActiveChannelsLV; }
    const ImageList* FrameImages() const override { return &FrameImageList; }
    void SetFilter(const ChannelSelectFilter* filter) override { m_filter = filter; }
    QTreeWidgetItem* FindChannelItem(std::int16_t id) override;

    CKvrConfigTree* ConfigTree() const { return m_configTree; }
    int DisplayOption() const { return m_displayOption; }
    bool ShowSources() const { return m_showSources; }
    bool ShowDestinations() const { return m_showDestinations; }

    // Handlers.
    void PopulateDetails(QTreeWidgetItem* item, bool selected);
    void DispatchChannelDblClick(QObject* sender);
    void EnforceNoSelection(TListView* list);

private:
    void Arrange();
    bool IsCandidate(const RQVChannelOfKvr& channel) const;
    QTreeWidgetItem* AddItem(const RQVChannelOfKvr& channel, int data, int image);
    void SizeColumn(TListView* list, int captionWidth) const;

    CKvrConfigTree* m_configTree = nullptr; // not owned
    int m_displayOption = 0;
    bool m_showSources = false;
    bool m_showDestinations = false;
    const ChannelSelectFilter* m_filter = nullptr; // not owned
};
