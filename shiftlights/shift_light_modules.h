/*
 * Declares a dialog that edits two shift light modules through one set of controls. A whole
 * SHIFT_LIGHT_MODULES record is held by value, and m_current picks the module that Current() hands
 * out, with Other() giving its counterpart. Click and change handlers are public, as are the
 * widget pointers, while the record, the per-module side stores and the row pictures stay private.
 */
#pragma once

#include "app/dialogs/setup_dialog.h"
#include "shiftlights/light_renderers.h"

#include <array>
#include <memory>
#include <vector>

class CDeviceConfig;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabBar;
class QTimer;
class TListView;
class TStdChannelField;

// Edits the shift light module record of a configuration: per module its
// type, CAN bus and id, brightness, active-patterns channel and the ordered
// pattern list, each row with a live picture of its lights. The image is
// written only by OK; channel changes are committed or discarded on close.
class TFormShiftLightModules : public TSetupDialog {
    Q_OBJECT
public:
    // The two default channels are also the starting values of BrightnessStore, so a new store
    // begins with a channel number other than 0.
    static constexpr std::int16_t kDefaultBrightnessChannel = 8123;
    static constexpr std::int16_t kDefaultDualChannel = 9149;
    static constexpr std::int16_t kActivePatternsChannel = 8127;

    TFormShiftLightModules(QWidget* owner, CDeviceConfig* config);
    ~TFormShiftLightModules() override;

    void ComboBoxYRKTypeChange();
    void ComboBoxCANBusChange();
    void CheckBoxAltCANIDClick();
    void TabControlChange();
    void RadioButtonBLTypeClick();
    void BttnBrightnessChannelSelectorClick();
    void BttnBrightnessHighLowChannelSelectorClick();
    void CheckBoxActiveChanClick();
    void ButtonSelectActiveChanClick();
    void ButtonAddClick();
    void ButtonEditClick();
    void ButtonRemoveClick();
    void ButtonRemoveAllClick();
    void ButtonMoveUpClick();
    void ButtonMoveDownClick();
    void TimerRefreshTimer();
    void ButtonPreviewClick();
    void ButtonOKClick();

    // Returns a reference to the live record, not a snapshot: later edits show through it, and it
    // is valid only as long as the dialog exists.
    const SHIFT_LIGHT_MODULES& WorkingCopy() const { return m_record; }
    // Draws row's true (column 1) or false (column 2) picture.
    void DrawPatternCell(QPainter& painter, const QRect& rect, int row, int column, const QColor& text) const;

    QTabBar* TabControl;
    QComboBox* ComboBoxYRKType;
    QLabel* LabelCANBus;
    QComboBox* ComboBoxCANBus;
    QCheckBox* CheckBoxAltCANID;
    TListView* ListViewPatterns;
    QPushButton* ButtonAdd;
    QPushButton* ButtonEdit;
    QPushButton* ButtonRemove;
    QPushButton* ButtonRemoveAll;
    QPushButton* ButtonMoveUp;
    QPushButton* ButtonMoveDown;
    QRadioButton* RadioButtonBLFixed;
    QRadioButton* RadioButtonBLChannel;
    QRadioButton* RadioButtonBLDual;
    QSlider* TrackBarBLBrightness;
    QLabel* LabelBLBrightness;
    TStdChannelField* EditBrightnessChannel;
    QPushButton* BttnBrightnessChannelSelector;
    TStdChannelField* EditBrightnessHighLowChannel;
    QPushButton* BttnBrightnessHighLowChannelSelector;
    QLabel* LabelBLHigh;
    QLabel* LabelBLLow;
    QSlider* TrackBarBLBrightnessHigh;
    QSlider* TrackBarBLBrightnessLow;
    QLabel* LabelBLBrightnessHigh;
    QLabel* LabelBLBrightnessLow;
    QCheckBox* CheckBoxActiveChan;
    TStdChannelField* EditActiveChan;
    QPushButton* ButtonSelectActiveChan;
    QPushButton* ButtonPreview;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;
    QTimer* TimerRefresh;

protected:
    void FormShow() override;
    void FormClose(bool ok) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Has room for a fixed level, a channel and a dual channel with its high and low levels side
    // by side, so one store can hold values for all of these at once.
    struct BrightnessStore {
        std::int16_t Channel = kDefaultBrightnessChannel;
        std::int16_t Fixed = 0;
        std::int16_t DualChannel = kDefaultDualChannel;
        std::int16_t High = 0;
        std::int16_t Low = 0;
    };
    // Owns both pictures of one list row. The unique pointers make a row movable but not copyable,
    // and a picture keeps its address when the vector of rows grows.
    struct PatternRow {
        std::unique_ptr<CYRKCanvasRenderer> TruePicture;
        std::unique_ptr<CYRKCanvasRenderer> FalsePicture;
    };

    SHIFT_LIGHT_MODULE& Current() { return m_record.Modules[m_current]; }
    // Works for exactly two modules: 0 gives 1 and 1 gives 0. Neither accessor checks the index,
    // and a value of 2 would ask for element -1 here.
    SHIFT_LIGHT_MODULE& Other() { return m_record.Modules[1 - m_current]; }
    void ShowModule();
    void CompactEntries();
    void RebuildPatternList();
    void EnableControls();
    void EnableBrightnessControls();
    void UpdateAltCanIdBox();
    void ShowChannelNames();
    void SetTrackBar(QSlider* bar, int value);
    void TrackBarChanged(QSlider* bar, int value);
    int RowCount() const;
    int SelectedRow() const;
    void SelectRow(int row);
    void EditEntry(int index);

    CDeviceConfig* m_config; // not owned
    SHIFT_LIGHT_MODULES m_record;
    int m_current = 0;
    std::array<SHIFT_LIGHT_MODULE, 2> m_generalSets{};
    std::array<SHIFT_LIGHT_MODULE, 2> m_yrkcSets{};
    std::array<std::int16_t, 2> m_previousType{};
    bool m_presetsInserted = false;
    // The empty braces still run the member initialisers of BrightnessStore, so both elements
    // start with the default channels and with levels of 0.
    std::array<BrightnessStore, 2> m_brightness{};
    std::vector<PatternRow> m_rows;
    bool m_showing = false;
};
