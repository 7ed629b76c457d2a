#pragma once

#include "logging/logging_rates.h"

#include <QDialog>
#include <QString>

#include <vector>

class CDeviceConfig;
class QLabel;
class QListWidget;
class TListView;
class TStdButton;

// Gives one logging rate to the selected channels of the logging list: only
// rates that suit every channel's source are offered, the dictionary's
// default is marked, and a rate outside a channel's recommended range is
// asked about first. The channels are the caller's and change only on OK.
class TFormLoggingChannel : public QDialog {
    Q_OBJECT
public:
    // At least one channel; the configuration is a KVR one, not owned.
    TFormLoggingChannel(QWidget* owner, CDeviceConfig* config, int baseRate, std::vector<LoggedChannel*> channels);

    void ButtonOkClick();
    void ButtonHelpClick();
    void FormShow();
    std::int16_t FirstChannelId() const;
    QString FirstChannelName() const;

    int HelpContext = 1059;

    QLabel* LabelChannel;
    QListWidget* ListBoxRate;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildRateList();
    QString ChannelName(std::int16_t id) const;
    QString RateName(std::int32_t code) const;

    std::vector<LoggedChannel*> m_channels; // the caller's
    CDeviceConfig* m_config;                // not owned
    int m_baseRate;
};

// Asks before several logged channels are removed, listing them.
class TFormMultiRemoveConfirm : public QDialog {
    Q_OBJECT
public:
    explicit TFormMultiRemoveConfirm(QWidget* owner);

    void AddChannel(const QString& text);

    TListView* ListViewChannels;
    TStdButton* ButtonYes;
    TStdButton* ButtonNo;

protected:
    void showEvent(QShowEvent* event) override;
};
