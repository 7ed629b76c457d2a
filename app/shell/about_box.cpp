/*
 * Builds the About dialog: a drawn logo, the product and build versions, a web link and a table of
 * firmware files with their versions. The constructor lays out the widgets at fixed positions and
 * then calls FormCreate, which fills them and adds the table rows in display order. Each row is
 * read through AddRowOrReason, so an Exception from one firmware source becomes text in that row
 * and the others still appear. Clicks on the link arrive through an event filter and go to the URL
 * opener given at construction.
 */
#include "app/shell/about_box.h"

#include "app/controls/std_controls.h"
#include "display/display_module_firmware_services.h"
#include "app/shell/firmware_services.h"
#include "comms/device_comms.h"
#include "firmware/main_form_firmware_helper.h"
#include "foundation/device_family.h"
#include "foundation/file_utils.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/system_error_text.h"
#include "foundation/version_info.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "platform/paths.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTreeWidget>

#include <cerrno>

namespace {

const char* const kWebSiteHost = "www.quarn.example";
const char* const kFileNotFound = "(File not found)";
const char* const kUnknownVersion = "(Unknown)";

QString ActiveWindowCaption()
{
    if (QWidget* active = QApplication::activeWindow())
        return active->windowTitle();
    return QGuiApplication::applicationDisplayName();
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

bool FileExists(const std::string& path)
{
    return QFile::exists(QFile::decodeName(NativePath(path)));
}

// A version the installation recorded, "(Unknown)" when it cannot be read.
std::string ReadOrUnknown(std::string (*read)())
{
    // Only Exception and types derived from it become text; anything else passes on to the caller.
    try {
        return read();
    } catch (const Exception&) {
        return kUnknownVersion;
    }
}

// The row caption of a loader whose file name cannot be asked.
std::string LoaderName(FirmwareLoaderKind kind)
{
    // There is no default case, so the compiler can warn about an enumerator left out; a value
    // outside the list gets an empty caption.
    switch (kind) {
    case FirmwareLoaderKind::RQV3: return "RQV3";
    case FirmwareLoaderKind::RQV2: return "RQV2";
    case FirmwareLoaderKind::NQV: return "NQV";
    case FirmwareLoaderKind::GEX: return "GEX";
    case FirmwareLoaderKind::ZGEX: return "ZGEX";
    }
    return std::string();
}

} // namespace

// firmwareHelper may be null, and its row then reads "(File not found)". Both firmware sources are
// queried during construction, while openUrl is kept for later clicks. The window flags leave only
// the system menu and the close button in the title bar.
TFormAbout::TFormAbout(QWidget* owner, IMainFormFirmwareHelper* firmwareHelper, IFirmwareServices& firmware,
                       UrlOpener openUrl)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint)
    , m_firmwareHelper(firmwareHelper)
    , m_firmware(firmware)
    , m_openUrl(std::move(openUrl))
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About"));
    // The child positions below are absolute and add up to this size: the list takes 8 + 424 + 8 =
    // 440 across, and the bottom panel ends at 350 + 42 = 392.
    setFixedSize(440, 392);

    PanelBorder = new QFrame(this);
    PanelBorder->setObjectName(QStringLiteral("PanelBorder"));
    PanelBorder->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelBorder->setGeometry(8, 8, 144, 144);
    PanelBackground = new QWidget(PanelBorder);
    PanelBackground->setObjectName(QStringLiteral("PanelBackground"));
    PanelBackground->setGeometry(2, 2, 140, 140);
    // A plain child widget does not paint its palette's background by default; without this the
    // colour FormCreate sets would not show.
    PanelBackground->setAutoFillBackground(true);
    Image1 = new QLabel(PanelBackground);
    Image1->setObjectName(QStringLiteral("Image1"));

    PanelInfo = new QWidget(this);
    PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
    PanelInfo->setGeometry(160, 8, 272, 144);
    LabelAppName = NewLabel(PanelInfo, "LabelAppName", QString(), QRect(0, 6, 272, 22));
    LabelAppName->setAlignment(Qt::AlignCenter);
    QFont nameFont = LabelAppName->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.3);
    LabelAppName->setFont(nameFont);
    LabelProductVersionCaption = NewLabel(PanelInfo, "LabelProductVersionCaption", QStringLiteral("Product Version :"),
                                          QRect(8, 42, 112, 16));
    LabelProductVersion = NewLabel(PanelInfo, "LabelProductVersion", QString(), QRect(124, 42, 148, 16));
    LabelBuildCaption = NewLabel(PanelInfo, "LabelBuildCaption", QStringLiteral("Build :"), QRect(8, 62, 112, 16));
    LabelBuildNumber = NewLabel(PanelInfo, "LabelBuildNumber", QString(), QRect(124, 62, 148, 16));
    LabelCopyright = NewLabel(PanelInfo, "LabelCopyright", QString(), QRect(0, 92, 272, 16));
    LabelCopyright->setAlignment(Qt::AlignCenter);
    LabelWebLink = NewLabel(PanelInfo, "LabelWebLink", QString::fromLatin1(kWebSiteHost), QRect(0, 116, 272, 16));
    LabelWebLink->setAlignment(Qt::AlignCenter);
    LabelWebLink->setCursor(Qt::PointingHandCursor);
    QFont linkFont = LabelWebLink->font();
    linkFont.setUnderline(true);
    LabelWebLink->setFont(linkFont);
    QPalette linkPalette = LabelWebLink->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    LabelWebLink->setPalette(linkPalette);
    // QLabel has no clicked signal, so eventFilter watches for the mouse release instead.
    LabelWebLink->installEventFilter(this);

    TLvSupportedDevices = new QTreeWidget(this);
    TLvSupportedDevices->setObjectName(QStringLiteral("TLvSupportedDevices"));
    TLvSupportedDevices->setGeometry(8, 160, 424, 182);
    TLvSupportedDevices->setRootIsDecorated(false);
    TLvSupportedDevices->setHeaderLabels({QStringLiteral("Firmware"), QStringLiteral("Version")});
    TLvSupportedDevices->header()->setStretchLastSection(true);
    TLvSupportedDevices->setColumnWidth(0, 100);

    PanelBottom = new QWidget(this);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    PanelBottom->setGeometry(0, 350, 440, 42);
    Button1 = new TStdButton(QStringLiteral("Close"), PanelBottom);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(357, 6, 75, 23);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    // Has to come last, since it fills the labels, image and list created above.
    FormCreate();
}

