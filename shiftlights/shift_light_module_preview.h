#pragma once

#include "shiftlights/light_renderers.h"

#include <QDialog>

#include <array>
#include <memory>

class CDeviceConfig;
class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimer;

// Tries out all the pattern entries of one module together: ticking an entry
// makes its condition true, and the row of lights shows what the module would
// display, animated every 20 ms.
class TFormShiftLightModulePreview : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 1072;
    static constexpr int kLightSpacing = 36;

    // The module is copied once; the document names the enable channels.
    TFormShiftLightModulePreview(QWidget* owner, CDeviceConfig* config, const SHIFT_LIGHT_MODULE& module);
    ~TFormShiftLightModulePreview() override;

    void CheckListBoxClickCheck();
    void TimerRefreshTimer();
    void ButtonHelpClick();

    QListWidget* CheckListBox;
    std::array<TLightShape*, kMaxLights> Shapes{};
    QTimer* TimerRefresh;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<CYRKShapeRenderer> m_renderer;
};
