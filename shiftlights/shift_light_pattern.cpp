/*
 * Builds and runs the dialog that edits a single YRK_PATTERN. The constructor creates controls for
 * every possible light, hides the ones the module type lacks and loads the working copy m_pattern.
 * From then on an edit goes through UpdateEvent, which enables or disables controls and then has
 * UpdatePreview store the controls into m_pattern and pass it to two preview renderers that a
 * timer keeps moving. Modules of type kModuleTypeYrkC take another path, with one page of four
 * presets and no preview. m_entry is assigned only in ButtonOkClick, after validation has passed.
 */
#include "shiftlights/shift_light_pattern.h"

#include "app/channels/channel_assignment.h"
#include "app/controls/std_controls.h"
#include "app/help/html_help.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "shiftlights/pattern_combo_box.h"
#include "shiftlights/up_down.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

using namespace YRKPattern;

namespace {

constexpr int kColumnsLeft = 100;
// Both widths come to 44 pixels a light, 88 for two and 264 for six, so they have to change
// together with the width of a light column.
constexpr int kNarrowerWithoutLights9And10 = 88;
constexpr int kNarrowerWithoutLights11To16 = 264;
// Serves as the first text of the period fields and also replaces stored periods that are too
// short, see LoadPattern.
constexpr int kDefaultPeriod = 200;
// Upper end for the arrows only; typed text is held to kMaxPeriod by ValidatePeriodEdit.
constexpr int kUpDownMaxPeriod = 32760;
const QString kInvalidPattern = QStringLiteral("Invalid Shift Light Pattern");
const QString kInvalidFlash = QStringLiteral("Invalid Shift Light Flash Pattern");

QLabel* Label(QWidget* parent, const QString& text, int x, int y, const char* name = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    // The 3 pixels lower the caption so that it lines up with a taller field given the same y. No
    // layout manages these labels, so each must be sized to its text here.
    label->move(x, y + 3);
    label->adjustSize();
    return label;
}

// Hands back the pointer with its own type, so a widget can be created, named, positioned and
// assigned to its member in one expression. The Qt parent given to the constructor owns it.
template <class T> T* Placed(T* widget, const QString& name, int x, int y, int w, int h)
{
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}

QGroupBox* Group(QWidget* parent, const QString& caption, int x, int y, int w, int h)
{
    auto* group = new QGroupBox(caption, parent);
    group->setGeometry(x, y, w, h);
    return group;
}

// The preset picture: eight circles 17 pixels apart, the preset's lights in
// its colour, the others white with an outline and a stroke.
QPixmap PresetPicture(const YRK_PATTERN& preset)
{
    QPixmap picture(136, 17);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    for (int i = 0; i < 8; ++i) {
        const QRect circle(i * 17 + 1, 1, 14, 14);
        // Bit i of the mask stands for circle i counted from the left. A mask of 0x0018 has bits 3
        // and 4 set and fills the circles that start at x 52 and 69.
        if (preset.TrueLights & (1u << i)) {
            painter.setBrush(ColourToTColor(preset.Colour1));
            painter.drawEllipse(circle);
        } else {
            painter.setBrush(Qt::white);
            painter.drawEllipse(circle);
            // Both ends are pulled 3 pixels in from the corners of the bounding square, which puts
            // them about 5 pixels from the centre and so inside the radius of 7.
            painter.drawLine(circle.bottomLeft() + QPoint(3, -3), circle.topRight() + QPoint(-3, 3));
        }
    }
    return picture;
}

} // namespace

