/*
 * Implements IMainFormServices by passing each call on to the channel filer, the report generator,
 * the upgrade routine, the device-type lists or the event check. One static object with no data
 * members serves every caller of ProgramMainFormServices and is made on the first call.
 */
#include "app/shell/main_form_services.h"

#include "app/channels/channel_report.h"
#include "app/printing/summary_print_generator.h"
#include "channels/dictionary/channel_list_filers.h"
#include "config/comms_device_type_list.h"
#include "conversion/config_upgrade.h"
#include "details/details_collection.h"

namespace {

// The channel dictionary, the device type lists, the event check and the
// upgrade of stored configuration files.
class MainFormServices : public IMainFormServices {
public:
    bool ChannelDictionaryLoaded() override { return GetChannelListFiler()->IsLoaded(); }
    SummaryPrintGeneratorPtr CreateChannelReportPrintGenerator(CKvrConfigTree& tree) override
    {
        // The deleter casts back to the concrete class before deleting, so destruction does not
        // depend on the interface having a virtual destructor.
        return SummaryPrintGeneratorPtr(new CChannelReportPrintGenerator(tree), [](ISummaryPrintGenerator* generator) {
            delete static_cast<CChannelReportPrintGenerator*>(generator);
        });
    }
    void RunConfigUpgrade(const std::string& markerName, const std::string& folder) override
    {
        CConfigUpgradeRoutine(markerName, folder).Run();
    }
    // The leading :: picks the free function; without it the method would call itself without end.
    void LoadCommsDeviceTypeLists() override { ::LoadCommsDeviceTypeLists(); }
    bool EventSettingsOutOfDate() override { return IsEventOutOfDate(); }
};

} // namespace

IMainFormServices& ProgramMainFormServices()
{
    static MainFormServices services;
    return services;
}
