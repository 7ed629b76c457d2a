#include "telemetry/gauges/form_track_map_options.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/files/file_dialogs.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/file_status.h"
#include "telemetry/gauges/channel_pick.h"
#include "telemetry/gauges/track_map.h"
#include "telemetry/gauges/track_map_file.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>


namespace {

TStdButton* Button(const QString& caption, const char* name, QWidget* parent)
{
    auto* button = new TStdButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

QLineEdit* ReadOnlyEdit(const char* name, QWidget* parent, QObject* filter)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->installEventFilter(filter);
    return edit;
}

QSpinBox* UpDown(const char* name, QWidget* parent, QLineEdit* edit)
{
    auto* upDown = new QSpinBox(parent);
    upDown->setObjectName(QString::fromLatin1(name));
    upDown->setRange(1, 10);
    upDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    upDown->setFixedWidth(18);
    QObject::connect(upDown, &QSpinBox::valueChanged, edit, [edit](int value) { edit->setText(QString::number(value)); });
    return upDown;
}

bool FileExists(const std::string& name)
{
    return GetPathKind(name) == PathKind::Regular;
}

} // namespace

TFormTrackMapOptions::TFormTrackMapOptions(TTrackMap2* gauge, ChannelList* channels, QWidget* owner)
    : TFormGaugeOptions(*gauge, QStringLiteral("Track Map Options"), owner)
    , m_map(*gauge)
    , m_channels(channels)
    , m_channel(gauge->GetChannelId())
{
    setObjectName(QStringLiteral("FormTrackMapOptions"));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    TabSheetTrackMap = new QWidget(PageControl1);
    TabSheetTrackMap->setObjectName(QStringLiteral("TabSheetTrackMap"));
    auto* trackMapPage = new QVBoxLayout(TabSheetTrackMap);
    GroupBoxFile = new QGroupBox(QStringLiteral("Track Map"), TabSheetTrackMap);
    GroupBoxFile->setObjectName(QStringLiteral("GroupBoxFile"));
    auto* fileGrid = new QGridLayout(GroupBoxFile);
    EditFileName = ReadOnlyEdit("EditFileName", GroupBoxFile, this);
    ButtonSelectFile = Button(QStringLiteral("&Select..."), "ButtonSelectFile", GroupBoxFile);
    fileGrid->addWidget(new QLabel(QStringLiteral("Name :"), GroupBoxFile), 0, 0);
    fileGrid->addWidget(EditFileName, 0, 1);
    fileGrid->addWidget(ButtonSelectFile, 0, 2);
    fileGrid->addWidget(new QLabel(QStringLiteral("Font :"), GroupBoxFile), 1, 0);
    EditFontName->setParent(GroupBoxFile);
    ButtonSelectFont->setParent(GroupBoxFile);
    CheckBoxDefaultFont->setParent(GroupBoxFile);
    fileGrid->addWidget(EditFontName, 1, 1);
    fileGrid->addWidget(ButtonSelectFont, 1, 2);
    fileGrid->addWidget(CheckBoxDefaultFont, 2, 1, 1, 2);
    trackMapPage->addWidget(GroupBoxFile);
    GroupBoxChannel = new QGroupBox(QStringLiteral("Channel"), TabSheetTrackMap);
    GroupBoxChannel->setObjectName(QStringLiteral("GroupBoxChannel"));
    auto* channelRow = new QHBoxLayout(GroupBoxChannel);
    EditChannel = ReadOnlyEdit("EditChannel", GroupBoxChannel, this);
    ButtonSelectChannel = Button(QStringLiteral("S&elect..."), "ButtonSelectChannel", GroupBoxChannel);
    channelRow->addWidget(EditChannel, 1);
    channelRow->addWidget(ButtonSelectChannel);
    trackMapPage->addWidget(GroupBoxChannel);
    PageControl1->addTab(TabSheetTrackMap, QStringLiteral("Track Map"));

    TabSheetOptions = new QWidget(PageControl1);
    TabSheetOptions->setObjectName(QStringLiteral("TabSheetOptions"));
    auto* optionsPage = new QVBoxLayout(TabSheetOptions);
    GroupBoxView = new QGroupBox(QStringLiteral("View"), TabSheetOptions);
    GroupBoxView->setObjectName(QStringLiteral("GroupBoxView"));
    auto* viewGrid = new QGridLayout(GroupBoxView);
    EditIndicatorRadius = new QLineEdit(GroupBoxView);
    EditIndicatorRadius->setObjectName(QStringLiteral("EditIndicatorRadius"));
    UpDownIndicatorRadius = UpDown("UpDownIndicatorRadius", GroupBoxView, EditIndicatorRadius);
    EditTrackWidth = new QLineEdit(GroupBoxView);
    EditTrackWidth->setObjectName(QStringLiteral("EditTrackWidth"));
    UpDownTrackWidth = UpDown("UpDownTrackWidth", GroupBoxView, EditTrackWidth);
    auto* radiusLabel = new QLabel(QStringLiteral("Indicator &Radius :"), GroupBoxView);
    radiusLabel->setBuddy(EditIndicatorRadius);
    auto* widthLabel = new QLabel(QStringLiteral("Track &Width :"), GroupBoxView);
    widthLabel->setBuddy(EditTrackWidth);
    viewGrid->addWidget(radiusLabel, 0, 0);
    viewGrid->addWidget(EditIndicatorRadius, 0, 1);
    viewGrid->addWidget(UpDownIndicatorRadius, 0, 2);
    viewGrid->addWidget(widthLabel, 1, 0);
    viewGrid->addWidget(EditTrackWidth, 1, 1);
    viewGrid->addWidget(UpDownTrackWidth, 1, 2);
    CheckBoxShowSections = new TStdCheckBox(QStringLiteral("Sh&ow Track Sections"), GroupBoxView);
    CheckBoxShowSections->setObjectName(QStringLiteral("CheckBoxShowSections"));
    CheckBoxShowRefLap = new TStdCheckBox(QStringLiteral("Show Reference &Lap"), GroupBoxView);
    CheckBoxShowRefLap->setObjectName(QStringLiteral("CheckBoxShowRefLap"));
    viewGrid->addWidget(CheckBoxShowSections, 2, 0, 1, 3);
    viewGrid->addWidget(CheckBoxShowRefLap, 3, 0, 1, 3);
    optionsPage->addWidget(GroupBoxView);
    GroupBoxColors = new QGroupBox(QStringLiteral("Colors"), TabSheetOptions);
    GroupBoxColors->setObjectName(QStringLiteral("GroupBoxColors"));
    auto* colourGrid = new QGridLayout(GroupBoxColors);
    int row = 0;
    auto colourRow = [&](TStdButton*& button, QFrame*& panel, const QString& caption, const char* buttonName,
                         const char* panelName, TColor colour) {
        button = Button(caption, buttonName, GroupBoxColors);
        panel = ColourPanel(colour, panelName, GroupBoxColors);
        colourGrid->addWidget(button, row, 0);
        colourGrid->addWidget(panel, row, 1);
        QFrame* own = panel;
        connect(button, &QPushButton::clicked, this, [this, own] { ButtonColorClick(own); });
        ++row;
    };
    colourRow(ButtonIndicatorColor, PanelIndicatorColor, QStringLiteral("&Indicator..."), "ButtonIndicatorColor",
              "PanelIndicatorColor", gauge->GetIndicatorColor());
    colourRow(ButtonTrackColor, PanelTrackColor, QStringLiteral("&Track..."), "ButtonTrackColor", "PanelTrackColor",
              gauge->GetTrackColor());
    colourRow(ButtonGraphBackColor, PanelGraphBackColor, QStringLiteral("&Background..."), "ButtonGraphBackColor",
              "PanelGraphBackColor", gauge->GetGraphBackColor());
    colourRow(ButtonRefIndicatorColor, PanelRefIndicatorColor, QStringLiteral("Refere&nce Lap..."),
              "ButtonRefIndicatorColor", "PanelRefIndicatorColor", gauge->GetRefIndicatorColor());
    colourRow(ButtonSectionEndColor, PanelSectionEndColor, QStringLiteral("Section En&d..."), "ButtonSectionEndColor",
              "PanelSectionEndColor", gauge->GetSectionEndColor());
    colourRow(ButtonSectionLineColor, PanelSectionLineColor, QStringLiteral("Section &Line..."),
              "ButtonSectionLineColor", "PanelSectionLineColor", gauge->GetSectionLineColor());
    optionsPage->addWidget(GroupBoxColors);
    PageControl1->addTab(TabSheetOptions, QStringLiteral("Options"));
    layout->addWidget(ButtonRow());

    ColorDialog1 = new QColorDialog(this);
    ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
    ColorDialog1->setOption(QColorDialog::DontUseNativeDialog);

    connect(ButtonSelectFile, &QPushButton::clicked, this, &TFormTrackMapOptions::ButtonSelectFileClick);
    connect(ButtonSelectChannel, &QPushButton::clicked, this, &TFormTrackMapOptions::ButtonSelectChannelClick);
    connect(CheckBoxShowSections, &QCheckBox::clicked, this, &TFormTrackMapOptions::CheckBoxShowSectionsClick);
    connect(CheckBoxShowRefLap, &QCheckBox::clicked, this, &TFormTrackMapOptions::CheckBoxShowRefLapClick);
    EditIndicatorRadius->installEventFilter(this);
    EditTrackWidth->installEventFilter(this);

    UpdateChannelText();
    if (CurrentTrackMap().Loaded)
        m_fileName = CurrentTrackMap().FileName;
    UpdateFileText();
    CheckBoxShowSections->setChecked(gauge->GetShowSections());
    CheckBoxShowSectionsClick();
    CheckBoxShowRefLap->setChecked(gauge->GetShowRefIndicator());
    CheckBoxShowRefLapClick();
    // A value outside the range, possible from a layout, shows as it is and
    // must be corrected before OK passes.
    UpDownIndicatorRadius->setValue(gauge->GetIndicatorRadius());
    UpDownTrackWidth->setValue(gauge->GetTrackWidth());
    EditIndicatorRadius->setText(QString::number(gauge->GetIndicatorRadius()));
    EditTrackWidth->setText(QString::number(gauge->GetTrackWidth()));
    PageControl1->setCurrentWidget(TabSheetTrackMap);
}