// Order matters throughout: the pages must exist before the mode list, the groups, the colour
// choosers and the previews can refer to their widgets, and the pattern is loaded only once all of
// those are ready.
TFormShiftLightPattern::TFormShiftLightPattern(QWidget* owner, std::int16_t moduleType, YRK_PATTERN& entry,
                                               CDeviceConfig* config)
    : QDialog(owner, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_config(config), m_entry(entry), m_moduleType(moduleType), m_pattern(entry)
{
    setObjectName(QStringLiteral("FormShiftLightPattern"));
    setWindowTitle(QStringLiteral("Shift Light Pattern Setup"));

    PageControl1 = Placed(new QTabWidget(this), "PageControl1", 4, 4, kDesignedWidth - 8, kDesignedHeight - 48);
    TabSheetBasic = new QWidget;
    TabSheetBasic->setObjectName("TabSheetBasic");
    TabSheetAdvanced = new QWidget;
    TabSheetAdvanced->setObjectName("TabSheetAdvanced");
    TabSheetQFX = new QWidget;
    TabSheetQFX->setObjectName("TabSheetQFX");
    BuildBasicPage();
    BuildAdvancedPage();
    BuildPresetPage();

    // The buttons get no position yet, because their x depends on the final width, which is known
    // only after the lights have been counted.
    const int buttonsY = kDesignedHeight - 36;
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonHelp = new QPushButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName("ButtonHelp");
    TimerRefresh = new QTimer(this);
    TimerRefresh->setObjectName("TimerRefresh");
    // In milliseconds, so the previews are stepped about 50 times a second.
    TimerRefresh->setInterval(20);

    // 2. Modes.
    ComboBoxMode->addItem(QStringLiteral("Static"), 0);
    ComboBoxMode->addItem(QStringLiteral("Flash"), 1);

    // 3. The lights the module has.
    const unsigned lights = LightCountForType(moduleType);
    int width = kDesignedWidth;
    // Only lights the module has join the groups, so hidden controls take no part in the masks
    // read from or written to them. The hidden ones still exist, which lets later loops run to
    // kMaxLights without null checks.
    for (unsigned i = 0; i < kMaxLights; ++i) {
        QWidget* controls[] = {ComboBoxP1[i], ComboBoxP2[i], CheckBoxPT[i], CheckBoxPF[i], ShapePT[i], ShapePF[i]};
        if (i < lights) {
            m_pattern1.Add(ComboBoxP1[i]);
            m_pattern2.Add(ComboBoxP2[i]);
            m_trueLights.Add(CheckBoxPT[i]);
            m_falseLights.Add(CheckBoxPF[i]);
            m_trueShapes.Add(ShapePT[i]);
            m_falseShapes.Add(ShapePF[i]);
        } else {
            for (QWidget* control : controls)
                control->hide();
        }
    }
    // The two cuts add up: a module with 8 lights loses 88 + 264 = 352 pixels, one with 10 loses
    // 264, and one with 16 keeps the designed width.
    if (lights < 10)
        width -= kNarrowerWithoutLights9And10;
    if (lights < 16)
        width -= kNarrowerWithoutLights11To16;
    const int shown = static_cast<int>(std::min(lights, kMaxLights));
    // The period controls sit right of the last light column.
    const int periodLeft = kColumnsLeft + kLightColumn * shown + 8;
    // BuildBasicPage left these controls at x 0 but in their proper rows, so each keeps its y and
    // only x is set.
    for (auto [label, edit, upDown, ms] : {std::tuple{LabelPeriod1, EditPeriod1, UpDownPeriod1, Labelms1},
                                           std::tuple{LabelPeriod2, EditPeriod2, UpDownPeriod2, Labelms2}}) {
        label->move(periodLeft, label->y());
        edit->move(periodLeft + 54, edit->y());
        upDown->move(periodLeft + 104, upDown->y());
        ms->move(periodLeft + 124, ms->y());
    }
    setFixedSize(width, kDesignedHeight);
    PageControl1->resize(width - 8, PageControl1->height());
    for (QGroupBox* group : findChildren<QGroupBox*>())
        group->resize(width - 28, group->height());
    ButtonOk->setGeometry(width - 256, buttonsY, 80, 26);
    ButtonCancel->setGeometry(width - 170, buttonsY, 80, 26);
    ButtonHelp->setGeometry(width - 84, buttonsY, 76, 26);

    // 4. Colour choosers.
    m_colours[0] = std::make_unique<CColourController>(LabelColour1, LabelBrightness1, LabelBrightnessPercent1,
                                                       ShapeColour1, ComboBoxColour1, EditBrightness1,
                                                       UpDownBrightness1);
    m_colours[1] = std::make_unique<CColourController>(LabelColour2, LabelBrightness2, LabelBrightnessPercent2,
                                                       ShapeColour2, ComboBoxColour2, EditBrightness2,
                                                       UpDownBrightness2);
    m_colours[2] = std::make_unique<CColourController>(LabelColourOff, LabelBrightnessOff,
                                                       LabelBrightnessPercentOff, ShapeColourOff,
                                                       ComboBoxColourOff, EditBrightnessOff, UpDownBrightnessOff);

    // 5.
    m_pattern1.AddColourItems();
    m_pattern2.AddColourItems();
    LoadPresetImages();

    // 6. Previews over all-zero modules; the true case has entry 0 active.
    std::array<ILightShape*, kMaxLights> trueShapes{};
    std::array<ILightShape*, kMaxLights> falseShapes{};
    for (std::size_t i = 0; i < m_trueShapes.Size(); ++i) {
        trueShapes[i] = m_trueShapes.At(i);
        falseShapes[i] = m_falseShapes.At(i);
    }
    m_truePreview = std::make_unique<CYRKShapeRenderer>(trueShapes, static_cast<unsigned>(m_trueShapes.Size()), nullptr);
    m_falsePreview =
        std::make_unique<CYRKShapeRenderer>(falseShapes, static_cast<unsigned>(m_falseShapes.Size()), nullptr);
    std::array<std::int16_t, kPatternsPerModule> states{};
    states[0] = 1;
    m_truePreview->SetPatternStates(states.data());

    // 7.
    if (moduleType == kModuleTypeYrkC) {
        PageControl1->addTab(TabSheetQFX, QStringLiteral("Basic"));
        // The pages without a tab are parented to the dialog, which then deletes them, and are
        // kept rather than dropped because UpdateControlStates reads and sets their controls for
        // every module type.
        TabSheetBasic->setParent(this);
        TabSheetAdvanced->setParent(this);
        TabSheetBasic->hide();
        TabSheetAdvanced->hide();
        LoadPresetPattern();
    } else {
        PageControl1->addTab(TabSheetBasic, QStringLiteral("Basic"));
        PageControl1->addTab(TabSheetAdvanced, QStringLiteral("Advanced"));
        TabSheetQFX->setParent(this);
        TabSheetQFX->hide();
        LoadPattern();
    }

    // Events.
    connect(ButtonSelectEnableChan, &QPushButton::clicked, this, &TFormShiftLightPattern::ButtonSelectEnableChanClick);
    connect(ButtonSelectEnableChanQFX, &QPushButton::clicked, this,
            &TFormShiftLightPattern::ButtonSelectEnableChanClick);
    // The channel fields are read only; the filter is what lets a double click on them open the
    // channel selection.
    EditChanEnable->installEventFilter(this);
    EditChanEnableQFX->installEventFilter(this);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormShiftLightPattern::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, &TFormShiftLightPattern::ButtonHelpClick);
    // A combo also emits this signal when code changes its selection, which is why UpdateEvent has
    // to ignore calls while m_loading is set.
    for (QComboBox* combo : {ComboBoxMode, ComboBoxColour1, ComboBoxColour2, ComboBoxColourOff})
        connect(combo, &QComboBox::currentIndexChanged, this, &TFormShiftLightPattern::UpdateEvent);
    for (unsigned i = 0; i < kMaxLights; ++i) {
        for (TPatternComboBox* combo : {ComboBoxP1[i], ComboBoxP2[i]}) {
            connect(combo, &QComboBox::currentIndexChanged, this, &TFormShiftLightPattern::UpdateEvent);
            // The items are painted by the dialog, since their colours come from the choosers and
            // change with them.
            combo->SetDrawItem([this](QPainter& painter, const QRect& rect, int index, bool disabled) {
                PaintPatternItem(painter, rect, index, disabled);
            });
        }
        // Qt emits clicked for the user's action but not for setChecked, so setting a tick from
        // code does not start an update.
        for (QCheckBox* tick : {CheckBoxPT[i], CheckBoxPF[i]})
            connect(tick, &QCheckBox::clicked, this, &TFormShiftLightPattern::UpdateEvent);
    }
    connect(CheckBoxEnableFalseControl, &QCheckBox::clicked, this, &TFormShiftLightPattern::UpdateEvent);
    connect(CheckBoxApplyBitMask, &QCheckBox::clicked, this, &TFormShiftLightPattern::UpdateEvent);
    for (TUpDown* upDown : {UpDownPeriod1, UpDownPeriod2, UpDownBrightness1, UpDownBrightness2, UpDownBrightnessOff})
        connect(upDown, &TUpDown::Clicked, this, &TFormShiftLightPattern::UpDownPeriodClick);
    // Typed values are taken over when the field loses focus, which eventFilter watches for, and
    // not at each keystroke.
    for (QLineEdit* edit : {EditPeriod1, EditPeriod2, EditBrightnessOff, EditBrightness1, EditBrightness2})
        edit->installEventFilter(this);
    connect(TimerRefresh, &QTimer::timeout, this, &TFormShiftLightPattern::TimerRefreshTimer);

    // 8.
    UpdateControlStates();
    UpdatePreview();
    // Must follow the first full update. From here on UpdateEvent reacts to changes.
    m_loading = false;
    TimerRefresh->start();
}

