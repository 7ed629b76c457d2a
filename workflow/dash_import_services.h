#pragma once

#include <functional>
#include <memory>
#include <string>

class CDeviceConfig;
class ISlaveDevicesMgr;
class QWidget;

// What the import of dash configurations uses of subsystems that come after
// this folder or are not built in yet.

// The configuration conversion's import by file extension: a dash logger's
// or display module's configuration file into a new KVR configuration that
// the caller owns; false, document untouched, when it cannot. The file
// reader's exceptions pass through.
using DashConfigImporter = std::function<bool(const std::string& fileName, std::unique_ptr<CDeviceConfig>& document)>;
// Installed by the configuration conversion; an empty one brings back the
// stand-in, which raises Exception saying the import is not available yet.
void SetDashConfigImporter(DashConfigImporter importer);
bool ImportDashConfigFile(const std::string& fileName, std::unique_ptr<CDeviceConfig>& document);

// The connections editor's properties window of one peripheral device,
// shown modally for a new device of the configuration under that manager.
enum class ConnectionPropsAnswer { Ok, Closed, NotAvailable };
using ConnectionPropsWindow =
    std::function<ConnectionPropsAnswer(QWidget* owner, ISlaveDevicesMgr* manager, CDeviceConfig& document)>;
// An empty window brings back the stand-in, which shows nothing and answers
// NotAvailable: the connections editor is not built in yet.
void SetConnectionPropsWindow(ConnectionPropsWindow window);
ConnectionPropsAnswer ShowNewDeviceConnectionProps(QWidget* owner, ISlaveDevicesMgr* manager, CDeviceConfig& document);
