#pragma once

#include "channels/chanx.h"
#include "channels/ui/channel_select_filter.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class CDeviceConfig;
class CTelemetry2;
class ITelemetrySetupHost;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TListView;
class TStdButton;

// Refuses the channels a telemetry list holds already, so the picker does
// not offer them.
class TelemetryChannelSelectFilter : public ChannelSelectFilter {
public:
    explicit TelemetryChannelSelectFilter(const std::vector<CHANX>& list) : m_list(list) {}
    bool Accept(std::int16_t id, const CHANNEL_LIST_ENTRY& entry) const override;

private:
    const std::vector<CHANX>& m_list;
};

// The first-generation telemetry page of the telemetry setup: the real-time
// and end-of-lap channel lists, the end-of-lap timing and the link
// parameters. It edits a copy of the record and writes it back on Commit.
class TFrameTelemetry : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxChannels = 128;

    explicit TFrameTelemetry(QWidget* parent = nullptr);

    // The record lies in the image of the telemetry setup's document; none of
    // them is owned. The host may be null (the frame's own window then
    // captions the messages).
    void Initialise(const std::uint8_t* record, CTelemetry2& telemetry, ITelemetrySetupHost* host);
    void LoadFromRecord();
    // Validates every field; false, with the record untouched, on the first failure.
    bool Commit();

    // One of the two channel lists and its controls.
    struct ChannelListPage {
        std::vector<CHANX> Entries;
        TListView* View = nullptr;
        QLabel* Used = nullptr;
        TStdButton* Add = nullptr;
        TStdButton* Remove = nullptr;
        TStdButton* RemoveAll = nullptr;
        TStdButton* Load = nullptr;
        TStdButton* SaveAs = nullptr;
        TStdButton* MoveUp = nullptr;
        TStdButton* MoveDown = nullptr;
        const char* DuplicateText = "";
    };

    const std::vector<CHANX>& RealTimeList() const { return m_realTime.Entries; }
    const std::vector<CHANX>& EndOfLapList() const { return m_endOfLap.Entries; }

    // The picker's check of a channel for the list: an id of 0 or below is
    // refused silently, one listed already with its message.
    bool CheckRealTimeDuplicate(std::int16_t id);
    bool CheckEndOfLapDuplicate(std::int16_t id);
    // Replaces the list by a telemetry setup file's channels; the file's
    // failure or a list longer than 128 is shown and the list stays.
    void LoadListFromFile(ChannelListPage& page, const std::string& fileName);
    ChannelListPage& RealTimePage() { return m_realTime; }
    ChannelListPage& EndOfLapPage() { return m_endOfLap; }

    QTabWidget* PageControl;
    QLabel* LabelMessageRate;
    QLineEdit* EditTransmitPoint;
    QLineEdit* EditRepeat;
    QCheckBox* CheckBoxEOLTxInterval;
    QLineEdit* EditEOLTxInterval;
    QLineEdit* EditInitialiserDelay;
    QLineEdit* EditTransmitDelay;
    QLineEdit* EditEncryption;
    QPlainTextEdit* MemoInitialiser;

    void ButtonAddRealTimeClick() { AddChannels(m_realTime); }
    void ButtonAddEndOfLapClick() { AddChannels(m_endOfLap); }
    void ButtonRemoveRealTimeClick() { RemoveSelected(m_realTime); }
    void ButtonRemoveEndOfLapClick() { RemoveSelected(m_endOfLap); }
    void ButtonRemoveAllRealTimeClick() { RemoveAll(m_realTime); }
    void ButtonRemoveAllEndOfLapClick() { RemoveAll(m_endOfLap); }
    void ButtonLoadRealTimeClick() { LoadList(m_realTime); }
    void ButtonLoadEndOfLapClick() { LoadList(m_endOfLap); }
    void ButtonSaveAsRealTimeClick() { SaveListAs(m_realTime); }
    void ButtonSaveAsEndOfLapClick() { SaveListAs(m_endOfLap); }
    void ButtonRealTimeMoveUpClick() { MoveSelected(m_realTime, -1); }
    void ButtonRealTimeMoveDownClick() { MoveSelected(m_realTime, 1); }
    void ButtonEndOfLapMoveUpClick() { MoveSelected(m_endOfLap, -1); }
    void ButtonEndOfLapMoveDownClick() { MoveSelected(m_endOfLap, 1); }
    void CheckBoxEOLTxIntervalClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildListPage(ChannelListPage& page, const char* suffix, bool realTime);
    QWidget* BuildEndOfLapSettings();
    QWidget* BuildParameters();
    QWidget* MessageOwner() const;
    QString Caption() const;

    void RefreshList(ChannelListPage& page);
    void SetListRow(ChannelListPage& page, int row);
    void UpdateCounts();
    void UpdateMessageRate();
    void UpdateButtons();
    void AddChannels(ChannelListPage& page);
    bool CheckDuplicate(const ChannelListPage& page, std::int16_t id);
    void RemoveSelected(ChannelListPage& page);
    void RemoveAll(ChannelListPage& page);
    void MoveSelected(ChannelListPage& page, int step);
    void LoadList(ChannelListPage& page);
    void SaveListAs(ChannelListPage& page);
    // All fields, or only the one edit given.
    bool Validate(QLineEdit* only = nullptr);
    bool ValidateEncryptionKey();
    std::string ChannelName(std::int16_t id) const;

    ChannelListPage m_realTime;
    ChannelListPage m_endOfLap;
    const std::uint8_t* m_record = nullptr;
    CDeviceConfig* m_document = nullptr;
    ITelemetrySetupHost* m_host = nullptr;
    std::vector<std::uint8_t> m_work;
    bool m_linkConfigured = false;
    std::int32_t m_bitRate = 0;
    double m_bitsPerByte = 0;
    bool m_streaming = false;
};