TFormShiftLightPattern::~TFormShiftLightPattern() = default;

// Creates the seven widgets of one colour row and returns them through the reference parameters.
// Three of these are QLabel pointers in succession, so a swapped pair would still compile. The
// suffix completes the object names: "Off" gives ComboBoxColourOff. From the left the row has the
// list at x 100, the swatch at 228, the brightness caption at 260, its field at 360, the arrows at
// 400 and the percent sign at 422.
void TFormShiftLightPattern::AddColourRow(QWidget* parent, int y, const QString& caption,
                                          const QString& brightnessCaption, QLabel*& label, QLabel*& brightnessLabel,
                                          QLabel*& percent, TLightShape*& swatch, QComboBox*& list, QLineEdit*& edit,
                                          TUpDown*& upDown, const QString& suffix)
{
    label = Label(parent, caption, 12, y);
    label->setObjectName("LabelColour" + suffix);
    list = Placed(new QComboBox(parent), "ComboBoxColour" + suffix, kColumnsLeft, y, 120, 24);
    // A label's & shortcut moves the focus only if the label has a buddy; without this the
    // underlined letter would do nothing.
    label->setBuddy(list);
    swatch = Placed(new TLightShape(parent), "ShapeColour" + suffix, kColumnsLeft + 128, y + 2, 20, 20);
    brightnessLabel = Label(parent, brightnessCaption, kColumnsLeft + 160, y);
    brightnessLabel->setObjectName("LabelBrightness" + suffix);
    edit = Placed(new QLineEdit(QStringLiteral("100"), parent), "EditBrightness" + suffix, kColumnsLeft + 260, y, 40, 24);
    brightnessLabel->setBuddy(edit);
    upDown = Placed(new TUpDown(parent), "UpDownBrightness" + suffix, kColumnsLeft + 300, y, 16, 24);
    percent = Label(parent, QStringLiteral("%"), kColumnsLeft + 322, y);
    percent->setObjectName("LabelBrightnessPercent" + suffix);
}

