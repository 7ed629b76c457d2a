#include "setup/outputs/form_aux_output_mode_editor.h"

#include "app/channels/channel_assignment.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper.h"
#include "device/auxiliary_mode.h"
#include "device/device_config.h"
#include "device/device_pin.h"
#include "device/quarn_device.h"
#include "foundation/prompt.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

namespace {

const char* const kCancelProperty = "kvrCancelButton";

} // namespace

CAuxOutputModeEditorForm::CAuxOutputModeEditorForm(QWidget* owner) : QWidget(owner)
{
    // Blends into the panel that hosts it.
    setAutoFillBackground(false);
}

void CAuxOutputModeEditorForm::MarkCancelButton(QWidget* button)
{
    button->setProperty(kCancelProperty, true);
}

bool CAuxOutputModeEditorForm::IsCancelButton(const QWidget* widget)
{
    return widget && widget->property(kCancelProperty).toBool();
}

CDeviceConfig* CAuxOutputModeEditorForm::ConfigOf(IAuxiliaryMode& mode)
{
    IOutputPin* pin = mode.GetOutputPin();
    IQuarnDevice* device = pin ? pin->GetDevice() : nullptr;
    return device ? device->GetConfig() : nullptr;
}

bool CAuxOutputModeEditorForm::ChannelUnits(std::int16_t id, DisplayUnits& units) const
{
    const ChannelList* channels = m_config ? m_config->GetChannelList() : nullptr;
    if (id <= 0 || channels == nullptr || !channels->HasChannel(id))
        return false;
    units = channels->GetDisplayUnits(id);
    return true;
}

bool CAuxOutputModeEditorForm::IsGenerated(std::int16_t id) const
{
    CDeviceConfigHelper* helper = m_config ? m_config->GetHelper() : nullptr;
    return helper == nullptr || helper->IsChannelAvailable(id);
}

void CAuxOutputModeEditorForm::ShowName(QLineEdit* field, std::int16_t id) const
{
    ShowChannelName(m_config, field, id);
}

bool CAuxOutputModeEditorForm::Pick(CHANX& channel, bool& textsChanged)
{
    textsChanged = false;
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    return PickChannel(owner, channel.ID, 0, -1, m_config, &textsChanged);
}

void CAuxOutputModeEditorForm::Inform(const QString& text, QWidget* focus)
{
    ShowMessageBox(text, windowTitle(), MB_OK | MB_ICONINFORMATION);
    if (focus)
        focus->setFocus();
}

bool CAuxOutputModeEditorForm::AskChangeSelection(const QString& text, QWidget* focus)
{
    if (ShowMessageBox(text, windowTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1) != IDYES)
        return false;
    if (focus)
        focus->setFocus();
    return true;
}

void CAuxOutputModeEditorForm::WatchExit(QLineEdit* edit)
{
    edit->installEventFilter(this);
}

bool CAuxOutputModeEditorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the window or opening a menu is not leaving the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            auto* edit = static_cast<QLineEdit*>(watched);
            if (edit->isEnabled() && !edit->text().isEmpty() && !IsCancelButton(QApplication::focusWidget()))
                ValidateOnExit(edit);
        }
    }
    return QWidget::eventFilter(watched, event);
}
