#pragma once

#include "shiftlights/light_renderers.h"
#include "shiftlights/pattern_colour_chooser.h"

#include <QDialog>

#include <array>
#include <memory>

class CDeviceConfig;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QWidget;
class TPatternComboBox;
class TStdChannelField;
class TUpDown;

// Edits one pattern entry of a shift light module on a working copy, with a
// live preview of the true and false cases; the caller's entry is written
// only when OK passes every check. YRK-C modules get the preset page only.
class TFormShiftLightPattern : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 1071;
    static constexpr int kDesignedWidth = 994;
    static constexpr int kDesignedHeight = 373;
    static constexpr int kLightColumn = 44;
    static constexpr int kMinPeriod = 20;
    static constexpr int kMaxPeriod = 65520;

    TFormShiftLightPattern(QWidget* owner, std::int16_t moduleType, YRK_PATTERN& entry, CDeviceConfig* config);
    ~TFormShiftLightPattern() override;

    // Handlers.
    void ButtonSelectEnableChanClick();
    void ButtonOkClick();
    void ButtonHelpClick();
    void UpdateEvent();
    void UpDownPeriodClick();
    void EditPeriodExit(QLineEdit* sender);
    void EditBrightnessExit(QLineEdit* sender);
    void TimerRefreshTimer();

    const YRK_PATTERN& WorkingCopy() const { return m_pattern; }
    // 0 when the text is no number; else rounded down to 20 and limited.
    int ValidatePeriodEdit(QLineEdit* edit, bool showMessage);

    QTabWidget* PageControl1;
    QWidget* TabSheetBasic;
    QWidget* TabSheetAdvanced;
    QWidget* TabSheetQFX;
    TStdChannelField* EditChanEnable;
    QPushButton* ButtonSelectEnableChan;
    QComboBox* ComboBoxMode;
    QLabel* LabelColour1;
    QLabel* LabelBrightness1;
    QLabel* LabelBrightnessPercent1;
    TLightShape* ShapeColour1;
    QComboBox* ComboBoxColour1;
    QLineEdit* EditBrightness1;
    TUpDown* UpDownBrightness1;
    QLabel* LabelColour2;
    QLabel* LabelBrightness2;
    QLabel* LabelBrightnessPercent2;
    TLightShape* ShapeColour2;
    QComboBox* ComboBoxColour2;
    QLineEdit* EditBrightness2;
    TUpDown* UpDownBrightness2;
    std::array<QCheckBox*, kMaxLights> CheckBoxPT{};
    std::array<TLightShape*, kMaxLights> ShapePT{};
    std::array<TPatternComboBox*, kMaxLights> ComboBoxP1{};
    std::array<TPatternComboBox*, kMaxLights> ComboBoxP2{};
    QLabel* LabelPattern1;
    QLabel* LabelPattern2;
    QLabel* LabelPeriod1;
    QLabel* LabelPeriod2;
    QLineEdit* EditPeriod1;
    QLineEdit* EditPeriod2;
    TUpDown* UpDownPeriod1;
    TUpDown* UpDownPeriod2;
    QLabel* Labelms1;
    QLabel* Labelms2;
    QCheckBox* CheckBoxApplyBitMask;
    QLineEdit* EditBitMask;
    QCheckBox* CheckBoxExclusive;
    QCheckBox* CheckBoxEnableFalseControl;
    QLabel* LabelColourOff;
    QLabel* LabelBrightnessOff;
    QLabel* LabelBrightnessPercentOff;
    TLightShape* ShapeColourOff;
    QComboBox* ComboBoxColourOff;
    QLineEdit* EditBrightnessOff;
    TUpDown* UpDownBrightnessOff;
    QLabel* LabelOffLightsUsed;
    std::array<QCheckBox*, kMaxLights> CheckBoxPF{};
    std::array<TLightShape*, kMaxLights> ShapePF{};
    TStdChannelField* EditChanEnableQFX;
    QPushButton* ButtonSelectEnableChanQFX;
    std::array<QRadioButton*, 4> RadioButtonPattern{};
    std::array<QLabel*, 4> ImagePattern{};
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;
    QTimer* TimerRefresh;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildBasicPage();
    void BuildAdvancedPage();
    void BuildPresetPage();
    void AddColourRow(QWidget* parent, int y, const QString& caption, const QString& brightnessCaption,
                      QLabel*& label, QLabel*& brightnessLabel, QLabel*& percent, TLightShape*& swatch,
                      QComboBox*& list, QLineEdit*& edit, TUpDown*& upDown, const QString& suffix);
    void LoadPattern();
    void StorePattern();
    void LoadPresetPattern();
    void StorePresetPattern();
    void LoadPresetImages();
    void UpdateControlStates();
    void UpdatePreview();
    bool ValidateEdits(QLineEdit* only);
    bool ValidatePattern();
    bool IsFlash() const;
    void PaintPatternItem(QPainter& painter, const QRect& rect, int index, bool disabled) const;

    CDeviceConfig* m_config; // not owned
    YRK_PATTERN& m_entry;    // the caller's
    std::int16_t m_moduleType;
    YRK_PATTERN m_pattern;
    YRKPattern::CControlGroup<QComboBox> m_pattern1;
    YRKPattern::CControlGroup<QComboBox> m_pattern2;
    YRKPattern::CControlGroup<QCheckBox> m_trueLights;
    YRKPattern::CControlGroup<QCheckBox> m_falseLights;
    YRKPattern::CControlGroup<TLightShape> m_trueShapes;
    YRKPattern::CControlGroup<TLightShape> m_falseShapes;
    std::unique_ptr<CYRKShapeRenderer> m_truePreview;
    std::unique_ptr<CYRKShapeRenderer> m_falsePreview;
    std::array<std::unique_ptr<YRKPattern::CColourController>, 3> m_colours;
    bool m_loading = true;
};