// Lays the page out for the full designed width and for kMaxLights lights; the constructor hides
// and shifts controls afterwards to suit the module.
void TFormShiftLightPattern::BuildBasicPage()
{
    QWidget* page = TabSheetBasic;
    QGroupBox* enable = Group(page, QStringLiteral("Enable Condition"), 8, 6, kDesignedWidth - 28, 56);
    Label(enable, QStringLiteral("Channel :"), 12, 22);
    EditChanEnable = Placed(new TStdChannelField(enable), "EditChanEnable", kColumnsLeft, 22, 280, 24);
    // Typing here would have no effect on the pattern, since the channel number is kept in
    // m_pattern and the field shows only its name.
    EditChanEnable->setReadOnly(true);
    ButtonSelectEnableChan =
        Placed(new QPushButton(QStringLiteral("S&elect"), enable), "ButtonSelectEnableChan", kColumnsLeft + 288, 21, 80, 26);

    QGroupBox* group = Group(page, QStringLiteral("Pattern When Condition True "), 8, 66, kDesignedWidth - 28, 222);
    QLabel* mode = Label(group, QStringLiteral("&Mode :"), 12, 20);
    ComboBoxMode = Placed(new QComboBox(group), "ComboBoxMode", kColumnsLeft, 20, 120, 24);
    mode->setBuddy(ComboBoxMode);
    AddColourRow(group, 48, QStringLiteral("&Colour 1 :"), QStringLiteral("&Brightness 1 :"), LabelColour1,
                 LabelBrightness1, LabelBrightnessPercent1, ShapeColour1, ComboBoxColour1, EditBrightness1,
                 UpDownBrightness1, "1");
    AddColourRow(group, 76, QStringLiteral("C&olour 2 :"), QStringLiteral("&Brightness 2 :"), LabelColour2,
                 LabelBrightness2, LabelBrightnessPercent2, ShapeColour2, ComboBoxColour2, EditBrightness2,
                 UpDownBrightness2, "2");
    Label(group, QStringLiteral("Lights used :"), 12, 106);
    for (unsigned i = 0; i < kMaxLights; ++i) {
        // Captions count from 1 and object names from 0, so the box marked 1 is CheckBoxPT0.
        const int x = kColumnsLeft + kLightColumn * static_cast<int>(i);
        CheckBoxPT[i] = Placed(new QCheckBox(QString::number(i + 1), group), QStringLiteral("CheckBoxPT%1").arg(i),
                               x, 106, kLightColumn - 2, 22);
        ShapePT[i] = Placed(new TLightShape(group), QStringLiteral("ShapePT%1").arg(i), x + 4, 130, 22, 22);
        // In the name the first digit is the pattern and the rest is the light index: index 3
        // gives ComboBoxP13 and index 10 gives ComboBoxP110.
        ComboBoxP1[i] = Placed(new TPatternComboBox(group), QStringLiteral("ComboBoxP1%1").arg(i), x, 158, 40, 24);
        ComboBoxP2[i] = Placed(new TPatternComboBox(group), QStringLiteral("ComboBoxP2%1").arg(i), x, 188, 40, 24);
    }
    LabelPattern1 = Label(group, QStringLiteral("Pattern 1 :"), 12, 158, "LabelPattern1");
    LabelPattern2 = Label(group, QStringLiteral("Pattern 2 :"), 12, 188, "LabelPattern2");
    // Starts in the row of the pattern 1 combos; adding 30 leads to 188, the row of pattern 2. If
    // those combos move, this has to move with them.
    int row = 158;
    // The tuples carry the addresses of the member pointers, because the loop has to assign the
    // members and not just use them.
    for (auto [label, edit, upDown, ms, caption, suffix] :
         {std::tuple{&LabelPeriod1, &EditPeriod1, &UpDownPeriod1, &Labelms1, QStringLiteral("P&eriod :"), QString("1")},
          std::tuple{&LabelPeriod2, &EditPeriod2, &UpDownPeriod2, &Labelms2, QStringLiteral("Pe&riod :"), QString("2")}}) {
        *label = Label(group, caption, 0, row);
        (*label)->setObjectName("LabelPeriod" + suffix);
        *edit = Placed(new QLineEdit(QString::number(kDefaultPeriod), group), "EditPeriod" + suffix, 0, row, 50, 24);
        (*label)->setBuddy(*edit);
        *upDown = Placed(new TUpDown(group), "UpDownPeriod" + suffix, 0, row, 16, 24);
        (*upDown)->SetAssociate(*edit);
        (*upDown)->SetRange(kMinPeriod, kUpDownMaxPeriod);
        (*upDown)->SetIncrement(kMinPeriod);
        (*upDown)->SetPosition(kDefaultPeriod);
        *ms = Label(group, QStringLiteral("ms"), 0, row);
        (*ms)->setObjectName("Labelms" + suffix);
        row += 30;
    }
}

