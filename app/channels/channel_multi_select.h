#pragma once

#include "channels/references/ident_set.h"

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CDeviceConfig;
class ChannelSelectFilter;
class QLabel;
class QTreeWidgetItem;
class TChannelSelect;
class TListView;
class TStdButton;

// The modal dialog that builds a set of channel ids by moving channels from
// the channel picker into a list of selected channels. It changes the
// caller's set in place with every addition and removal.
class TFormChannelMultiSelect : public QDialog {
    Q_OBJECT
public:
    // May refuse an addition: the id and the callback context.
    using AddCheck = std::function<bool(std::int16_t id, int context)>;
    // Lets the caller write a read-out into the label: the id added (0 when
    // the dialog opens or an id is taken out), the context, the label and
    // the selection (none when the dialog opens).
    using SelectionChangedEvent =
        std::function<void(std::int16_t id, int context, QLabel* label, const IdentSet* selection)>;

    // The selection, item filter and configuration are not owned; the
    // configuration names the channels and its filer serves "Edit...".
    TFormChannelMultiSelect(QWidget* owner, IdentSet& selection, const ChannelSelectFilter* itemFilter,
                            unsigned maxChannels, CDeviceConfig* config, const IdentSet& channelIds,
                            bool availableOnly);
    ~TFormChannelMultiSelect() override;

    // Drag cursors of the selected list: one item or several.
    enum DragCursorKind { NoDragCursor = 0, SingleItemDragCursor = 1, MultipleItemsDragCursor = 2 };

    int HelpContext = 0;

    QWidget* ButtonPanel;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;
    TStdButton* ButtonSettings;
    QLabel* AvTimeLabel;
    QLabel* LabelAvailableTime;
    QLabel* AvMemLabel;
    QLabel* LogMemLabel;
    QWidget* SelectPanel;
    TListView* SelectedChannels;
    TStdButton* ButtonAddChannel;
    TStdButton* ButtonRemoveChannel;
    QWidget* ChannelPanel;
    // Why channels the user may look for are not offered; hidden while empty.
    QLabel* LabelNotOffered;
    // Owned; a child of ChannelPanel.
    TChannelSelect* ChannelSelect;

    AddCheck CanAddChannel;
    SelectionChangedEvent OnSelectionChanged;
    int CallbackContext = 0;
    // A channel's settings were stored through "Edit...".
    bool ChannelsEdited = false;

    // Lines that name the inactive inputs whose channels are not offered,
    // each with its channel, so that such a channel is known not to be
    // missing by chance; none hides the note.
    void ShowInactiveInputs(const QStringList& inputs);

    bool AddChannel(std::int16_t id);
    void RemoveItem(QTreeWidgetItem* item);
    void AddSelected();
    void RemoveSelected();
    void UpdateButtons();

    const IdentSet& Selection() const { return m_selection; }
    unsigned MaxChannels() const { return m_maxChannels; }
    bool AvailableOnly() const { return m_availableOnly; }
    DragCursorKind SelectedDragCursor() const { return m_dragCursor; }

    // Handlers.
    void FormCreate();
    void ButtonAddClick();
    void ButtonRemoveClick();
    void ButtonOkClick();
    void ButtonHelpClick();
    void ButtonSettingsClick();
    void SelectedChannelsEnter();
    void OnChannelCtrlPageChange();
    void OnFocusChange();
    // Drags dropped onto the selected list come from the picker's pages;
    // drags dropped onto the picker's lists come from the selected list.
    bool DragOverSelectedChans(QObject* source) const;
    void DragDropOntoSelectedChans(QObject* source);
    bool DragOverChanSelectCtrl(QObject* source) const;
    void DragDropOntoChanSelectCtrl(QObject* source);
    // True when the key was consumed.
    bool FormKeyDown(QObject* receiver, int key, Qt::KeyboardModifiers modifiers);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void WatchPickerControl(QWidget* control);
    bool IsPickerDropTarget(QObject* watched) const;
    bool ListHasFocus() const;
    QTreeWidgetItem* FindItem(std::int16_t id) const;

    IdentSet& m_selection; // the caller's
    unsigned m_maxChannels;
    CDeviceConfig* m_config; // not owned
    bool m_availableOnly;
    DragCursorKind m_dragCursor = NoDragCursor;
    std::vector<QWidget*> m_dropTargets;
};
