#pragma once

#include <QString>

class QWidget;

// What the configuration workflow needs of the main window: the owner of its
// dialogs, the caption its boxes carry and that it sets for the current file,
// and the refreshes after the configuration or the history changed.
class IMainFormView {
public:
    virtual ~IMainFormView() = default;

    virtual QWidget* GetOwnerWidget() = 0;
    virtual QString GetApplicationTitle() = 0;
    virtual QString GetCaption() = 0;
    virtual void SetCaption(const QString& caption) = 0;
    // Menus and the channel-check status after the configuration changed.
    virtual void RefreshState() = 0;
    virtual void RefreshChannelCheckStatus() = 0;
    virtual void RebuildHistoryMenu() = 0;
    // What a send did, where the user looks once its windows are gone.
    virtual void ShowSendOutcome(const QString& text) = 0;
};