void TFormShiftLightPattern::BuildAdvancedPage()
{
    QWidget* page = TabSheetAdvanced;
    QGroupBox* application = Group(page, QStringLiteral("Application"), 8, 6, kDesignedWidth - 28, 84);
    CheckBoxApplyBitMask =
        Placed(new QCheckBox(QStringLiteral("Apply bit &mask"), application), "CheckBoxApplyBitMask", 12, 22, 130, 24);
    EditBitMask = Placed(new QLineEdit(QStringLiteral("FFFF"), application), "EditBitMask", 150, 22, 60, 24);
    Label(application, QStringLiteral("hex"), 216, 22);
    CheckBoxExclusive = Placed(
        new QCheckBox(
            QStringLiteral("A&pply this pattern only when its lights are not controlled by a higher priority pattern"),
            application),
        "CheckBoxExclusive", 12, 52, 600, 24);

    QGroupBox* group = Group(page, QStringLiteral("Pattern When Condition False "), 8, 96, kDesignedWidth - 28, 140);
    CheckBoxEnableFalseControl =
        Placed(new QCheckBox(QStringLiteral("Co&ntrol lights when the condition is false"), group),
               "CheckBoxEnableFalseControl", 12, 22, 400, 24);
    AddColourRow(group, 50, QStringLiteral("Co&lour :"), QStringLiteral("&Brightness :"), LabelColourOff,
                 LabelBrightnessOff, LabelBrightnessPercentOff, ShapeColourOff, ComboBoxColourOff, EditBrightnessOff,
                 UpDownBrightnessOff, "Off");
    LabelOffLightsUsed = Label(group, QStringLiteral("Lights used :"), 12, 80, "LabelOffLightsUsed");
    // Uses the same column positions as the true case, so a light stands at the same x on both
    // pages.
    for (unsigned i = 0; i < kMaxLights; ++i) {
        const int x = kColumnsLeft + kLightColumn * static_cast<int>(i);
        CheckBoxPF[i] = Placed(new QCheckBox(QString::number(i + 1), group), QStringLiteral("CheckBoxPF%1").arg(i),
                               x, 80, kLightColumn - 2, 22);
        ShapePF[i] = Placed(new TLightShape(group), QStringLiteral("ShapePF%1").arg(i), x + 4, 104, 22, 22);
    }
}

void TFormShiftLightPattern::BuildPresetPage()
{
    QWidget* page = TabSheetQFX;
    QGroupBox* enable = Group(page, QStringLiteral("Enable Condition"), 8, 6, kDesignedWidth - 28, 56);
    Label(enable, QStringLiteral("Channel :"), 12, 22);
    EditChanEnableQFX = Placed(new TStdChannelField(enable), "EditChanEnableQFX", kColumnsLeft, 22, 280, 24);
    EditChanEnableQFX->setReadOnly(true);
    ButtonSelectEnableChanQFX = Placed(new QPushButton(QStringLiteral("S&elect"), enable), "ButtonSelectEnableChanQFX",
                                       kColumnsLeft + 288, 21, 80, 26);
    QGroupBox* group = Group(page, QStringLiteral("Pattern When Condition True"), 8, 66, kDesignedWidth - 28, 140);
    // Qt makes radio buttons exclude one another when they share a parent, so all four must stay
    // in this group. The array index k is the preset number, while the object names count from 1.
    for (int k = 0; k < 4; ++k) {
        RadioButtonPattern[k] = Placed(new QRadioButton(group), QStringLiteral("RadioButtonPattern%1").arg(k + 1), 12,
                                       24 + 28 * k, 20, 20);
        ImagePattern[k] = Placed(new QLabel(group), QStringLiteral("ImagePattern%1").arg(k + 1), 36, 25 + 28 * k, 137, 17);
    }
}

bool TFormShiftLightPattern::IsFlash() const
{
    // The index test comes first because a combo without a selection has index -1 and no item data
    // to read. That case counts as static.
    return ComboBoxMode->currentIndex() >= 0 && GetComboObject(*ComboBoxMode) == 1;
}

