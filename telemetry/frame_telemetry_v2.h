#pragma once

#include "config/telemetry/telemetry2.h"

#include <QWidget>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

template <class Dev>
class CTelemetry2T;
struct Dev_WFT;
class CListViewFormState;
class CMainFormDeviceConfigHelper;
class ITelemetrySetupHost;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QTreeWidgetItem;
class TListView;
class TStdButton;
class TStdCheckBox;

// The W5 telemetry page of the telemetry setup: the channels by group with
// their rates, filters and aliases, the link load, the telemetry parameters
// and the link security. Channel edits act on the telemetry setup at once;
// parameters and security reach the configuration on Apply.
class TFrameTelemetryV2 : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPasswordPlaceholder = "**********";

    explicit TFrameTelemetryV2(QWidget* parent = nullptr);

    // None of them is owned; host and helper may be null.
    void Init(ITelemetrySetupHost* host, CTelemetry2T<Dev_WFT>& telemetry, CMainFormDeviceConfigHelper* helper);
    void Activate();
    // True when everything was checked and saved; a refusal once saving
    // began leaves the configuration and the setup as they were before.
    bool Apply();
    void SaveSortState();

    QTabWidget* PageControl1;
    QLabel* LabelThroughput;
    QLabel* LabelChannelsUsedRealTime;
    TListView* ListViewChannels;
    TStdButton* ButtonAddChannel;
    TStdButton* ButtonRemoveChannel;
    TStdButton* ButtonRemoveAllChannels;
    TStdButton* ButtonChannelProperties;
    TStdButton* ButtonLoad;
    TStdButton* ButtonSaveAs;
    QPlainTextEdit* MemoInitialiser;
    QLineEdit* EditInitialiserDelay;
    QLineEdit* EditTransmitDelay;
    TStdCheckBox* CheckBoxEnableSecurity;
    QLineEdit* EditUserName;
    QRadioButton* PasswordBTN;
    QLineEdit* EditPassword;
    QLineEdit* EditConfirmPassword;
    QRadioButton* KeyBTN;
    QLineEdit* KeyFileEDT;
    TStdButton* CreateKeyBTN;
    TStdButton* ImportKeyBTN;
    TStdButton* GenerateSaltBTN;

    void ButtonAddChannelClick() { AddChannels(); }
    void ButtonRemoveChannelClick() { RemoveChannels(false); }
    void ButtonRemoveAllChannelsClick() { RemoveChannels(true); }
    void ChangeChannelPropertiesClick();
    void ButtonLoadClick();
    void ButtonSaveAsClick();
    void CheckBoxEnableSecurityClick();
    void OnCredentialTypeChanged();
    void OnKeyFileCreate();
    void OnKeyFileImport();
    void GenerateSaltBTNClick();
    void ListViewChannelsColumnClick(int column);

    // A W5 setup file's channels in place of the list; a refused file is
    // shown and changes nothing.
    void LoadSetupFile(const std::string& fileName);
    void SaveSetupFile(const std::string& fileName);
    // The channels of the list, in list order.
    std::vector<CTelemetry2::CChannel*> ListedChannels() const;
    QTreeWidgetItem* ItemOf(const CTelemetry2::CChannel* channel) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildRealTimePage();
    QWidget* BuildParametersPage();
    QWidget* BuildSecurityPage();
    QWidget* MessageOwner() const;
    QString Caption() const;

    void LoadFromConfig();
    void RestoreSortState();
    void FillChannelList();
    void AddChannelItem(CTelemetry2::CChannel* channel, int groupIndex);
    void SetChannelItem(QTreeWidgetItem* item, CTelemetry2::CChannel* channel);
    void UpdateChannelCount();
    void UpdateThroughput();
    void UpdateButtons();
    void AddChannels();
    void RemoveChannels(bool all);
    void SortList();
    std::vector<QTreeWidgetItem*> ChannelItems() const;
    std::vector<QTreeWidgetItem*> SelectedChannelItems() const;
    bool Validate(QLineEdit* only = nullptr);
    bool FailOnSecurityPage(const QString& text, QWidget* focus);
    bool CheckDuplicateChannels();
    bool ConfirmDistanceChannel();
    bool SaveToConfig();
    std::string ChannelName(std::int16_t id) const;
    std::string& KeptText(QLineEdit* edit);

    ITelemetrySetupHost* m_host = nullptr;
    CTelemetry2T<Dev_WFT>* m_telemetry = nullptr;
    CMainFormDeviceConfigHelper* m_helper = nullptr;
    const std::uint8_t* m_block = nullptr;
    bool m_linkConfigured = false;
    std::int32_t m_bitRate = 0;
    double m_bitsPerByte = 0;
    bool m_streaming = false;
    std::string m_name;
    std::string m_password;
    std::string m_confirm;
    std::string m_keyPath;
    // Set once the user types a password: only then is it the password.
    bool m_passwordEdited = false;
    CListViewFormState* m_listState = nullptr;
    int m_sortColumn = 0;
    bool m_sortDescending[5] = {};
    std::map<int, QTreeWidgetItem*> m_listGroups;
    int m_nextListGroup = 0;
};
