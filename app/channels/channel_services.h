#pragma once

#include "app/channels/kvr_config_tree.h"

#include <QWidget>

#include <memory>
#include <string>

// The channel summary frame as the shell's dialogs place it: the channel list
// of a configuration tree, optionally with the functions using each channel.
class IChannelSummaryFrame {
public:
    virtual ~IChannelSummaryFrame() = default;
    // The frame's widget, a child of the parent it was made for.
    virtual QWidget* Widget() = 0;
    // TChannelSummaryFrame::SetShowDestinations
    virtual void SetShowDestinations(bool show) = 0;
    // TChannelSummaryFrame::SetDisplayOption: 1 = channels used but not generated.
    virtual void SetDisplayOption(int option) = 0;
    // TChannelSummaryFrame::Populate
    virtual void Populate(CKvrConfigTree& tree) = 0;
};

inline constexpr int ChannelSummaryUsedNotGenerated = 1;

// What the shell uses of the channel dictionary: its locale file setting and
// the channel summary frame. Tests may install fakes.
class IChannelServices {
public:
    virtual ~IChannelServices() = default;
    // The locale channel file named by the setting "Locale Channel List";
    // "<<none>>" or "" mean no locale file.
    virtual std::string GetLocaleChannelFileName() = 0;
    // Stores the name; "" is stored as "<<none>>". Read at the next start.
    virtual void SetLocaleChannelFileName(const std::string& name) = 0;
    // The locale file chooser, an open-file dialog in the locale channel files
    // folder; "" when the user cancels.
    virtual std::string SelectLocaleChannelFile(QWidget* owner) = 0;
    // A TChannelSummaryFrame placed in the parent.
    virtual std::unique_ptr<IChannelSummaryFrame> CreateChannelSummaryFrame(QWidget* parent) = 0;
};

inline constexpr const char* NoLocaleChannelFile = "<<none>>";

// The program's own: the locale file setting of the channel dictionary's
// locale layer and the shell's channel summary frame.
class CProgramChannelServices : public IChannelServices {
public:
    std::string GetLocaleChannelFileName() override;
    void SetLocaleChannelFileName(const std::string& name) override;
    std::string SelectLocaleChannelFile(QWidget* owner) override;
    std::unique_ptr<IChannelSummaryFrame> CreateChannelSummaryFrame(QWidget* parent) override;
};

// The services in use: the installed ones, else a CProgramChannelServices.
IChannelServices& GetChannelServices();
// Installs services (not owned; null brings back the program's own) and returns the previous ones.
IChannelServices* SetChannelServices(IChannelServices* services);