// Fills the controls of the basic and advanced pages from m_pattern. It is the counterpart of
// StorePattern, and the two have to agree on how a field is encoded.
void TFormShiftLightPattern::LoadPattern()
{
    ShowChannelName(m_config, EditChanEnable, m_pattern.EnableChannel);
    // The mode is not taken from a field of its own: a pattern flashes if either mask is nonzero.
    // StorePattern matches this by writing 0 to both masks in static mode.
    const bool flash = m_pattern.Pattern1 != 0 || m_pattern.Pattern2 != 0;
    m_colours[0]->SetColour(m_pattern.Colour1, kRed);
    m_colours[1]->SetColour(m_pattern.Colour2, kBlackOff);
    m_colours[2]->SetColour(m_pattern.ColourOff, kRed);
    m_trueLights.SetMask(m_pattern.TrueLights);
    m_falseLights.SetMask(m_pattern.FalseLights);
    m_pattern2.SetMask(m_pattern.Pattern2);
    // Sets the bit of each light that is not in use, so that such lights start with 1 in pattern
    // 1. With TrueLights 0x00FF and Pattern1 0x000F the result is 0xFF0F. The inversion is done in
    // int, hence the cast back to 16 bits.
    m_pattern1.SetMask(flash ? static_cast<std::uint16_t>(m_pattern.Pattern1 | ~m_pattern.TrueLights) : 0xFFFF);
    SelectComboObject(*ComboBoxMode, flash ? 1 : 0);
    CheckBoxEnableFalseControl->setChecked(m_pattern.FalseLights != 0);
    CheckBoxExclusive->setChecked(m_pattern.Exclusive != 0);
    // Both 0x0000 and 0xFFFF are taken to mean that no mask applies; any other value ticks the
    // box.
    CheckBoxApplyBitMask->setChecked(m_pattern.BitMask != 0x0000 && m_pattern.BitMask != 0xFFFF);
    // Pads to four digits in upper case, so 0x00A5 is shown as 00A5. A stored 0 is shown as FFFF.
    EditBitMask->setText(m_pattern.BitMask != 0 ? QStringLiteral("%1").arg(m_pattern.BitMask, 4, 16, QChar('0')).toUpper()
                                                : QStringLiteral("FFFF"));
    // Static patterns are stored with periods of 0. Putting in the default gives the user a usable
    // period when switching to flash, and StorePattern writes 0 again if the mode stays static.
    if (m_pattern.Period1 < kMinPeriod)
        m_pattern.Period1 = kDefaultPeriod;
    if (m_pattern.Period2 < kMinPeriod)
        m_pattern.Period2 = kDefaultPeriod;
    UpDownPeriod1->SetPosition(m_pattern.Period1);
    UpDownPeriod2->SetPosition(m_pattern.Period2);
    EditPeriod1->setText(QString::number(m_pattern.Period1));
    EditPeriod2->setText(QString::number(m_pattern.Period2));
    m_pattern1.RefreshAll();
    m_pattern2.RefreshAll();
}

// Reads the controls back into m_pattern without showing any message, since it runs at every
// preview update. The enable channel is left alone; ButtonSelectEnableChanClick keeps that up to
// date.
void TFormShiftLightPattern::StorePattern()
{
    m_pattern.Colour1 = m_colours[0]->GetColour();
    m_pattern.ColourOff = m_colours[2]->GetColour();
    m_pattern.Colour2 = m_colours[1]->GetColour();
    m_pattern.TrueLights = m_trueLights.GetMask();
    // Clearing the box stores 0 but leaves the single ticks as they are, so ticking it again
    // brings the same lights back.
    m_pattern.FalseLights = CheckBoxEnableFalseControl->isChecked() ? m_falseLights.GetMask() : 0;
    m_pattern.BitMask = 0xFFFF;
    if (CheckBoxApplyBitMask->isChecked()) {
        bool ok = false;
        // Text that is not hexadecimal is stored as 0. On OK the field itself is then checked by
        // ValidateEdits against the range 0x0001 to 0xFFFF.
        const unsigned mask = EditBitMask->text().trimmed().toUInt(&ok, 16);
        m_pattern.BitMask = static_cast<std::uint16_t>(ok ? mask : 0);
    }
    m_pattern.Exclusive = CheckBoxExclusive->isChecked() ? 1 : 0;
    if (IsFlash()) {
        m_pattern.Pattern1 = m_pattern1.GetMask();
        m_pattern.Pattern2 = m_pattern2.GetMask();
        // False suppresses the message box, which would otherwise appear during preview updates.
        // Unreadable text gives 0; readable text is rounded and written back to the field.
        m_pattern.Period1 = static_cast<std::uint16_t>(ValidatePeriodEdit(EditPeriod1, false));
        m_pattern.Period2 = static_cast<std::uint16_t>(ValidatePeriodEdit(EditPeriod2, false));
    } else {
        m_pattern.Pattern1 = m_pattern.Pattern2 = m_pattern.Period1 = m_pattern.Period2 = 0;
    }
}

// Recognises the preset from TrueLights alone: bits 3 and 4 select button 1, bits 2 and 5 button
// 2, bits 1 and 6 button 3. Anything else, a new pattern included, selects button 0. The numbering
// has to follow YRK_PRESET_PATTERNS, which StorePresetPattern indexes with the same button number.
void TFormShiftLightPattern::LoadPresetPattern()
{
    ShowChannelName(m_config, EditChanEnableQFX, m_pattern.EnableChannel);
    int checked = 0;
    if (m_pattern.TrueLights == 0x0018)
        checked = 1;
    else if (m_pattern.TrueLights == 0x0024)
        checked = 2;
    else if (m_pattern.TrueLights == 0x0042)
        checked = 3;
    RadioButtonPattern[checked]->setChecked(true);
}

void TFormShiftLightPattern::StorePresetPattern()
{
    unsigned preset = 0;
    // Button 0 needs no test, as preset 0 is already the result when none of the others is
    // checked.
    for (unsigned k = 1; k < 4; ++k) {
        if (RadioButtonPattern[k]->isChecked()) {
            preset = k;
            break;
        }
    }
    // The assignment below replaces the whole record, so the chosen channel has to be saved first
    // and put back afterwards.
    const std::int16_t channel = m_pattern.EnableChannel;
    m_pattern = YRK_PRESET_PATTERNS[preset];
    m_pattern.EnableChannel = channel;
}

void TFormShiftLightPattern::LoadPresetImages()
{
    for (std::size_t k = 0; k < ImagePattern.size(); ++k)
        ImagePattern[k]->setPixmap(PresetPicture(YRK_PRESET_PATTERNS[k]));
}

