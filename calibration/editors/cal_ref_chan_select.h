#pragma once

#include <QDialog>

#include <cstdint>
#include <set>

class CDeviceConfig;
class QGroupBox;
class TStdButton;
class TStdChannelField;

// "Select Compensation Channel": the cold-junction temperature channel of one
// or more thermocouple inputs. The window changes no pin; the caller reads
// the choice after OK.
class TFormKVRCalRefChanSelect : public QDialog {
    Q_OBJECT
public:
    // The configuration is not owned; excluded are the inputs' own channels.
    TFormKVRCalRefChanSelect(QWidget* owner, std::int16_t channelId,
                             const std::set<std::int16_t>& excludedChannels, CDeviceConfig* config);

    std::int16_t GetChannelId() const { return ChannelId; }

    QGroupBox* GroupBox1;
    TStdChannelField* EditChanReference;
    TStdButton* ButtonSelectJunctionTemp;
    QWidget* PanelButtons;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    int HelpContext = 0;

    void ButtonSelectJunctionTempClick();
    void ButtonOkClick();
    void ButtonHelpClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::int16_t ChannelId;
    CDeviceConfig* Config;
    std::set<std::int16_t> ExcludedChannels;
};
