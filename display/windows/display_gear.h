#pragma once

#include "display/windows/display_mode_tabs.h"

#include <array>

class QLineEdit;

// The centre item of a display mode: the channel shown in the middle of
// the display, normally the gear.
class TFormDisplayGear : public TFormDisplayModeTabs {
    Q_OBJECT
public:
    TFormDisplayGear(CDeviceConfig* config, QWidget* owner, int mode);

    void SelectButtonClick();

    QLineEdit* ChannelEdit;
    QPushButton* SelectButton;

protected:
    void InitialiseItemControls() override;
    void LoadItem() override;
    void StoreItem() override;
    void ShowItem() override;
    bool ValidateItem() override;

private:
    std::array<std::uint8_t, display_records::kGearSize> m_buffer {};
};