void TFormShiftLightPattern::UpdateControlStates()
{
    const bool flash = IsFlash();
    const bool falseControl = CheckBoxEnableFalseControl->isChecked();
    // Pattern choices matter only for lights in use while flashing. In static mode the mask is 0,
    // which leaves no light's pattern combos enabled.
    const std::uint16_t used = flash ? m_trueLights.GetMask() : 0;
    m_pattern1.EnableByMask(used);
    m_pattern2.EnableByMask(used);
    m_falseLights.EnableAll(falseControl);
    m_colours[2]->SetEnabled(falseControl);
    LabelOffLightsUsed->setEnabled(falseControl);
    EditBitMask->setEnabled(CheckBoxApplyBitMask->isChecked());
    for (QWidget* control : std::initializer_list<QWidget*>{EditPeriod1, EditPeriod2, UpDownPeriod1, UpDownPeriod2,
                                                            LabelPattern1, LabelPattern2, LabelPeriod1, LabelPeriod2,
                                                            Labelms1, Labelms2})
        control->setEnabled(flash);
    // With a single colour in use the number is dropped from the caption. The label has to be
    // resized after each change because no layout does it.
    LabelColour1->setText(flash ? QStringLiteral("&Colour 1 :") : QStringLiteral("&Colour :"));
    LabelColour1->adjustSize();
    m_colours[1]->SetEnabled(flash);
}

void TFormShiftLightPattern::UpdatePreview()
{
    // The preset type must leave here: StorePattern below would overwrite m_pattern with the
    // contents of pages that were never loaded for it.
    if (m_moduleType == kModuleTypeYrkC)
        return;
    for (auto& chooser : m_colours)
        chooser->Refresh();
    // The combos paint their items in the chosen colours, so they have to be redrawn after a
    // colour change.
    m_pattern1.RefreshAll();
    m_pattern2.RefreshAll();
    StorePattern();
    for (CYRKShapeRenderer* renderer : {m_truePreview.get(), m_falsePreview.get()}) {
        // A reference into the renderer's own module, so the assignments change what it draws.
        YRK_PATTERN& shown = renderer->GetModule().Patterns[0];
        shown = m_pattern;
        // Forced on in the preview's copy only; m_pattern keeps its own value.
        shown.Enabled = 1;
        renderer->ResetFlashState();
    }
}

void TFormShiftLightPattern::TimerRefreshTimer()
{
    if (m_truePreview)
        m_truePreview->Update();
    if (m_falsePreview)
        m_falsePreview->Update();
}

void TFormShiftLightPattern::PaintPatternItem(QPainter& painter, const QRect& rect, int index, bool disabled) const
{
    // Item 0 is painted in colour 1 and item 1 in colour 2. Any other index, such as -1 for no
    // selection, is painted like item 0.
    if (index < 0 || index > 1)
        index = 0;
    // The fallback to red covers a paint request that arrives before the choosers exist.
    PaintColourSwatch(painter, rect, disabled, m_colours[index] ? m_colours[index]->GetColour() : kRed);
}

// Serves the buttons of both pages and the double click on either field. The channel goes into
// m_pattern alone, so cancelling the dialog drops it.
void TFormShiftLightPattern::ButtonSelectEnableChanClick()
{
    PickChannel(this, m_pattern.EnableChannel, 0, -1, m_config);
    ShowChannelName(m_config, m_moduleType == kModuleTypeYrkC ? EditChanEnableQFX : EditChanEnable,
                    m_pattern.EnableChannel);
    m_pattern.Enabled = 1;
}

void TFormShiftLightPattern::ButtonOkClick()
{
    bool passed = false;
    if (m_moduleType == kModuleTypeYrkC) {
        StorePresetPattern();
        passed = ValidatePattern();
    } else {
        // Storing comes first because ValidatePattern judges m_pattern and not the controls.
        // ValidateEdits then checks the raw text, and if it fails ValidatePattern is not run, so
        // its messages do not follow.
        StorePattern();
        passed = ValidateEdits(nullptr) && ValidatePattern();
    }
    if (!passed) {
        // Without a call to accept the dialog stays open, and the user can correct the input.
        setResult(0);
        return;
    }
    m_entry = m_pattern;
    accept();
}

void TFormShiftLightPattern::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

void TFormShiftLightPattern::UpdateEvent()
{
    if (m_loading)
        return;
    UpdateControlStates();
    UpdatePreview();
}

// Connected to the brightness arrows as well as to those of the periods.
void TFormShiftLightPattern::UpDownPeriodClick()
{
    UpdateEvent();
}

void TFormShiftLightPattern::EditPeriodExit(QLineEdit* sender)
{
    if (!sender)
        return;
    // EditBrightnessOff also arrives here and refreshes the preview without a check of its own; a
    // period field does so only once its text has been accepted. In static mode ValidateEdits does
    // not look at the periods and lets them through.
    if (sender == EditBrightnessOff || ValidateEdits(sender))
        UpdatePreview();
}

