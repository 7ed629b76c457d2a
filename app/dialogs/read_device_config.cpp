#include "app/dialogs/read_device_config.h"

#include "app/dialogs/application.h"
#include "app/dialogs/error_handler.h"
#include "app/dialogs/progress_simple.h"
#include "config/document/device_config_helper_t.h"
#include "foundation/nonblocking_modal_dlg_mgr.h"
#include "foundation/prompt.h"
#include "platform/exception.h"
#include "workflow/config_send_recv.h"

#include <QApplication>

#include <memory>

bool ReadDeviceConfigWithProgress(CDeviceConfigT<Dev_WFT>*& result)
{
    auto document = std::make_unique<CDeviceConfigT<Dev_WFT>>();
    CDeviceConfigHelperT<Dev_WFT>* helper = document->GetHelperT();
    if (helper == nullptr)
        return false;
    auto reader = std::make_unique<CxQVDeviceConfigSendRecv>(document.get());
    bool read = false;
    {
        QWidget* owner = QApplication::activeWindow();
        auto window = std::make_unique<TFormProgressSimple>(owner, false);
        window->SetOperation("Connecting...");
        IProgress* progress = window->GetProgress();
        CNonBlockingModalDlgMgr shown(std::move(window), owner);
        read = reader->GetConfiguration(progress, nullptr) != 0;
    }
    reader.reset();
    if (!read)
        return false;
    result = document.release();
    return true;
}
