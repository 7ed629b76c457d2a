#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/references/ident_set.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

class CChannelListFiler;
class CDeviceConfig;
class ChannelSelectFilter;
class TChannelSelect;
class TStdButton;

// Asked before OK closes the dialog with the chosen id and the caller's
// context; false keeps the dialog open (the callback tells the user why).
using ChannelValidator = std::function<bool(std::int16_t id, int context)>;

// The modal dialog that returns one channel id, picked in the channel
// picker panel. In all-channels mode it refuses a channel that something
// else already generates. "Edit..." opens the channel's settings.
class TFormChannelSelect : public TSetupDialog {
    Q_OBJECT
public:
    // The picker over the filer (not owned).
    TFormChannelSelect(QWidget* owner, CChannelListFiler* filer, bool allowEdit, const IdentSet& channelIds,
                       bool availableOnly, std::int16_t currentChannel);
    // The picker over the configuration (not owned, may be null); its filer serves "Edit...".
    TFormChannelSelect(QWidget* owner, CDeviceConfig* config, bool allowEdit, const IdentSet& channelIds,
                       bool availableOnly, std::int16_t currentChannel);
    ~TFormChannelSelect() override;

    QWidget* ButtonPanel;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;
    TStdButton* ButtonSettings;
    QWidget* ChannelPanel;
    // Owned; a child of ChannelPanel.
    TChannelSelect* ChannelSelect;

    // A channel's settings were stored through "Edit...".
    bool ChannelsEdited = false;

    // The picked channel; 0 without a picker.
    std::int16_t GetSelectedChannel() const;
    void SetExcludedDataTypes(const std::set<std::int32_t>& dataTypes);
    // Offers only channels of these data types; an empty set offers all.
    void SetAvailableChannels(const std::set<std::int32_t>& dataTypes);
    // Takes ownership.
    void AddFilter(std::unique_ptr<ChannelSelectFilter> filter);
    // Selects the channel and tells the user when it is not offered.
    void SelectChannel(std::int16_t id, std::int16_t categoryId);
    // Opens on the search page with the text searched for; "" changes nothing.
    void SearchFor(const QString& text);
    void SetAlreadyGeneratedMessage(const QString& text);
    void SetValidator(ChannelValidator validator, int context);

    CChannelListFiler* Filer() const { return m_filer; }
    std::int16_t CurrentChannel() const { return m_currentChannel; }
    bool AvailableOnly() const { return m_availableOnly; }
    bool AllowEdit() const { return m_allowEdit; }
    int ValidatorContext() const { return m_validatorContext; }

    // Handlers.
    void FormCreate();
    void PageChange();
    void EnableButtons();
    void ButtonOkClick();
    void ButtonSettingsClick();
    void FormClose(bool ok) override;

protected:

private:
    TChannelSelect* Build(std::unique_ptr<TChannelSelect> picker);

    CChannelListFiler* m_filer = nullptr; // not owned
    std::int16_t m_currentChannel;
    bool m_availableOnly;
    bool m_allowEdit;
    ChannelValidator m_validator;
    int m_validatorContext = 0;
};
