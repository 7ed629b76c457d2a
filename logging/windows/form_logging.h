#pragma once

#include "app/dialogs/setup_dialog.h"
#include "device/ident_change_scope.h"
#include "logging/logging_rates.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CConfigTreeBase;
class CDeviceConfig;
class CListViewFormState;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTreeWidgetItem;
class TFormConditionPanel;
class TListView;
class TStdButton;
class TStdCheckBox;
class TStdChannelField;
template <class Dev>
class CDeviceConfigT;
struct Dev_WFT;

// The logging setup of a KVR configuration: the normally logged channels with
// their rates and filters, the Base Rate, the conditions that start and stop
// logging, memory cycling and the eight status outputs, with an estimate of
// how long the logging memory lasts. Works on a copy of the logging block
// that only a fully checked OK writes back.
class TFormLogging : public TSetupDialog {
    Q_OBJECT
public:
    static constexpr int kStatusOutputs = 8;
    static constexpr int kMaxChannels = 1000;

    // The configuration is a KVR one (anything else gives an empty window
    // that changes nothing); not owned.
    TFormLogging(CDeviceConfig* config, QWidget* owner);
    ~TFormLogging() override;

    // The window's events.
    void ButtonOkClick();
    void LogMemEditChange();
    void StdCbBxLogRatesScaleChange();
    void CheckBoxOutChannelClick(QObject* sender);
    void ButtonSelectOutChannelClick(QObject* sender);
    // The logged-channel list's events.
    void ButtonAddNormalChannelClick();
    void ListViewNormalChannelsDblClick();
    void ButtonRemoveNormalChannelClick();
    void ButtonRemoveAllNormalChannelsClick();
    void ButtonLoadNormalChannelsClick();
    void ButtonSaveNormalChannelsClick();
    void ListViewNormalChannelsSelectItem();
    void ListViewNormalChannelsColumnClick(int column);
    void CheckBoxNormalFilterAllowedClick();

    // Whether a key typed into the memory entry is taken.
    bool LogMemEditKeyPress(QChar key) const;
    // The logging time of the list, as "00d14h47m28s"; stores its data per
    // frame in the working block.
    QString TimeAvailableText(const std::vector<LoggedChannel>& channels);
    // Bytes per frame of the list.
    std::int32_t ListDataRate(const std::vector<LoggedChannel>& channels);
    // Identifiers of 0 or below and channels already in the list are refused.
    bool AcceptPickedChannel(std::int16_t id);

    const std::vector<std::uint8_t>& WorkingBlock() const { return m_block; }
    std::vector<LoggedChannel> Channels() const;
    // The list itself, which the rows point into; RefreshList after a change.
    std::vector<std::unique_ptr<LoggedChannel>>& LoggedChannels() { return m_channels; }
    void RefreshList();
    // The list edits, with the most channels the list may then hold.
    void AddChannels(int limit);
    void LoadChannels(int limit);

    QWidget* ButtonBottomPanel;
    QLineEdit* LogMemEdit;
    QLabel* LabelMB;
    QLabel* LabelAvailableTime;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;
    QTabWidget* PageControl1;
    QWidget* TabSheetNormal;
    QWidget* TabSheetStartLogging;
    QWidget* TabSheetStatusChannels;
    QWidget* TabSheetOptions;
    TListView* ListViewNormalChannels;
    TStdButton* ButtonAddNormalChannel;
    TStdButton* ButtonChangeNormalChannel;
    TStdButton* ButtonRemoveNormalChannel;
    TStdButton* ButtonRemoveAllNormalChannels;
    TStdButton* ButtonLoadNormalChannels;
    TStdButton* ButtonSaveNormalChannels;
    TStdCheckBox* CheckBoxNormalFilterAllowed;
    TStdCheckBox* CheckBoxNormalCycle;
    QLabel* LabelChannelsUsed;
    QLabel* ImageNormalF;
    QLabel* LabelNormalF;
    QLabel* LabelStartCondition;
    QLabel* LabelStopCondition;
    QWidget* PanelStartCondition;
    QWidget* PanelStopCondition;
    TFormConditionPanel* StartPanel = nullptr;
    TFormConditionPanel* StopPanel = nullptr;
    QGroupBox* GroupBoxOutputChannels;
    std::array<TStdCheckBox*, kStatusOutputs> CheckBoxOut {};
    std::array<TStdChannelField*, kStatusOutputs> EditOut {};
    std::array<TStdButton*, kStatusOutputs> ButtonSelectOut {};
    QComboBox* StdCbBxLogRatesScale;

protected:
    void OkRequested() override { ButtonOkClick(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct StatusOutput {
        const char* name;
        std::int16_t defaultChannel;
        std::int16_t category;
        std::int32_t offset;
        int row;
        const char* suffix;
    };
    static const std::array<StatusOutput, kStatusOutputs> kOutputs;

    // The rate code a picked channel is added at, and counted at while only
    // picked: its default, at most 5000 per second, 25 per second for a
    // default of 20 that does not suit its source; the slowest for a default
    // outside the table or a channel the dictionary does not list. The tree
    // is built on first need and kept for the next pick.
    std::int16_t PickedRateCode(std::int16_t id, std::unique_ptr<CConfigTreeBase>& tree);
    void BuildNormalPage();
    void BuildConditionPage();
    void BuildStatusPage();
    void BuildOptionsPage();
    void BuildBottomPanel();
    void FormCreate();
    void FormShow() override;
    void FormClose(bool ok) override;

    void FillBaseRateCombo();
    void RefreshOutputsAndConditions();
    void UpdateSummary();
    bool CheckChannelLimit();
    bool CheckBeaconRate(std::vector<LoggedChannel*> channels, const QString& section, bool silent);
    void WriteListToBlock();
    bool FindStatusOutput(QObject* control, int& index) const;
    void EnableOutputControls();
    void AssignDefaultOutputChannel(int index);
    void LoadMemorySetting();
    void SaveMemorySetting();
    void RestoreListState();
    void SaveListState();

    void FillRow(int row, LoggedChannel* channel);
    void SetFilterIcon(int row, bool applied);
    void SortRows();
    void UpdateButtons();
    bool HasMultipleSelection() const;
    void UpdateFilterCheckBox();
    void ApplyFilterCheckBox();
    void ChangeRates();
    void RemoveSelectedChannels();
    void RemoveAllChannels();
    void SaveChannels();
    std::vector<int> SelectedRows() const;
    LoggedChannel* RowChannel(int row) const;
    QString ChannelName(std::int16_t id) const;
    bool IsChannelGenerated(std::int16_t id) const;
    std::int16_t OutputId(int index) const;
    void SetOutputId(int index, std::int16_t id);
    int BaseRate() const;

    CDeviceConfigT<Dev_WFT>* m_config; // not owned; null for another device
    std::vector<std::uint8_t> m_block;
    std::vector<std::unique_ptr<LoggedChannel>> m_channels;
    bool m_refreshing = false;
    bool m_settingFilter = false;
    bool m_closing = false;
    int m_sortColumn = 0;
    std::array<bool, 3> m_descending {};
    CListViewFormState* m_state = nullptr; // the program's
    QList<QIcon> m_images;
    CIdentChangeScope m_identChanges;
};
