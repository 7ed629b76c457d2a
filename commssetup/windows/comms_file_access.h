#pragma once

#include <QString>

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

class CDeviceCommsFiler;
class CDeviceConfig;
class QWidget;
struct CAN_COMMS_SETUP;
struct RS232_COMMS_SETUP;

// The comms windows' way to the comms setup files: a filer from the
// document's helper, the program's file dialogs over the comms setup folders,
// and the template named after its file. Write errors are not caught.

// A filer the helper makes for the document; null when it makes none.
std::unique_ptr<CDeviceCommsFiler> CreateCommsFiler(CDeviceConfig* config);
// "Communications Setup"; false when the helper makes no filer.
bool CommsFileTypeName(CDeviceConfig* config, QString& typeName);
// The file the user picks to load a template of that kind; empty when none.
std::string ChooseCommsFileToLoad(QWidget* owner, bool serial);
// Opens the file and reads it with read; a file that cannot be opened or
// read (cut, of another kind) is reported in an error box with the caption,
// and the answer is false.
bool ReadCommsFile(const std::string& fileName, const QString& caption, const std::function<void(std::istream&)>& read);
// Reads a picked file into the scratch record (one of the two is given),
// named after the file; false when no file was picked or it was not read.
bool LoadCommsTemplate(QWidget* owner, CDeviceConfig* config, RS232_COMMS_SETUP* rs232, CAN_COMMS_SETUP* can);
// Names the record after the file the user saves it as and writes it there;
// false when nothing was saved.
bool SaveCommsTemplateAs(QWidget* owner, CDeviceConfig* config, RS232_COMMS_SETUP* rs232, CAN_COMMS_SETUP* can);
