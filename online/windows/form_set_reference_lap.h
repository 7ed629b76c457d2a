#pragma once

#include "channels/units/display_units.h"
#include "online/online_device_access.h"
#include "online/windows/start_on_show_dialog.h"

#include <array>
#include <cstdint>
#include <memory>

class CDeviceConfig;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ReferenceLapFiler;

// The details of the reference lap file under the open dialog's selection:
// venue, date and time, driver, car, session, outing, lap, lap time, distance
// and comments, in that order.
class TReferenceLapPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFieldCount = 10;

    explicit TReferenceLapPreview(QWidget* parent);

    QFrame* FrameLine;
    std::array<QLabel*, kFieldCount> Labels;
    std::array<QLineEdit*, kFieldCount> Edits;
};

// Shows the details of the file, or ten empty fields for none or for a file
// that is not a reference lap, in the preview of the dialog.
void FillReferenceLapPreview(const QString& fileName, QWidget* dialog);
// Adds the preview to a non-native open dialog; it follows the selection.
void AddReferenceLapPreview(QFileDialog& dialog);

// "Set Reference Lap": shows the name of the reference lap the logger holds,
// lets the user choose a reference lap file, adjust its correction and
// beacon offset (saved back into the file) and send it to the logger.
class TFormSetReferenceLap : public TStartOnShowDialog {
public:
    static constexpr int kHelpTopic = 1100;
    static constexpr std::uint32_t kBlockSize = 30112;
    static constexpr std::uint32_t kNameOffset = 30008;
    static constexpr int kBeaconOffsetChannel = 125;

    // The configuration is not owned and may be null.
    TFormSetReferenceLap(QWidget* owner, CDeviceConfig* config);
    ~TFormSetReferenceLap() override;

    COnlineDeviceAccess& DeviceAccess() { return m_access; }
    bool HasFile() const { return m_filer != nullptr; }
    const DisplayUnits& GetCorrectionUnits() const { return m_correctionUnits; }
    const DisplayUnits& GetBeaconOffsetUnits() const { return m_beaconUnits; }

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* EditFileName;
    QPushButton* ButtonSelectFile;
    QLabel* LabelCorrection;
    QLineEdit* EditCorrection;
    QLabel* LabelCorrectionUnits;
    QLabel* LabelBeaconOffset;
    QLineEdit* EditBeaconOffset;
    QLabel* LabelBeaconOffsetUnits;
    QPushButton* ButtonSend;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

    void ButtonSelectFileClick();
    void ButtonSendClick();
    void ButtonCancelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape and the close box ask as Close does.
    void reject() override;

private:
    void ReadCurrentReferenceLap();
    void EnableFileControls(bool enable);

    COnlineDeviceAccess m_access;
    CDeviceConfig* m_config;
    std::unique_ptr<ReferenceLapFiler> m_filer;
    DisplayUnits m_correctionUnits;
    DisplayUnits m_beaconUnits;
};
