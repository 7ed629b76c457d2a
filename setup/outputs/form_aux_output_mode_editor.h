#pragma once

#include "channels/chanx.h"
#include "channels/units/display_units.h"
#include "setup/field_units.h"

#include <QWidget>

#include <cstdint>

class CDeviceConfig;
class IAuxiliaryMode;
class QLabel;
class QLineEdit;

// The base of the mode editors that the output settings window embeds under
// its mode choice. Channel picks go into the mode at once; every other value
// only through a successful ValidateAndStore.
class CAuxOutputModeEditorForm : public QWidget {
    Q_OBJECT
public:
    explicit CAuxOutputModeEditorForm(QWidget* owner);

    virtual void LoadFromMode() = 0;
    // False when a check failed: the editor has shown its message and focused
    // the control to correct, and nothing was written.
    virtual bool ValidateAndStore() = 0;

    // Marks the button whose press must not check the field being left.
    static void MarkCancelButton(QWidget* button);
    static bool IsCancelButton(const QWidget* widget);

protected:
    // The configuration of the mode's pin's device, or null.
    static CDeviceConfig* ConfigOf(IAuxiliaryMode& mode);
    CDeviceConfig* Config() const { return m_config; }
    void SetConfig(CDeviceConfig* config) { m_config = config; }

    // The channel's units when its dictionary lists it.
    bool ChannelUnits(std::int16_t id, DisplayUnits& units) const;
    // True without a configuration helper to ask.
    bool IsGenerated(std::int16_t id) const;
    void ShowName(QLineEdit* field, std::int16_t id) const;
    // Runs the picker on the reference; true when a channel was confirmed.
    // textsChanged reports that channel texts may have changed.
    bool Pick(CHANX& channel, bool& textsChanged);

    void Inform(const QString& text, QWidget* focus);
    // The "not being generated" question; true (focus moved) on Yes.
    bool AskChangeSelection(const QString& text, QWidget* focus);

    // Runs check on an edit the user leaves, unless the focus goes to Cancel.
    void WatchExit(QLineEdit* edit);
    virtual void ValidateOnExit(QLineEdit* edit) { (void)edit; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CDeviceConfig* m_config = nullptr; // not owned
};
