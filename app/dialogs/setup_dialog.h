#pragma once

#include <QDialog>

#include <functional>

class CDeviceConfig;
class CListViewFormState;
class QCloseEvent;
class QShowEvent;
class TRegistry;

// The lifecycle a setup window shares with the others. OK (done with
// Accepted) goes to the window's own OK work, which ends with CloseAccepted;
// every way of closing runs FormClose once per opening and drops the edited
// configuration's identifier changes; the help button opens the window's help
// page; and the first show of an opening places the window on its stored
// rectangle where one is kept, else centred on its owner.
class TSetupDialog : public QDialog {
public:
    ~TSetupDialog() override;

    int HelpContext = 0;

    // Opens the help page of HelpContext.
    void ButtonHelpClick();
    // Whether OK may close the window: by default, that the channel count of
    // the edited configuration holds.
    virtual bool FormCloseQuery();
    void done(int result) override;

protected:
    explicit TSetupDialog(QWidget* owner, int helpContext = 0, Qt::WindowFlags flags = {});

    // The state whose window rectangle the window opens on (not owned; null:
    // centred on the owner).
    void KeepRectIn(CListViewFormState* state) { m_rectState = state; }
    CListViewFormState* RectState() const { return m_rectState; }
    // The configuration the window edits (not owned; null: none). Its
    // identifier changes served this window only: every close drops them, and
    // so does the window's end when it was not closed.
    void EditConfiguration(CDeviceConfig* config) { m_editedConfig = config; }

    // OK's work: commits, asks the close query and, when it may, calls
    // CloseAccepted. By default OK closes at once.
    virtual void OkRequested();
    // The close work, with whether the window closes with OK.
    virtual void FormClose(bool ok);
    // Whether the window may close now at all; false keeps it open whichever
    // way the close came.
    virtual bool MayClose();
    // The first show of each opening; by default only PlaceWindow.
    virtual void FormShow();

    // The stored rectangle, else centred on the owner.
    void PlaceWindow();
    // The placement kept under the key of the user's settings, else that size
    // centred on the owner; settings that cannot be read leave it there.
    // `read` then gets the open key (null without one) for what the window
    // keeps beside its placement.
    void PlaceFromSettings(const QString& key, int width, int height,
                           const std::function<void(TRegistry*)>& read = {});
    // Keeps the placement under the key, with what `write` adds; settings that
    // cannot be written keep nothing.
    void KeepPlacementInSettings(const QString& key, const std::function<void(TRegistry&)>& write = {});
    // Ends OK's work: runs the close work and closes accepted.
    void CloseAccepted();
    // Runs the close work unless this opening has run it already; for
    // destructors, where the base's own cannot reach the window's override.
    void CloseOnce(bool ok);
    // Whether this opening's close work has run.
    bool Closed() const { return m_closed; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CListViewFormState* m_rectState = nullptr;
    CDeviceConfig* m_editedConfig = nullptr;
    bool m_closed = false;
    bool m_shown = false;
};
