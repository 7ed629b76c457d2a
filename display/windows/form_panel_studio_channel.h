#pragma once

#include "display/panel_studio_channels.h"

#include <QDialog>

#include <vector>

class CDeviceConfig;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The transmit rate of one or more Panel Studio channels. Changes only the
// channel objects it is handed, never the configuration.
class TFormPanelStudioChannel : public QDialog {
    Q_OBJECT
public:
    // Neither the configuration (used for names) nor the channels are owned.
    TFormPanelStudioChannel(QWidget* owner, CDeviceConfig* config,
                            const std::vector<CPanelStudioChannels::CChannel*>& channels);
    ~TFormPanelStudioChannel() override;

    void FormShow();
    void ButtonOkClick();

    QGroupBox* GroupBoxChannelProperties;
    QLabel* QuarnLabel1;
    QLabel* LabelRate;
    QLabel* LabelChannelName;
    QComboBox* ComboBoxRates;
    QWidget* ButtonPanel;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<CPanelStudioChannels::CChannel*> m_channels;
};
