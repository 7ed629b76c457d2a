/*
 * Shows a row of lights driven by a module's patterns, with a check box per used pattern standing
 * in for its condition. The constructor places the lights, gives them to the renderer and fills
 * the list. From then on a tick in the list goes to CheckListBoxClickCheck, which hands the full
 * set of states to the renderer, while the timer calls Update to move the animation on.
 */
#include "shiftlights/shift_light_module_preview.h"

#include "app/help/html_help.h"
#include "channels/dictionary/channel_list.h"
#include "device/device_config.h"
#include "foundation/form_placement.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kDesignedWidth = 612;
constexpr int kShapeSide = 28;
constexpr int kFirstShapeLeft = 12;

} // namespace

TFormShiftLightModulePreview::TFormShiftLightModulePreview(QWidget* owner, CDeviceConfig* config,
                                                           const SHIFT_LIGHT_MODULE& module)
    : QDialog(owner), CheckListBox(new QListWidget), TimerRefresh(new QTimer(this))
{
    setObjectName(QStringLiteral("FormShiftLightModulePreview"));
    setWindowTitle(QStringLiteral("Shift Light Module Preview"));

    auto* stateGroup = new QGroupBox(QStringLiteral("Pattern State (True / False)"));
    stateGroup->setObjectName(QStringLiteral("GroupBoxPatternState"));
    CheckListBox->setObjectName(QStringLiteral("CheckListBox"));
    auto* stateLayout = new QVBoxLayout(stateGroup);
    stateLayout->addWidget(CheckListBox);

    auto* previewGroup = new QGroupBox(QStringLiteral("Shift Light Module Preview"));
    previewGroup->setObjectName(QStringLiteral("GroupBoxPreview"));
    previewGroup->setFixedHeight(kShapeSide + 36);
    for (unsigned i = 0; i < kMaxLights; ++i) {
        auto* shape = new TLightShape(previewGroup);
        shape->setObjectName(QStringLiteral("ShapeSL%1").arg(i));
        // Placed by coordinates, not by a layout: light 9 starts at 12 + 9 * 36 = 336 and ends at
        // 364.
        shape->setGeometry(kFirstShapeLeft + static_cast<int>(i) * kLightSpacing, 24, kShapeSide, kShapeSide);
        Shapes[i] = shape;
    }

    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("ButtonClose"));
    close->setDefault(true);
    auto* help = new QPushButton(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("ButtonHelp"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stateGroup, 1);
    layout->addWidget(previewGroup);
    layout->addLayout(buttons);

    // Escape rejects the dialog, which is Close here too.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &TFormShiftLightModulePreview::ButtonHelpClick);
    connect(CheckListBox, &QListWidget::itemChanged, this, &TFormShiftLightModulePreview::CheckListBoxClickCheck);
    TimerRefresh->setInterval(20);
    connect(TimerRefresh, &QTimer::timeout, this, &TFormShiftLightModulePreview::TimerRefreshTimer);

    const unsigned lights = LightCountForType(module.ModuleType);
    int width = kDesignedWidth;
    // The window narrows by the spacings of the hidden lights: six of 36 make 216, so ten lights
    // get 612 - 216 = 396. Eight lights lose two more, 72, and get 324.
    if (lights < kMaxLights) {
        for (unsigned i = 10; i < kMaxLights; ++i)
            Shapes[i]->hide();
        width -= 216;
    }
    if (lights == 8) {
        Shapes[8]->hide();
        Shapes[9]->hide();
        width -= 72;
    }
    setFixedWidth(width);
    resize(width, 300);

    // An array of TLightShape pointers does not convert to an array of ILightShape pointers, so
    // the elements are converted one at a time by the copy.
    std::array<ILightShape*, kMaxLights> shapes{};
    std::copy(Shapes.begin(), Shapes.end(), shapes.begin());
    m_renderer = std::make_unique<CYRKShapeRenderer>(shapes, lights, &module);
    // All lights start unlit until the first tick.
    for (unsigned i = 0; i < lights; ++i)
        PaintShapeLight(*Shapes[i], 0, false);

    const ChannelList* channels = config ? config->GetChannelList() : nullptr;
    // Adding items and setting their check state would emit itemChanged for the rows as they are
    // built. The blocker holds until the constructor ends.
    const QSignalBlocker blocker(CheckListBox);
    for (const YRK_PATTERN& p : module.Patterns) {
        // Unused entries get no row. Row k is later taken as pattern k, so the used entries must
        // stand first in the module, without gaps.
        if (p.EnableChannel <= 0)
            continue;
        const std::string name = channels ? channels->GetChannelName(p.EnableChannel, "Channel Not Found", "")
                                          : std::string("Channel Not Found");
        auto* item = new QListWidgetItem(QString::fromLatin1(name.c_str()), CheckListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    TimerRefresh->start();
}

TFormShiftLightModulePreview::~TFormShiftLightModulePreview() = default;

void TFormShiftLightModulePreview::CheckListBoxClickCheck()
{
    std::array<std::int16_t, kPatternsPerModule> states{};
    // States beyond the last row stay 0, which is false. The whole array is sent on each change,
    // so the renderer needs no knowledge of which row changed.
    for (int k = 0; k < CheckListBox->count() && k < static_cast<int>(states.size()); ++k)
        states[k] = CheckListBox->item(k)->checkState() == Qt::Checked ? 1 : 0;
    m_renderer->SetPatternStates(states.data());
}

void TFormShiftLightModulePreview::TimerRefreshTimer()
{
    m_renderer->Update();
}

void TFormShiftLightModulePreview::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

void TFormShiftLightModulePreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}