QFrame* TFormTrackMapOptions::ColourPanel(TColor colour, const char* name, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAutoFillBackground(true);
    panel->setMinimumSize(40, 20);
    panel->setProperty("colour", static_cast<qlonglong>(colour));
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, ColorToQColor(colour));
    panel->setPalette(palette);
    panel->installEventFilter(this);
    return panel;
}

TColor TFormTrackMapOptions::PanelColour(const QFrame* panel)
{
    return static_cast<TColor>(panel->property("colour").toLongLong());
}

void TFormTrackMapOptions::ButtonColorClick(QFrame* panel)
{
    ColorDialog1->setCurrentColor(ColorToQColor(PanelColour(panel)));
    if (ExecDialog(*ColorDialog1) != QDialog::Accepted)
        return;
    const QColor chosen = ColorDialog1->currentColor();
    const TColor colour = static_cast<TColor>(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
    panel->setProperty("colour", static_cast<qlonglong>(colour));
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, chosen);
    panel->setPalette(palette);
}

void TFormTrackMapOptions::ButtonSelectFileClick()
{
    CQrnOpenDialog dialog(this, QStringLiteral("Track Map"), QuarnTrackMapsDir, TrackMapsDir, "mp1");
    if (ExecDialog(dialog) == QDialog::Accepted && !dialog.FileName.empty()) {
        m_fileName = dialog.FileName;
        UpdateFileText();
    }
}

