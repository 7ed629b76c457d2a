#pragma once

#include <functional>
#include <memory>
#include <string>

class CDeviceConfig;
class ISlaveDevicesMgr;
class QWidget;

// What the import of dash configurations uses of subsystems that come after
// this folder; the program installs both at start-up, and either one used
// uninstalled raises EMissingWiring.

// The configuration conversion's import by file extension: a dash logger's
// or display module's configuration file into a new KVR configuration that
// the caller owns; false, document untouched, when it cannot. The file
// reader's exceptions pass through.
using DashConfigImporter = std::function<bool(const std::string& fileName, std::unique_ptr<CDeviceConfig>& document)>;
void SetDashConfigImporter(DashConfigImporter importer);
bool ImportDashConfigFile(const std::string& fileName, std::unique_ptr<CDeviceConfig>& document);

// The connections editor's properties window of one peripheral device,
// shown modally for a new device of the configuration under that manager.
enum class ConnectionPropsAnswer { Ok, Closed };
using ConnectionPropsWindow =
    std::function<ConnectionPropsAnswer(QWidget* owner, ISlaveDevicesMgr* manager, CDeviceConfig& document)>;
void SetConnectionPropsWindow(ConnectionPropsWindow window);
ConnectionPropsAnswer ShowNewDeviceConnectionProps(QWidget* owner, ISlaveDevicesMgr* manager, CDeviceConfig& document);
