#include "app/shell/main_form_services.h"

#include "app/channels/channel_report.h"
#include "app/dialogs/not_available.h"
#include "app/printing/summary_print_generator.h"
#include "channels/dictionary/channel_list_filers.h"
#include "config/comms_device_type_list.h"
#include "conversion/config_upgrade.h"
#include "details/details_collection.h"
#include "platform/exception.h"

namespace {

// The channel dictionary, the device type lists, the event check and the
// upgrade of stored configuration files are the real ones; the rest stand in.
class MainFormServices : public IMainFormServices {
public:
    bool ChannelDictionaryLoaded() override { return GetChannelListFiler()->IsLoaded(); }
    SummaryPrintGeneratorPtr CreateChannelReportPrintGenerator(CKvrConfigTree& tree) override
    {
        return SummaryPrintGeneratorPtr(new CChannelReportPrintGenerator(tree), [](ISummaryPrintGenerator* generator) {
            delete static_cast<CChannelReportPrintGenerator*>(generator);
        });
    }
    bool CheckChannels(CDeviceConfig&, bool withMessages) override
    {
        if (withMessages) {
            ShowNotAvailable(QStringLiteral("Check Channels"));
            return false;
        }
        // The status bar then claims no problem it cannot know of.
        LogNotAvailable(QStringLiteral("The channel check"));
        return true;
    }
    void RunConfigUpgrade(const std::string& markerName, const std::string& folder) override
    {
        CConfigUpgradeRoutine(markerName, folder).Run();
    }
    void LoadCommsDeviceTypeLists() override { ::LoadCommsDeviceTypeLists(); }
    bool EventSettingsOutOfDate() override { return IsEventOutOfDate(); }
};

IMainFormServices*& Installed()
{
    static IMainFormServices* services = nullptr;
    return services;
}

} // namespace

IMainFormServices& GetMainFormServices()
{
    static MainFormServices standIn;
    return Installed() ? *Installed() : standIn;
}

IMainFormServices* SetMainFormServices(IMainFormServices* services)
{
    IMainFormServices* previous = Installed();
    Installed() = services;
    return previous;
}