void TFormTrackMapOptions::ButtonSelectChannelClick()
{
    bool edited = false;
    if (SelectChannelFromList(this, m_channel, m_channels, edited) || edited)
        UpdateChannelText();
}

void TFormTrackMapOptions::CheckBoxShowSectionsClick()
{
    const bool shown = CheckBoxShowSections->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(ButtonSectionEndColor), static_cast<QWidget*>(PanelSectionEndColor),
                             static_cast<QWidget*>(ButtonSectionLineColor), static_cast<QWidget*>(PanelSectionLineColor)})
        control->setVisible(shown);
}

void TFormTrackMapOptions::CheckBoxShowRefLapClick()
{
    const bool shown = CheckBoxShowRefLap->isChecked();
    ButtonRefIndicatorColor->setVisible(shown);
    PanelRefIndicatorColor->setVisible(shown);
}

void TFormTrackMapOptions::UpdateChannelText()
{
    SetControlChannelName(EditChannel, m_channel);
}

void TFormTrackMapOptions::UpdateFileText()
{
    EditFileName->setText(AnsiToUnicode(ExtractFileTitle(m_fileName)));
}

void TFormTrackMapOptions::validate_on_exit(QLineEdit* sender)
{
    // Leaving an edit for Cancel is not checked.
    if (QApplication::focusWidget() == ButtonCancel)
        return;
    if (sender != nullptr && !sender->text().isEmpty())
        ValidateEdits(sender);
}

