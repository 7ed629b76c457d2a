// The main window's display: client area, branding panel, status bar and
// connection label.
#include "app/shell/form_main.h"

#include "app/shell/about_box.h"
#include "app/dialogs/application.h"
#include "comms/connection_manager.h"
#include "firmware/main_form_firmware_helper.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "app/controls/status_bar.h"
#include "app/dialogs/file_exists.h"
#include "foundation/file_utils.h"
#include "foundation/version_info.h"
#include "platform/ansi_text.h"
#include "platform/paths.h"
#include "platform/system_folders.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>

namespace {

const char* const kSplashFile = "splash.bmp";

QLabel* NewLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAutoFillBackground(true);
    return label;
}

void SetColours(QWidget* widget, const QColor& background, const QColor& text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
}

} // namespace

void TFormMain::CreateComponents()
{
    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(ClientArea);
    ClientArea->installEventFilter(this);

    PanelToolAndBmpBar = new QWidget(ClientArea);
    PanelToolAndBmpBar->setObjectName(QStringLiteral("PanelToolAndBmpBar"));
    PanelToolAndBmpBar->resize(1008, 28);
    PanelToolBar = new QWidget(PanelToolAndBmpBar);
    PanelToolBar->setObjectName(QStringLiteral("PanelToolBar"));
    PanelBmpBar = new QWidget(PanelToolAndBmpBar);
    PanelBmpBar->setObjectName(QStringLiteral("PanelBmpBar"));
    ToolbarLogo = new QLabel(PanelBmpBar);
    ToolbarLogo->setObjectName(QStringLiteral("ToolbarLogo"));
    {
        QImage logo(80, 22, QImage::Format_RGB32);
        logo.fill(QColor(0x12, 0x30, 0x4f));
        QPainter painter(&logo);
        painter.fillRect(QRect(0, 18, 80, 2), QColor(0xd0, 0x21, 0x2b));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, 80, 18), Qt::AlignCenter, QStringLiteral("QUARN"));
        painter.end();
        ToolbarLogo->setPixmap(QPixmap::fromImage(logo));
        ToolbarLogo->setGeometry(4, 3, 80, 22);
    }

    StatusBar = new TStatusBar(ClientArea);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->AddPanel(445, Qt::AlignLeft);
    StatusBar->AddPanel(110, Qt::AlignHCenter);
    StatusBar->AddPanel(55, Qt::AlignLeft); // owner-drawn: nothing is drawn in it
    StatusBar->resize(1008, StatusBar->sizeHint().height());

    PanelCentreBitmap = new QFrame(ClientArea);
    PanelCentreBitmap->setObjectName(QStringLiteral("PanelCentreBitmap"));
    PanelCentreBitmap->setFrameShape(QFrame::Panel);
    PanelCentreBitmap->setFrameShadow(QFrame::Sunken);
    PanelCentreBitmap->setLineWidth(1);
    PanelBitmapBackground = new QWidget(PanelCentreBitmap);
    PanelBitmapBackground->setObjectName(QStringLiteral("PanelBitmapBackground"));
    PanelBitmapBackground->setAutoFillBackground(true);
    ImageCentreBitmap = new QLabel(PanelBitmapBackground);
    ImageCentreBitmap->setObjectName(QStringLiteral("ImageCentreBitmap"));
    ImageCentreBitmap->setAlignment(Qt::AlignCenter);

    LabelCurrentConnection = NewLabel(PanelBitmapBackground, "LabelCurrentConnection");
    LabelCurrentConnection->hide();
    LabelNotForRelease = NewLabel(PanelBitmapBackground, "LabelNotForRelease");
    LabelNotForRelease->setText(QStringLiteral("Not For Release"));
    LabelNotForRelease->adjustSize();
    LabelHexVersion = NewLabel(PanelBitmapBackground, "LabelHexVersion");
    LabelProgramVersion = NewLabel(PanelBitmapBackground, "LabelProgramVersion");
}

QImage TFormMain::BrandLogoMain()
{
    QImage image(560, 320, QImage::Format_RGB32);
    image.fill(QColor(0x12, 0x30, 0x4f));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 214, 560, 10), QColor(0xd0, 0x21, 0x2b));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(96);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 60, 560, 130), Qt::AlignCenter, QStringLiteral("KVR"));
    font.setPixelSize(28);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(0, 236, 560, 50), Qt::AlignCenter, QStringLiteral("Manager"));
    return image;
}

