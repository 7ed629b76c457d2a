#pragma once

#include "app/dialogs/setup_dialog.h"
#include "device/device_config.h"
#include "display/display_records.h"
#include "display/display_section.h"
#include "display/panel_studio_channels.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CDisplayModeTexts;
class CListViewFormState;
class QAction;
class QComboBox;
class QTreeWidgetItem;
class TListView;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSlider;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableWidget;
template <class Dev>
class CDeviceConfigT;
struct Dev_WFT;

// The display setup: what the dash display shows in each of its three modes,
// the buttons and outputs common to the modes, the backlight and the Panel
// Studio channels. Works on a clone of the configuration; the display
// section is copied back only by an OK that passes every check.
class TFormDisplay : public TSetupDialog {
    Q_OBJECT
public:
    static constexpr int kModeTabCount = 3;
    static constexpr int kChannelsTab = 3;
    static constexpr int kBacklightTab = 4;
    static constexpr int kPanelStudioTab = 5;
    static constexpr int kPanelStudioSettingsTab = 6;

    // Clipboard kinds.
    enum : unsigned {
        ClipBarGraph = 1,
        ClipCentre = 2,
        ClipNumeric = 4,
        ClipNumericOverride = 8,
        ClipLine = 16,
        ClipOverrideLine = 32,
        ClipGainLoss = 64,
    };

    TFormDisplay(CDeviceConfigT<Dev_WFT>* config, QWidget* owner);
    // The window framework's owner-only form; no code uses it.
    explicit TFormDisplay(QWidget* owner);
    ~TFormDisplay() override;

    // Handlers.
    void TabChanged();
    void GridEnter(QTableWidget* grid);
    void GridSelectRow(QTableWidget* grid, int row);
    void GridDoubleClick(QTableWidget* grid);
    void ChangeButtonClick();
    void DeleteButtonClick();
    void UpBitBtnClick();
    void DownBitBtnClick();
    void MenuCopyClick();
    void MenuPasteClick();
    void UndoBitBtnClick();
    void OptionButtonClick();
    void CopyButtonClick();
    void OkButtonClick();
    void HelpButtonClick() { ButtonHelpClick(); }

    // The channel fields of the Channels and Panel Studio Settings tabs.
    enum ChannelField {
        ModeButton,
        NextLineButton,
        PrevLineButton,
        DisplayModeOutput,
        PageUp,
        PageDown,
        PageReset,
        DisplayPageOutput,
        kChannelFieldCount
    };
    void ChannelCheckBoxClick(int field);
    void ChannelSelectClick(int field);
    void BacklightRadioClick();
    void BacklightSelectClick(bool dual);
    void TrackBarChange();

    // Panel Studio Channels tab.
    static constexpr int kMaxPanelStudioChannels = 200;
    void ButtonAddChannelClick();
    void ButtonRemoveChannelClick();
    void ButtonRemoveAllChannelsClick();
    void ButtonChannelPropertiesClick();
    void ListViewColumnClick(int column);
    void ListViewSelectionChange();
    // True when the key was handled.
    bool ListViewKeyDown(int key, Qt::KeyboardModifiers modifiers);
    CPanelStudioChannels* PanelStudio() const { return m_panelStudio.get(); }

    int CurrentMode() const { return m_mode; }
    QTableWidget* CurrentGrid() const { return m_currentGrid; }
    unsigned ClipboardKinds() const { return m_clipKinds; }
    int PictureIndex() const { return m_picture; }
    // The working display section, lent through the clone's handle.
    CDisplaySection& WorkingSection() { return m_section; }

