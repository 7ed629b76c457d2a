#pragma once

#include "setup/calculations/lap_time_number_settings.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QWidget;
class TFormConditionPanel;
template <class Dev>
class CDeviceConfigT;
class CDeviceConfig;
struct Dev_WFT;

// Where the configuration takes the Beacon channel from.
struct BeaconChannelSource {
    bool Can = false;
    bool Rs232 = false;
    bool Digital = false;
    bool Speed = false;
    bool Switch = false;
    bool Input = false;
};

// What the lap time and number window works through: a working copy of the
// document's lap settings, written back by Commit, and the channel, beacon
// and unit services the window needs. Lives as long as its window; the
// document holds one more identifier-change level meanwhile, so that the
// window's added and removed outputs count as generated or not.
class CLapTimeNumberHelper {
public:
    // The document must be the KVR logger's; title captions the messages.
    CLapTimeNumberHelper(CDeviceConfig* document, QString title);
    ~CLapTimeNumberHelper();
    CLapTimeNumberHelper(const CLapTimeNumberHelper&) = delete;
    CLapTimeNumberHelper& operator=(const CLapTimeNumberHelper&) = delete;

    LAP_TIME_NUMBER_SETTINGS Settings{};

    void Commit();
    bool CheckChannelLimit();
    bool IsChannelGenerated(std::int16_t id);
    void AddGeneratedChannel(std::int16_t id);
    std::string GetChannelName(std::int16_t id) const;
    std::string GetPointGeneratorChannelName() const;
    // The text naming what generates the channel; false when nothing does.
    bool GetChannelGenerator(std::int16_t id, std::string& text);
    // Gives a switched-on output its default channel unless another function
    // generates that one; always true.
    bool ApplyDefaultOutputChannel(const std::string& name, std::int16_t defaultChannel, std::int16_t& channel);

    void ClearResetConditions();
    void ClearPresetConditions(int counter);
    void SetPointGeneratorChannel(std::int16_t id) { Settings.GpsPointGeneratorInput.ID = id; }
    void ClearPointGeneratorChannel() { Settings.GpsPointGeneratorInput.ID = 0; }
    bool IsPushButtonTrigger() const { return Settings.GpsPointGeneratorInput.ID != 0; }
    void ResetGpsSettings();
    bool LapCounterOutputsClash() const;
    void UpdateLapSpeedDecimals();

    static void FillBeaconTypes(QComboBox& selector);
    static void SelectBeaconType(QComboBox& selector, int type);
    static bool IsBeaconType(const QComboBox& selector, int type);
    static int GetBeaconType(const QComboBox& selector);

    TFormConditionPanel* CreateConditionPanel(int capacity, QWidget* placeholder, const COMPARISON* comparisons,
                                              std::function<void()> onChange, QWidget* owner);

    bool GetBeaconChannelSource(BeaconChannelSource& source);
    static std::string SourceKindText(const BeaconChannelSource& source);
    // Warns when the Beacon channel does not come from where the beacon type
    // needs it; false only without a selector or radio buttons, and true
    // otherwise, unless the user cancels a wrong-source warning.
    bool CheckBeaconChannel(const QComboBox* selector, const QRadioButton* coordinate,
                            const QRadioButton* pushButton);
    void EditGpsCoordinates(QWidget* owner);

    void FillDistanceUnits(QComboBox& selector) const;
    static void ConvertRadiusText(QComboBox& selector, int& previousIndex, std::int32_t dataType,
                                  std::int16_t exponent, QLineEdit& radius);

private:
    int Warn(const std::string& text, const QString& caption, unsigned buttons) const;

    CDeviceConfigT<Dev_WFT>* m_document; // not owned
    QString m_title;
};