void TFormMain::ShowBranding()
{
    LabelNotForRelease->hide();

    QImage picture = BrandLogoMain();
    const std::string splash = AppendPathName(ProgramDataFolder(), kSplashFile);
    if (ProgramFileExists(splash)) {
        // An unreadable file leaves the built-in picture.
        const QImage fromFile(QString::fromLocal8Bit(NativePath(splash)));
        if (!fromFile.isNull())
            picture = fromFile;
    }
    ImageCentreBitmap->setPixmap(QPixmap::fromImage(picture));
    ImageCentreBitmap->resize(picture.size());

    const QColor background = picture.pixelColor(0, 0);
    const QColor text = ContrastTextColour(background);
    SetColours(PanelBitmapBackground, background, text);
    for (QLabel* label : {LabelCurrentConnection, LabelNotForRelease, LabelHexVersion, LabelProgramVersion})
        SetColours(label, background, text);

    LabelProgramVersion->setText(QStringLiteral("Version ") + AnsiToUnicode(TFormAbout::BuildText(GetFileVersionText())));
    LabelProgramVersion->adjustSize();

    const std::string package = FirmwareHelper ? FirmwareHelper->GetPackageVersion() : std::string();
    LabelHexVersion->setText(package.empty() ? QStringLiteral("(HEX not found)")
                                             : QStringLiteral("(HEX ") + AnsiToUnicode(package) + QStringLiteral(")"));
    // "HEX" alone tells a user nothing: the tip says what it stands for.
    LabelHexVersion->setToolTip(package.empty()
            ? QStringLiteral("No logger firmware package was found beside the program: loggers are sent "
                             "configurations, but their firmware cannot be updated.")
            : QStringLiteral("The version of the logger firmware package beside the program, with which "
                             "loggers' firmware is updated."));
    LabelHexVersion->adjustSize();
    LabelHexVersion->show();
}

QColor TFormMain::ContrastTextColour(const QColor& colour)
{
    const int r = colour.red();
    const int g = colour.green();
    const int b = colour.blue();
    const int toBlack = r * r + g * g + b * b;
    const int toWhite = (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b);
    return toBlack < toWhite ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

void TFormMain::FormResize()
{
    const int clientWidth = ClientArea->width();
    const int clientHeight = ClientArea->height();
    const int top = 32;
    PanelCentreBitmap->setGeometry(4, top, clientWidth - 8, clientHeight - top - StatusBar->height() - 2);
    PanelBitmapBackground->setGeometry(PanelCentreBitmap->contentsRect());

    const int backgroundWidth = PanelBitmapBackground->width();
    const int backgroundHeight = PanelBitmapBackground->height();
    ImageCentreBitmap->move((backgroundWidth - ImageCentreBitmap->width()) / 2,
                            (backgroundHeight - ImageCentreBitmap->height()) / 2);
    LabelHexVersion->move(backgroundWidth - LabelHexVersion->width() - 12,
                          backgroundHeight - LabelHexVersion->height() - 8);
    LabelCurrentConnection->move(12, backgroundHeight - LabelHexVersion->height() - 8);
    LabelProgramVersion->move(LabelHexVersion->x() - LabelProgramVersion->width() - 12, LabelHexVersion->y());
    LabelNotForRelease->move(backgroundWidth - LabelNotForRelease->width() - 12,
                             LabelHexVersion->y() - LabelNotForRelease->height() - 4);

    StatusBar->SetPanelWidth(0, clientWidth >= 480 ? clientWidth - 165 : 315);
    StatusBar->SetPanelWidth(1, 110);
    StatusBar->SetPanelWidth(2, 55);

    PanelBmpBar->setGeometry(PanelToolAndBmpBar->width() - 88, 0, 88, PanelToolAndBmpBar->height());
    PanelToolBar->setGeometry(0, 0, std::max(0, PanelToolAndBmpBar->width() - 88), PanelToolAndBmpBar->height());
}

void TFormMain::LayoutToolBar()
{
    int left = 8;
    for (QWidget* widget : m_toolBarOrder) {
        widget->move(left, 3);
        widget->show();
        left = widget->x() + widget->width() + 2;
    }
}

void TFormMain::ApplicationHint()
{
    if (Application().Active())
        StatusBar->SetPanelText(0, Application().Hint());
}

void TFormMain::ShowActiveConnection()
{
    CDeviceConnectionMgr& connections = GetDeviceConnectionMgr();
    CDeviceConnectionInfo* current = connections.GetCurrentConnection();
    if (current == nullptr) {
        LabelCurrentConnection->hide();
        return;
    }
    QString text = QStringLiteral("Connection");
    if (connections.GetCount() > 1)
        text += QStringLiteral(" %1 of %2").arg(connections.GetCurrentIndex() + 1).arg(connections.GetCount());
    text += QStringLiteral(" : ") + AnsiToUnicode(current->GetName()) + QStringLiteral(" (")
            + AnsiToUnicode(current->GetDescription()) + QStringLiteral(")");
    LabelCurrentConnection->setText(text);
    LabelCurrentConnection->adjustSize();
    LabelCurrentConnection->show();
}

void TFormMain::RefreshChannelCheckStatus()
{
    CDeviceConfig* config = GetDeviceConfig();
    const bool fails = config != nullptr && !config->GetHelper()->CheckChannels(false);
    StatusBar->SetPanelText(1, fails ? QStringLiteral("Check Channels") : QString());
}

bool TFormMain::FormKeyPress(QChar& key)
{
    if (key < QLatin1Char('0') || key > QLatin1Char('9')) {
        key = QChar(); // typing into the main window does nothing
        return false;
    }
    const int number = key.unicode() - '0';
    CDeviceConnectionMgr& connections = GetDeviceConnectionMgr();
    if (number < 1 || number > connections.GetCount())
        return false;
    connections.SetCurrentIndex(number - 1);
    connections.Save();
    ShowActiveConnection();
    return true;
}