    QTabBar* TabControl;
    QStackedWidget* Pages;
    QWidget* DetailPanel;
    QWidget* ButtonsPanel;
    QWidget* PanelBacklight;
    QWidget* PanelDisplayCreator;
    QWidget* PanelDisplayCreatorSettings;
    QLabel* ModeText;
    QLabel* DisplayPaintBox;
    std::array<QFrame*, 6> Shapes {}; // top, middle and bottom, left and right
    QTableWidget* BarStringGrid;
    QTableWidget* CenterStringGrid;
    QTableWidget* TopStringGrid;
    QTableWidget* TopOverStringGrid;
    QTableWidget* LeftStringGrid;
    QTableWidget* LeftOverStringGrid;
    QTableWidget* RightStringGrid;
    QTableWidget* RightOverStringGrid;
    QLabel* BottomLabel;
    QTableWidget* BottomStringGrid;
    QTableWidget* BottomInfoStringGrid;
    QLabel* GainLossLabel;
    QTableWidget* GainLossStringGrid;
    QLabel* PageLabelLabel;
    QTableWidget* PageLabelStringGrid;
    QPushButton* ChangeButton;
    QPushButton* DeleteButton;
    QPushButton* UpBitBtn;
    QPushButton* DownBitBtn;
    QPushButton* CopyBitBtn;
    QPushButton* PasteBitBtn;
    QPushButton* UndoBitBtn;
    QPushButton* OptionButton;
    QPushButton* CopyButton;
    // Channels and Panel Studio Settings tabs, by ChannelField.
    std::array<QCheckBox*, kChannelFieldCount> ChannelCheckBoxes {};
    std::array<QLineEdit*, kChannelFieldCount> ChannelEdits {};
    std::array<QPushButton*, kChannelFieldCount> ChannelSelectButtons {};
    QLineEdit* EditNumPages;
    QCheckBox* CheckBoxPreservePage;
    // Backlight tab.
    QRadioButton* RadioButtonBLOff;
    QRadioButton* RadioButtonBLFixed;
    QRadioButton* RadioButtonBLVariable;
    QRadioButton* RadioButtonBLVariableHighLow;
    QLineEdit* EditBLChannel;
    QPushButton* BttnBrightnessChannelSelector;
    QLineEdit* EditBLHighLowChannel;
    QPushButton* BttnBrightnessHighLowChannelSelector;
    QSlider* TrackBarBLBrightness;
    QSlider* TrackBarBLBrightnessHigh;
    QSlider* TrackBarBLBrightnessLow;
    QLabel* LabelBLBrightness;
    QLabel* LabelBLBrightnessHigh;
    QLabel* LabelBLBrightnessLow;
    QLabel* LabelHighLowChannel;
    QLabel* LabelHighValue;
    QLabel* LabelLowValue;
    // Panel Studio Channels tab.
    TListView* ListViewChannels;
    QComboBox* ComboBoxCANBus;
    QLabel* LabelChannelsUsedRealTime;
    QPushButton* ButtonAddChannel;
    QPushButton* ButtonRemoveChannel;
    QPushButton* ButtonRemoveAllChannels;
    QPushButton* ButtonChannelProperties;
    QMenu* DefaultPopupMenu;
    QAction* MenuChange;
    QAction* MenuClear;
    QAction* MenuCopy;
    QAction* MenuPaste;
    QPushButton* OkButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;

protected:
    void OkRequested() override { OkButtonClick(); }
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class GridKind { None, BarGraph, Centre, GainLoss, Numeric, NumericOverride, Lines, OverrideLines, Label };

    void BuildControls();
    void FormCreate();
    void RebuildTabs();
    GridKind KindOf(const QTableWidget* grid) const;
    int PositionOf(const QTableWidget* grid) const;
    QTableWidget* NumericGrid(int position, bool overrides) const;
    std::vector<QTableWidget*> ModeGrids() const;
    int SelectedRow(const QTableWidget* grid) const;
    bool RowFilled(const QTableWidget* grid, int row) const;
    void SetPicture(int index);

    // The mode's record in a section.
    static CDisplayBytes ModeIn(CDisplayBytes section, int mode);
    CDisplayBytes ModeSettings(std::uint8_t* setup, int mode) const;
    // The bytes of the current grid's selected thing in the section lent,
    // with its clipboard kind.
    CDisplayBytes SelectedThing(CDisplayBytes section, unsigned& kind) const;