// Prefers the file's own version text. When that is empty, the text is formatted from the device
// definition: a ConfigVersion of 4 is passed on as 40. The product has to fit 16 bits.
std::string TFormAbout::BuildText(const std::string& fileVersion)
{
    if (!fileVersion.empty())
        return fileVersion;
    return FormatFirmwareVersion(static_cast<std::uint16_t>(GetDeviceDefinition().ConfigVersion * 10));
}

// Draws the logo in code, so no image file is needed. The text box covers rows 22 to 69 and the
// red band rows 74 to 79, which leaves the top left corner in the plain background colour that
// FormCreate samples.
QImage TFormAbout::BrandLogoAbout()
{
    QImage image(112, 112, QImage::Format_RGB32);
    image.fill(QColor(0x12, 0x30, 0x4f));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 74, 112, 6), QColor(0xd0, 0x21, 0x2b));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(34);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 22, 112, 48), Qt::AlignCenter, QStringLiteral("KVR"));
    return image;
}

void TFormAbout::FormCreate()
{
    LabelAppName->setText(QGuiApplication::applicationDisplayName());

    const QImage logo = BrandLogoAbout();
    Image1->setPixmap(QPixmap::fromImage(logo));
    Image1->resize(logo.size());
    QPalette background = PanelBackground->palette();
    // Takes the panel's colour from the logo's corner, so the margin around the picture blends
    // into it.
    background.setColor(QPalette::Window, logo.pixelColor(0, 0));
    PanelBackground->setPalette(background);

    const std::string build = BuildText(GetFileVersionText());
    LabelProductVersion->setText(AnsiToUnicode(ReadOrUnknown(&GetInstallVersion)));
    LabelBuildNumber->setText(AnsiToUnicode(build));

    // The caption comes from the helper, so there is no fallback: if reading throws, this row has
    // an empty caption beside the error text.
    AddRowOrReason(std::string(), [this](std::string& caption, std::string& version) {
        if (m_firmwareHelper == nullptr) {
            version = kFileNotFound;
            return;
        }
        caption = m_firmwareHelper->GetUpgradeFileName();
        version = m_firmwareHelper->GetPackageVersion();
        if (version.empty())
            version = kFileNotFound;
    });
    AddHexFirmwareRows({FirmwareLoaderKind::RQV3, FirmwareLoaderKind::RQV2, FirmwareLoaderKind::NQV});
    AddRowOrReason(DisplayModuleFirmwareFile, [](std::string& caption, std::string& version) {
        caption = GetDisplayModuleFirmwareServices().GetDisplayModuleFirmwareFileName();
        // Stands unless the file exists. An existing file whose version is empty or throws an
        // Exception on reading shows "(Unknown)" instead, so the two texts tell a missing file
        // from an unreadable one.
        version = kFileNotFound;
        if (FileExists(AppendPathName(GetApplicationDirectory(), caption)))
            version = ReadOrUnknown(&GetDisplayModuleVersion);
        if (version.empty())
            version = kUnknownVersion;
    });
    AddHexFirmwareRows({FirmwareLoaderKind::GEX, FirmwareLoaderKind::ZGEX});

    LabelCopyright->setText(AnsiToUnicode(GetLegalCopyrightText()));

    const QSize picture = Image1->size();
    const QSize panel = PanelBackground->size();
    // Centres the logo only if it is smaller both ways: 112 in a panel of 140 gives an offset of
    // (140 - 112) / 2 = 14. Otherwise it sits at the corner, because centring a larger one would
    // give a negative offset and cut off its top or left.
    if (picture.width() < panel.width() && picture.height() < panel.height())
        Image1->move((panel.width() - picture.width()) / 2, (panel.height() - picture.height()) / 2);
    else
        Image1->move(0, 0);
}