bool TFormTrackMapOptions::ValidateEdits(QLineEdit* edit)
{
    if ((edit == nullptr || edit == EditIndicatorRadius) &&
        !ValidateSpinEdit(EditIndicatorRadius, *UpDownIndicatorRadius, QStringLiteral("indicator radius"), this, true))
        return false;
    if ((edit == nullptr || edit == EditTrackWidth) &&
        !ValidateSpinEdit(EditTrackWidth, *UpDownTrackWidth, QStringLiteral("track width"), this, true))
        return false;
    return true;
}

bool TFormTrackMapOptions::CheckFields()
{
    if (!ValidateEdits(nullptr))
        return false;
    if (m_fileName.empty()) {
        Inform(QStringLiteral("You should select a track map file to proceed"));
        PageControl1->setCurrentWidget(TabSheetTrackMap);
        ButtonSelectFile->setFocus();
        return false;
    }
    if (!FileExists(m_fileName)) {
        Inform(QStringLiteral("The track map file ") + AnsiToUnicode(m_fileName) + " does not exist\n" +
               "You should select a track map file to proceed");
        return false;
    }
    return LoadTrackMapFile(m_fileName);
}

void TFormTrackMapOptions::ApplyToGauge()
{
    m_map.SetChannelId(m_channel);
    m_map.SetShowSections(CheckBoxShowSections->isChecked());
    m_map.SetIndicatorColor(PanelColour(PanelIndicatorColor));
    m_map.SetTrackColor(PanelColour(PanelTrackColor));
    m_map.SetGraphBackColor(PanelColour(PanelGraphBackColor));
    m_map.SetSectionEndColor(PanelColour(PanelSectionEndColor));
    m_map.SetSectionLineColor(PanelColour(PanelSectionLineColor));
    m_map.SetIndicatorRadius(EditIndicatorRadius->text().toInt());
    m_map.SetTrackWidth(EditTrackWidth->text().toInt());
    m_map.SetShowRefIndicator(CheckBoxShowRefLap->isChecked());
    m_map.SetRefIndicatorColor(PanelColour(PanelRefIndicatorColor));
    ApplyFont();
}

bool TFormTrackMapOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == EditFileName) {
            ButtonSelectFileClick();
            return true;
        }
        if (watched == EditChannel) {
            ButtonSelectChannelClick();
            return true;
        }
        if (auto* panel = qobject_cast<QFrame*>(watched); panel != nullptr && panel->property("colour").isValid()) {
            ButtonColorClick(panel);
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && (watched == EditIndicatorRadius || watched == EditTrackWidth))
        validate_on_exit(static_cast<QLineEdit*>(watched));
    return TFormGaugeOptions::eventFilter(watched, event);
}

bool RunTrackMapOptions(TTrackMap2& gauge)
{
    TFormTrackMapOptions dialog(&gauge, gauge.GetChannelList(), nullptr);
    return dialog.Run();
}