    // The grid fill.
    void ShowMode();
    // Each from the current mode's record, lent for the fill.
    void ShowNumeric(CDisplayBytes mode, int position);
    void ShowBarGraph(CDisplayBytes mode);
    void ShowCentre(CDisplayBytes mode);
    void ShowGainLoss(CDisplayBytes mode);
    void ShowBottomLines(CDisplayBytes mode);
    void FitColumns(QTableWidget* grid) const;
    void FitLineColumns(const std::array<int, 4>& widths);
    void SetRow(QTableWidget* grid, int row, const std::vector<std::string>& cells, std::int32_t object);

    void UpdateButtons();
    void UpdateClipboardButtons();
    void UpdateUndoButton();
    bool ClipboardFits() const;

    void SnapshotMode();
    void MarkChanged();
    void CommitUndo();
    void RefreshMode();
    void EditItem(QDialog& editor, const std::uint8_t* refreshNeeded);
    void MoveSelected(int step);
    void SwapOverrides(int position);
    void SwapLines(QTableWidget* grid, int row, int other);
    void CompactLines(int mode, QTableWidget* grid);
    void RecountUsed(std::uint8_t* setup) const;

    bool FormCloseQuery() override;

    // Channels, backlight and pages.
    void BuildCommonPanels();
    CDisplayBytes ChannelWord(std::uint8_t* setup, int field) const;
    // The field's channel word in the working section, read or written
    // through the handle at each use.
    std::int16_t WorkingChannel(int field);
    void SetWorkingChannel(int field, std::int16_t channel);
    void ClearWorkingChannel(int field);
    void FillChannelsTab();
    void FillBacklight();
    void FillPageTab();
    void EnableChannelFields();
    void EnableBacklight();
    void AssignDefaultOutput(int field);
    bool ConfirmInputChannel(QWidget* field, std::int16_t channel, const QString& label);
    bool IsGenerated(std::int16_t channel) const;
    // The checks and writes common to the modes, on the source's copy;
    // false stops the OK with the window open.
    bool CommitCommonSettings(std::uint8_t* source);

    // Panel Studio channels.
    void BuildPanelStudioPanel();
    void FillPanelStudio();
    void FillChannelList();
    void SetChannelItem(QTreeWidgetItem* item, CPanelStudioChannels::CChannel* channel) const;
    void ShowChannelCount();
    void UpdateChannelButtons();
    void SortChannelList();
    void RemoveChannels(bool all);
    void AddChannels();
    void CommitPanelStudio();

    CDeviceConfigT<Dev_WFT>* m_config = nullptr; // not owned
    std::unique_ptr<CDeviceConfig> m_clone;
    // The clone's display section is edited in place while the window lives,
    // only through its handle.
    CImageWriteHandle m_cloneImage;
    CDisplaySection m_section {m_cloneImage};
    std::unique_ptr<CDisplayModeTexts> m_texts;
    std::unique_ptr<CPanelStudioChannels> m_panelStudio;
    CListViewFormState* m_listState = nullptr; // not owned
    int m_sortColumn = 0;
    std::array<bool, 2> m_sortDescending {};
    std::vector<std::uint8_t> m_clipboard;
    std::vector<std::uint8_t> m_undo;
    std::vector<std::uint8_t> m_snapshot;
    unsigned m_clipKinds = 0;
    unsigned m_undoBits = 0;
    bool m_changed = false;
    int m_mode = 0;
    int m_picture = -1;
    QTableWidget* m_currentGrid = nullptr;
    QWidget* m_lastFocused = nullptr;
    std::int16_t m_backlightChannel = 2078;
    std::int16_t m_dualChannel = 9148;
    int m_brightness = 0;
    int m_brightnessHigh = 0;
    int m_brightnessLow = 0;
};
