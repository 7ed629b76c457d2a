#pragma once

#include "app/shell/firmware_services.h"

#include <QDesktopServices>
#include <QDialog>
#include <QImage>
#include <QUrl>

#include <functional>
#include <string>

class IMainFormFirmwareHelper;
class QFrame;
class QLabel;
class QTreeWidget;
class TStdButton;

// Opens a web address in the user's browser; false when it could not.
using UrlOpener = std::function<bool(const QUrl& url)>;

// The About dialog: the program's name, installed product version, build and
// copyright, the maker's web site, and the firmware files beside the program
// with the version found in each. What cannot be read shows as unknown or
// says why in its row; the box itself always opens.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    // The helper is not owned; the main window keeps it. The HEX files are
    // read through the firmware services (not owned), the program's loaders
    // unless a test gives fakes. The web link opens through openUrl, the
    // desktop's browser unless a test gives its own.
    TFormAbout(QWidget* owner, IMainFormFirmwareHelper* firmwareHelper,
               IFirmwareServices& firmware = ProgramFirmwareServices(),
               UrlOpener openUrl = &QDesktopServices::openUrl);

    QFrame* PanelBorder;
    QWidget* PanelBackground;
    QLabel* Image1;
    QWidget* PanelInfo;
    QLabel* LabelAppName;
    QLabel* LabelProductVersionCaption;
    QLabel* LabelProductVersion;
    QLabel* LabelBuildCaption;
    QLabel* LabelBuildNumber;
    QLabel* LabelCopyright;
    QLabel* LabelWebLink;
    QTreeWidget* TLvSupportedDevices;
    QWidget* PanelBottom;
    TStdButton* Button1;

    void FormCreate();
    void FormShow();
    void LabelWebLinkClick();

    // The program's file version; when there is none, the configuration
    // version of the program's device family as a firmware version text.
    static std::string BuildText(const std::string& fileVersion);
    // The brand picture.
    static QImage BrandLogoAbout();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddRow(const std::string& caption, const std::string& version);
    void AddHexFirmwareRows(std::initializer_list<FirmwareLoaderKind> kinds);
    // Adds the row that read gives; when read raises Exception, the fallback
    // caption with the exception's message as the version.
    void AddRowOrReason(const std::string& fallbackCaption,
                        const std::function<void(std::string& caption, std::string& version)>& read);

    IMainFormFirmwareHelper* m_firmwareHelper;
    IFirmwareServices& m_firmware;
    UrlOpener m_openUrl;
};