void TFormShiftLightPattern::EditBrightnessExit(QLineEdit* sender)
{
    // Finds the chooser that the field belongs to. If there is none, or the value is refused, the
    // preview keeps its last state.
    CColourController* chooser = CColourController::FromEdit(sender);
    if (chooser && chooser->ValidateBrightness(true, nullptr))
        UpdateEvent();
}

// Returns the corrected period, or 0 if the text is not a whole number. Callers rely on 0 meaning
// just that, and the lower clamp is what keeps a readable entry from returning it.
int TFormShiftLightPattern::ValidatePeriodEdit(QLineEdit* edit, bool showMessage)
{
    const QString text = edit->text();
    bool ok = false;
    // The wide type lets an entry far beyond the range still be read and then clamped, where a
    // 16-bit value would not hold it.
    long long period = text.trimmed().toLongLong(&ok, 10);
    if (!ok) {
        if (showMessage) {
            ShowMessageBox(QStringLiteral("'") + text + QStringLiteral("' is not a valid entry for period.\n\n") +
                               QStringLiteral("Please enter a value between %1 and %2 to continue.")
                                   .arg(kMinPeriod)
                                   .arg(kMaxPeriod),
                           QStringLiteral("Invalid Period"), MB_OK | MB_ICONINFORMATION);
        }
        return 0;
    }
    // Rounds down to a multiple of kMinPeriod before clamping: two and a half times kMinPeriod
    // becomes twice that value. An entry below kMinPeriod rounds to 0 and is then raised to
    // kMinPeriod.
    period -= period % kMinPeriod;
    period = std::clamp<long long>(period, kMinPeriod, kMaxPeriod);
    edit->setText(QString::number(period));
    return static_cast<int>(period);
}

// Null checks all fields, as OK needs; otherwise just the given field is checked, so that leaving
// one field does not raise messages about another.
bool TFormShiftLightPattern::ValidateEdits(QLineEdit* only)
{
    if ((!only || only == EditBitMask) && CheckBoxApplyBitMask->isChecked() &&
        !ValidateHexEdit(EditBitMask, 0x0001, 0xFFFF, QStringLiteral("bit mask"), this, 4))
        return false;
    if (IsFlash()) {
        for (QLineEdit* period : {EditPeriod1, EditPeriod2}) {
            if ((!only || only == period) && ValidatePeriodEdit(period, true) == 0)
                return false;
        }
    }
    // Brightness is checked here only in the full run; when a single field is left,
    // EditBrightnessExit takes care of colours 1 and 2.
    if (!only) {
        for (auto& chooser : m_colours) {
            if (!chooser->ValidateBrightness(true, nullptr))
                return false;
        }
    }
    return true;
}

// Judges the values in m_pattern, so the controls must have been stored before the call. The first
// failing test shows its message and ends the checks, except that the user may accept identical
// patterns.
bool TFormShiftLightPattern::ValidatePattern()
{
    if (m_pattern.EnableChannel == 0) {
        ShowMessageBox(QStringLiteral("There is no enable condition channel selected for this pattern.\n\n"
                                      "Please select an enable channel to continue."),
                       kInvalidPattern, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (m_pattern.TrueLights == 0 && m_pattern.FalseLights == 0) {
        ShowMessageBox(QStringLiteral("There are no lights configured in both the true and false cases.\n"
                                      "This means that this pattern will have no effect.\n\n"
                                      "Please select which lights this pattern will control."),
                       kInvalidPattern, MB_OK | MB_ICONWARNING);
        return false;
    }
    // The remaining tests compare the two phases of a flash, which neither a static pattern nor a
    // preset page offers for editing.
    if (m_moduleType == kModuleTypeYrkC || !IsFlash())
        return true;
    // The message box is reached only if the masks are equal, and OK there goes on to the colour
    // test. Equal colours, in contrast, cannot be confirmed.
    if (m_pattern.Pattern1 == m_pattern.Pattern2 &&
        ShowMessageBox(QStringLiteral("Pattern 1 and pattern 2 are identical. This means that no lights will flash.\n\n"
                                      "Do you want to continue?"),
                       kInvalidFlash, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return false;
    if (m_pattern.Colour1 == m_pattern.Colour2) {
        ShowMessageBox(QStringLiteral("Colour 1 and colour 2 are identical. This means that no lights will flash.\n\n"
                                      "Please select different colours to continue, or choose a static pattern."),
                       kInvalidFlash, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

void TFormShiftLightPattern::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Done on showing and not in the constructor, when the dialog has its final size.
    CenterFormOnOwner(this);
}

bool TFormShiftLightPattern::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && (watched == EditChanEnable || watched == EditChanEnableQFX)) {
        ButtonSelectEnableChanClick();
        // Returning true ends the handling of the double click, so the field does not go on to
        // select text.
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        // The cast gives null for anything but a line edit, and null matches none of the fields
        // compared below. The focus event is still passed on, because the field needs it for its
        // own handling.
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit == EditPeriod1 || edit == EditPeriod2 || edit == EditBrightnessOff)
            EditPeriodExit(edit);
        else if (edit == EditBrightness1 || edit == EditBrightness2)
            EditBrightnessExit(edit);
    }
    return QDialog::eventFilter(watched, event);
}