void TFormAbout::AddHexFirmwareRows(std::initializer_list<FirmwareLoaderKind> kinds)
{
    for (FirmwareLoaderKind loader : kinds) {
        AddRowOrReason(LoaderName(loader), [this, loader](std::string& caption, std::string& version) {
            caption = m_firmware.GetHexFileName(loader);
            // The version is filled in by the search itself; a false result replaces whatever it
            // left there.
            if (!m_firmware.FindVersionInFile(loader, AppendPathName(GetApplicationDirectory(), caption), version))
                version = kFileNotFound;
        });
    }
}

// Runs read at once and adds exactly one row if it returns or throws an Exception. read may
// already have changed the caption before it throws, which is why the handler sets the fallback
// again.
void TFormAbout::AddRowOrReason(const std::string& fallbackCaption,
                                const std::function<void(std::string& caption, std::string& version)>& read)
{
    std::string caption = fallbackCaption;
    std::string version;
    try {
        read(caption, version);
    } catch (const Exception& exception) {
        // What cannot be read yet says so in its row; the rest of the box still shows.
        caption = fallbackCaption;
        version = UnicodeToAnsi(exception.Message());
    }
    AddRow(caption, version);
}

void TFormAbout::AddRow(const std::string& caption, const std::string& version)
{
    // Constructing the item with the tree as its parent appends it and gives the tree ownership.
    new QTreeWidgetItem(TLvSupportedDevices, {AnsiToUnicode(caption), AnsiToUnicode(version)});
}

void TFormAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; centring then would undo a move by the user.
    if (!event->spontaneous())
        FormShow();
}

void TFormAbout::FormShow()
{
    CenterFormOnOwner(this);
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* event)
{
    // The button is not checked, so releasing any mouse button follows the link. Returning true
    // keeps the release from the label.
    if (watched == LabelWebLink && event->type() == QEvent::MouseButtonRelease) {
        LabelWebLinkClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormAbout::keyPressEvent(QKeyEvent* event)
{
    // Close is also the cancel button: Escape presses it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Goes through the button so that Escape ends in accept, as a click does; QDialog's own
        // handling would reject.
        Button1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormAbout::LabelWebLinkClick()
{
    const QPalette normal = LabelWebLink->palette();
    QPalette clicked = normal;
    clicked.setColor(QPalette::WindowText, Qt::red);
    LabelWebLink->setPalette(clicked);
    // Paints at once, because control does not return to the event loop before the opener has run
    // and the red would otherwise not show.
    LabelWebLink->repaint();

    // Cleared so that an error left by an earlier call is not reported as the reason for this
    // failure.
    errno = 0;
    const QUrl url(QStringLiteral("http://") + LabelWebLink->text() + QStringLiteral("/"));
    if (!m_openUrl(url)) {
        const int error = errno;
        const QString reason = error != 0 ? AnsiToUnicode(SystemErrorText(error))
                                          : QStringLiteral("No program is set up to open web pages.");
        ShowMessageBox(QStringLiteral("Unable to start internet browser.\n\n") + reason, ActiveWindowCaption(),
                       MB_OK | MB_ICONINFORMATION);
    }

    // Restored on both paths, and after a failure only once the message box call has returned.
    LabelWebLink->setPalette(normal);
    LabelWebLink->repaint();
}
