/*
 * Builds the gauge and window popup menus together with the main menu's Add items, and carries out
 * their commands. Two tables drive it: one row per kind that can be added and one per style a
 * gauge can change to. BuildMenus makes the actions once, and the aboutToShow handlers bring their
 * state up to date at each opening. Adding runs from a click handler through AddGaugeOfKind to
 * AddGauge, while the commands on an existing gauge first ask PopupGauge which one is meant.
 * Commands that change the layout end in UpdateContentFlag.
 */
#include "telemetry/gauges/form_gauges.h"

#include "app/dialogs/dialog_seam.h"
#include "channels/references/ident_set.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/form_background_image.h"
#include "telemetry/gauges/gauge_image.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_picture.h"
#include "telemetry/gauges/gauge_placement.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "telemetry/gauges/remote_controller.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QMenu>
#include <QMimeData>

namespace {

// Name of the dynamic property that holds an action's kind tag. A click does not go by it: Add
// items call their row's handler and style items use a captured tag.
constexpr char kTagProperty[] = "Tag";

// What the Add command of each kind does: the kind's tag, its items in the
// main menu and the window popup, its size (none: the kind's own) and
// whether the window's focus event goes to it.
struct AddCommand {
    void (TFormGauges::*Handler)(); // none: the item has no command here
    int Tag;
    const char* MainItem;
    const char* PopupItem;
    const char* Caption;
    // A default QSize() is invalid, so AddGaugeOfKind skips the resize and the gauge keeps the
    // size it was made with.
    QSize Size;
    bool FocusEvent;
    // Keeps both items hidden in BuildMenus even when the kind can be created.
    bool HiddenAtFirst;
};

// Row order is menu order in both Add menus. The beacon row also marks where the separator goes,
// so input kinds belong from there on. Each tag may stand only once, because AddCommandOf stops at
// the first match.
constexpr AddCommand kAddCommands[] = {
    {&TFormGauges::MenuItemBarGraphClick, kTagBarGauge2, "MenuItemBarGraph", "BarGraph1", "&Bar Graph...", QSize(140, 60), true, false},
    {&TFormGauges::MenuItemChartRecorderClick, kTagChartRecorder2, "MenuItemChartRecorder", "ChartRecorder1", "&Chart Recorder...", QSize(280, 240), false, false},
    {&TFormGauges::MenuItemCompassClick, kTagCompass, "MenuItemCompass", "Compass1", "C&ompass...", QSize(280, 280), true, false},
    {&TFormGauges::MenuItemDialGaugeClick, kTagDialGauge2, "MenuItemDialGauge", "MenuAddDialGauge", "&Dial Gauge...", QSize(280, 280), true, false},
    {&TFormGauges::MenuItemLogoDisplayClick, kTagLogoDisplay, "MenuItemLogoDisplay", "MenuAddLogo", "&Logo...", QSize(240, 120), true, false},
    {&TFormGauges::MenuItemNumericDisplayClick, kTagNumericDisplay, "MenuItemNumericDisplay", "MenuAddNumericDisplay", "&Numeric Display...", QSize(120, 30), true,
     false},
    {&TFormGauges::MenuItemNumericListClick, kTagNumericList, "MenuItemNumericList", "MenuAddNumericList", "&Numeric List...", QSize(240, 240), true, true},
    {&TFormGauges::MenuItemWarningLightClick, kTagWarningLight, "MenuItemWarningLight", "MenuAddStatusLight", "&Status Light...", QSize(120, 30), true, false},
    {&TFormGauges::MenuItemSteeringWheelClick, kTagSteeringWheel, "MenuItemSteeringWheel", "MenuAddSteeringWheel", "St&eering Wheel...", QSize(280, 280), true,
     false},
    {&TFormGauges::MenuItemTrackMapClick, kTagTrackMap2, "MenuItemTrackMap", "MenuAddTrackMap", "&Track Map...", QSize(280, 280), true, false},
    {&TFormGauges::MenuItemXYGraphClick, kTagXYGraph, "MenuItemXYGraph", "MenuAddXYGraph", "&X-Y Graph...", QSize(280, 120), true, false},
    // The input gauges, after a separator.
    {nullptr, kTagSimulateGaugeBeacon, "MenuItemBeaconButton", "MenuAddBeaconButton", "Be&acon Button...", QSize(), true, true},
    {&TFormGauges::MenuItemRemoteControlButtonClick, kTagSimulateGaugeButton, "MenuItemRemoteControlButton", "MenuAddRemoteControlButton", "&Remote Control Button...",
     QSize(), true, false},
    {&TFormGauges::MenuItemRemoteControlSliderClick, kTagSimulateGaugeBar, "MenuItemRemoteControlSlider", "MenuAddRemoteControlSlider", "Remote Control Sl&ider...",
     QSize(), true, false},
};

// Rests on the numbering of the tags: everything from kTagRemoteControlButton upward counts as an
// input gauge. The answer decides which factory makes the gauge and which parent it gets, so a new
// kind's tag has to lie on the right side of that limit.
bool IsInputKind(int tag)
{
    return tag >= kTagRemoteControlButton;
}

// The kinds whose Add items depend on the remote controller. The beacon is an input kind too but
// is not among them.
bool IsRemoteControlKind(int tag)
{
    return tag == kTagSimulateGaugeButton || tag == kTagSimulateGaugeBar;
}

// Whether the kind can be created at all; input gauges and the others are registered separately,
// so the tag picks which register is asked.
bool KindLanded(int tag)
{
    return IsInputKind(tag) ? HasInputGaugeKind(tag) : HasGaugeKind(tag);
}

// Points into the constant table, so the result stays valid; null for a tag without a row.
const AddCommand* AddCommandOf(int tag)
{
    for (const AddCommand& command : kAddCommands) {
        if (command.Tag == tag)
            return &command;
    }
    return nullptr;
}

struct StyleItem {
    const char* Name;
    const char* Caption;
    int Tag;
    // A gauge of this older kind ticks the same style item as one of the current kind.
    int OlderTag; // 0: none
};

constexpr StyleItem kStyleItems[] = {
    {"MenuItemChangeBar", "Bar", kTagBarGauge2, kTagBarGauge1},
    {"MenuItemChangeChart", "Chart", kTagChartRecorder2, kTagChartRecorder1},
    {"MenuItemChangeDial", "Dial", kTagDialGauge2, kTagDialGauge1},
    {"MenuItemChangeTrackMap", "Track Map", kTagTrackMap2, kTagTrackMap1},
    {"MenuItemChangeNumeric", "Numeric", kTagNumericDisplay, 0},
    {"MenuItemChangeXYGraph", "XY Graph", kTagXYGraph, 0},
    {"MenuItemChangeLight", "Light", kTagWarningLight, 0},
    {"MenuItemChangeSteeringWheel", "Steering Wheel", kTagSteeringWheel, 0},
    {"MenuItemChangeCompass", "Compass", kTagCompass, 0},
};

// The menu owns the new action. The object name matters beyond labelling: the popup and remote
// control updates find their actions again by it.
QAction* NamedAction(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

// Catches only exceptions derived from std::exception; others pass through to the caller. Nothing
// is rolled back, so what work did before it threw remains.
bool TFormGauges::Guarded(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const std::exception& failure) {
        ShowGaugeFailure(failure, this);
    }
    return false;
}

QAction* TFormGauges::AddKindItem(QMenu* menu, const char* name, const QString& caption, int tag)
{
    QAction* action = NamedAction(menu, name, caption);
    action->setProperty(kTagProperty, tag);
    // An item without a handler is still made and named, but clicking it does nothing.
    if (const AddCommand* command = AddCommandOf(tag); command != nullptr && command->Handler != nullptr)
        connect(action, &QAction::triggered, this, command->Handler);
    return action;
}

// Expects GaugePopupMenu, FormPopupMenu and MenuItemAdd to exist already. It is meant to run once
// per window, as a second run would add every item and connection again.
void TFormGauges::BuildMenus()
{
    MenuItemProperties = NamedAction(GaugePopupMenu, "MenuItemProperties", QStringLiteral("&Properties..."));
    GaugePopupMenu->addSeparator();
    ChangeStyle1 = GaugePopupMenu->addMenu(QStringLiteral("Change Style"));
    ChangeStyle1->setObjectName(QStringLiteral("ChangeStyle1"));
    // An action group is exclusive by default, so at most one style is ticked at a time.
    // ChangeStyle1 is its parent and frees it.
    auto* styles = new QActionGroup(ChangeStyle1);
    for (const StyleItem& item : kStyleItems) {
        QAction* action = NamedAction(ChangeStyle1, item.Name, QString::fromLatin1(item.Caption));
        action->setCheckable(true);
        action->setProperty(kTagProperty, item.Tag);
        styles->addAction(action);
        const int tag = item.Tag;
        connect(action, &QAction::triggered, this, [this, tag] { ChangeGaugeStyle(tag); });
    }
    MenuItemEnterValue = NamedAction(GaugePopupMenu, "MenuItemEnterValue", QStringLiteral("Enter Value..."));
    MenuItemEnterValue->setVisible(false);
    GaugePopupMenu->addSeparator();
    MenuItemCut = NamedAction(GaugePopupMenu, "MenuItemCut", QStringLiteral("Cu&t"));
    MenuItemCopy = NamedAction(GaugePopupMenu, "MenuItemCopy", QStringLiteral("&Copy"));
    MenuItemDelete = NamedAction(GaugePopupMenu, "MenuItemDelete", QStringLiteral("&Delete"));
    SeparatorMoveSize = GaugePopupMenu->addSeparator();
    SeparatorMoveSize->setObjectName(QStringLiteral("SeparatorMoveSize"));
    MenuItemMove = NamedAction(GaugePopupMenu, "MenuItemMove", QStringLiteral("&Move"));
    MenuItemSize = NamedAction(GaugePopupMenu, "MenuItemSize", QStringLiteral("&Size"));
    GaugePopupMenu->addSeparator();
    MenuItemBringToFront = NamedAction(GaugePopupMenu, "MenuItemBringToFront", QStringLiteral("Bring To &Front"));
    MenuItemSendToBack = NamedAction(GaugePopupMenu, "MenuItemSendToBack", QStringLiteral("Send To &Back"));
    // The popup gauge's own items are appended behind this separator at each opening.
    GaugePopupMenu->addSeparator();
    connect(GaugePopupMenu, &QMenu::aboutToShow, this, &TFormGauges::GaugePopupMenuPopup);
    connect(MenuItemProperties, &QAction::triggered, this, &TFormGauges::MenuItemPropertiesClick);
    connect(MenuItemEnterValue, &QAction::triggered, this, &TFormGauges::EnterValueClick);
    connect(MenuItemCut, &QAction::triggered, this, &TFormGauges::MenuItemCutClick);
    connect(MenuItemCopy, &QAction::triggered, this, &TFormGauges::MenuItemCopyClick);
    connect(MenuItemDelete, &QAction::triggered, this, &TFormGauges::MenuItemDeleteClick);
    connect(MenuItemMove, &QAction::triggered, this, &TFormGauges::MenuItemMoveClick);
    connect(MenuItemSize, &QAction::triggered, this, &TFormGauges::MenuItemSizeClick);
    connect(MenuItemBringToFront, &QAction::triggered, this, &TFormGauges::MenuItemBringToFrontClick);
    connect(MenuItemSendToBack, &QAction::triggered, this, &TFormGauges::MenuItemSendToBackClick);

    Add1 = FormPopupMenu->addMenu(QStringLiteral("Add"));
    Add1->setObjectName(QStringLiteral("Add1"));
    for (const AddCommand& command : kAddCommands) {
        if (command.Tag == kTagSimulateGaugeBeacon) {
            Add1->addSeparator();
            MenuItemAdd->addSeparator();
        }
        const QString caption = QString::fromLatin1(command.Caption);
        QAction* main = AddKindItem(MenuItemAdd, command.MainItem, caption, command.Tag);
        QAction* popup = AddKindItem(Add1, command.PopupItem, caption, command.Tag);
        // Kinds not built yet stay hidden.
        const bool shown = !command.HiddenAtFirst && KindLanded(command.Tag) && !IsRemoteControlKind(command.Tag);
        // The remote control kinds start hidden even when they can be created;
        // UpdateRemoteControlMenus shows them once the controller has constant channels. A bar
        // graph, by contrast, shows from the start if HasGaugeKind knows its tag.
        main->setVisible(shown);
        popup->setVisible(shown);
    }
    FormPopupMenu->addSeparator();
    MenuItemPaste = NamedAction(FormPopupMenu, "MenuItemPaste", QStringLiteral("&Paste"));
    MenuItemSetBackgroundImage =
        NamedAction(FormPopupMenu, "MenuItemSetBackgroundImage", QStringLiteral("&Set Background Image..."));
    DefaultFont1 = NamedAction(FormPopupMenu, "DefaultFont1", QStringLiteral("Default &Font..."));
    connect(FormPopupMenu, &QMenu::aboutToShow, this, &TFormGauges::FormPopupMenuPopup);
    connect(MenuItemPaste, &QAction::triggered, this, &TFormGauges::MenuItemPasteClick);
    connect(MenuItemSetBackgroundImage, &QAction::triggered, this, &TFormGauges::MenuItemSetBackgroundImageClick);
    connect(DefaultFont1, &QAction::triggered, this, &TFormGauges::DefaultFont1Click);
}

// Creates the gauge under its final parent, sets it up from the table row and lets AddGauge run
// the options. Until those are accepted the unique_ptr owns the gauge, so each early return
// destroys it and leaves nothing behind in the window.
TTelemetryGauge* TFormGauges::AddGaugeOfKind(int tag)
{
    const AddCommand* command = AddCommandOf(tag);
    // The beacon has a row for its menu items but is not created through this path.
    if (command == nullptr || tag == kTagSimulateGaugeBeacon)
        return nullptr;
    std::unique_ptr<TTelemetryGauge> gauge =
        IsInputKind(tag) ? CreateInputGaugeByTag(tag, InputGaugeParent, m_remoteController, m_slotIds)
                         : CreateGaugeByTag(tag, OutputScrollBox->Client(), m_slotIds);
    if (!gauge)
        return nullptr;
    gauge->Tag = tag;
    // For a bar graph this gives 140 by 60; the remote control button has no size in its row and
    // is left alone.
    if (command->Size.isValid())
        gauge->resize(command->Size);
    if (!IsInputKind(tag))
        gauge->SetColor(clBtnFace);
    // Not every kind has defaults. They run after the size and colour are set, so they can
    // override both, and before the user sees the options.
    if (const NewGaugeDefaults defaults = NewGaugeDefaultsOf(tag))
        defaults(*gauge);
    gauge->PopupMenu = GaugePopupMenu;
    if (command->FocusEvent)
        gauge->OnFocus = OnGaugeFocus;
    if (!AddGauge(gauge.get()))
        return nullptr;
    // From here on the parent widget owns the gauge; the returned pointer is only for use.
    return gauge.release();
}

// Does not take ownership: on false the caller still has to dispose of the gauge.
bool TFormGauges::AddGauge(TTelemetryGauge* gauge)
{
    if (gauge == nullptr || !gauge->RunOptions())
        return false;
    // Placed after the options have run, so the search uses the size the gauge has by then.
    PlaceNewGauge(*gauge);
    gauge->show();
    gauge->setFocus();
    UpdateContentFlag();
    return true;
}

// Every control except the background picture counts as an obstacle, including a gauge already
// standing at the asked spot. The leading :: below is needed to reach the free function, which
// this method's name would otherwise hide.
bool TFormGauges::IsFreeSpot(int left, int top, int width, int height) const
{
    std::vector<QRect> controls;
    for (const QWidget* control : OutputScrollBox->Controls()) {
        if (control != ImageBackground)
            controls.push_back(control->geometry());
    }
    return ::IsFreeSpot(QRect(left, top, width, height), this->width(), controls);
}

// Reads the gauge's current size, so any resize has to happen before the call. Leaving the gauge
// itself out keeps its present rectangle from blocking the search.
void TFormGauges::PlaceNewGauge(TTelemetryGauge& gauge)
{
    std::vector<QRect> controls;
    for (const QWidget* control : OutputScrollBox->Controls()) {
        // The new gauge already stands among the controls, not yet shown.
        if (control != ImageBackground && control != &gauge)
            controls.push_back(control->geometry());
    }
    gauge.move(FindFreeSpot(gauge.size(), width(), controls));
}

// The pointer is dead after a confirmed or unasked deletion, so callers must not use it again.
// Null is ignored, which lets the menu handlers pass PopupGauge's result straight in.
void TFormGauges::DeleteGauge(TTelemetryGauge* gauge, bool confirm)
{
    if (gauge == nullptr)
        return;
    // Covers the question as well as the deletion, since timers keep firing while a message box is
    // open.
    SetRepaintSuspended(true);
    // Preset to yes so that a call without confirmation, as from CutGauge, goes straight to the
    // deletion.
    int answer = IDYES;
    if (confirm) {
        const QString question = gauge->GetCaption().empty()
            ? QStringLiteral("Are you sure you want to delete the selected gauge ?")
            : QStringLiteral("Are you sure you wish to delete the gauge for ") + AnsiToUnicode(gauge->GetCaption())
                + QStringLiteral(" ?");
        // The second button, No, is the default, so pressing Enter keeps the gauge.
        answer = ShowMessageBox(question, windowTitle(), MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
    }
    if (answer == IDYES) {
        // The owner is told while the gauge is still alive, so it can drop its own references; the
        // content flag is updated only once the gauge is gone.
        if (OnGaugeDeleting)
            OnGaugeDeleting(gauge);
        delete gauge;
        UpdateContentFlag();
    }
    SetRepaintSuspended(false);
}

void TFormGauges::SetRemoteController(RemoteController* controller)
{
    m_remoteController = controller;
    UpdateRemoteControlMenus();
}

// Without a controller the set stays empty and both kinds are hidden. The channels are collected
// afresh at each call, so it has to be called again when the controller's constant channels
// change.
void TFormGauges::UpdateRemoteControlMenus()
{
    IdentSet constants;
    if (m_remoteController != nullptr)
        m_remoteController->CollectConstantChannels(constants);
    for (const AddCommand& command : kAddCommands) {
        if (!IsRemoteControlKind(command.Tag))
            continue;
        const bool shown = !constants.empty() && KindLanded(command.Tag);
        for (QMenu* menu : {MenuItemAdd, Add1}) {
            // One row has two actions, with a different object name in each menu.
            const char* name = menu == MenuItemAdd ? command.MainItem : command.PopupItem;
            if (auto* action = menu->findChild<QAction*>(QString::fromLatin1(name)))
                action->setVisible(shown);
        }
    }
}

// The same name again returns at once, without reading the file a second time.
void TFormGauges::SetBackgroundImage(const std::string& fileName)
{
    if (fileName == m_backgroundImageFile)
        return;
    if (fileName.empty())
        ImageBackground->SetPicture(QPixmap());
    else
        ImageBackground->SetPicture(QPixmap::fromImage(LoadGaugePicture(fileName)));
    // Stored only after the picture has loaded. If loading throws, the old name stays with the old
    // picture, and another try with the new name is not stopped by the comparison above.
    m_backgroundImageFile = fileName;
    UpdateContentFlag();
}

TTelemetryGauge* TFormGauges::PopupGauge() const
{
    return ::PopupGauge(GaugePopupMenu);
}

void TFormGauges::GaugePopupMenuPopup()
{
    TTelemetryGauge* gauge = PopupGauge();
    SeparatorMoveSize->setVisible(false);
    MenuItemMove->setVisible(false);
    MenuItemSize->setVisible(false);
    // Done before the null check, so the last gauge's items disappear even when no gauge is found.
    // The QPointer turns null if an action was destroyed in the meantime; removeAction takes an
    // action out of the menu without deleting it.
    for (const QPointer<QAction>& extra : m_popupExtras)
        if (extra)
            GaugePopupMenu->removeAction(extra);
    m_popupExtras.clear();
    if (gauge == nullptr)
        return;
    for (QAction* extra : gauge->PopupMenuExtras()) {
        GaugePopupMenu->addAction(extra);
        m_popupExtras.emplace_back(extra);
    }
    // Input gauges have no style to change, and without an OnChangeStyle handler the submenu would
    // do nothing.
    ChangeStyle1->menuAction()->setVisible(!gauge->GetIsInputGauge() && static_cast<bool>(OnChangeStyle));
    MenuItemProperties->setEnabled(gauge->HasValidValue());
    MenuItemEnterValue->setVisible(gauge->GetIsInputGauge() && gauge->HasValidValue());
    for (const StyleItem& item : kStyleItems) {
        // Used without a null check: BuildMenus made one action for each row of this same table,
        // so names must not be changed in one place only.
        auto* action = ChangeStyle1->findChild<QAction*>(QString::fromLatin1(item.Name));
        action->setVisible(HasGaugeKind(item.Tag));
        // A gauge tagged kTagBarGauge1 ticks "Bar" just as one tagged kTagBarGauge2 does. The test
        // for 0 keeps a gauge with tag 0 from ticking the rows without an older kind. setChecked
        // does not emit triggered, so no style change starts here.
        action->setChecked(gauge->Tag == item.Tag || (item.OlderTag != 0 && gauge->Tag == item.OlderTag));
        action->setEnabled(gauge->CanChangeStyleTo(item.Tag));
    }
}

// Looks only for the format's name; whether the block can be read shows when PasteGauges parses
// it.
void TFormGauges::FormPopupMenuPopup()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    MenuItemPaste->setEnabled(data != nullptr && data->hasFormat(GaugeClipboardFormat()));
}

void TFormGauges::MenuItemPropertiesClick()
{
    if (TTelemetryGauge* gauge = PopupGauge())
        gauge->RunOptions();
}

// The window does not convert the gauge itself but hands it with the wanted tag to the owner's
// handler.
void TFormGauges::ChangeGaugeStyle(int tag)
{
    TTelemetryGauge* gauge = PopupGauge();
    if (gauge != nullptr && OnChangeStyle)
        OnChangeStyle(gauge, tag);
}

void TFormGauges::EnterValueClick()
{
    if (TTelemetryGauge* gauge = PopupGauge())
        Guarded([gauge] { gauge->EnterValue(); });
}

void TFormGauges::MenuItemCutClick()
{
    CutGauge(PopupGauge());
}

void TFormGauges::MenuItemCopyClick()
{
    CopyGauge(PopupGauge());
}

void TFormGauges::MenuItemPasteClick()
{
    PasteGauges();
}

void TFormGauges::MenuItemDeleteClick()
{
    DeleteGauge(PopupGauge(), true);
}

// Moving and sizing from the keyboard have no counterpart here; both items
// are never shown (the popup hides them).
void TFormGauges::MenuItemMoveClick() {}
void TFormGauges::MenuItemSizeClick() {}

void TFormGauges::MenuItemBringToFrontClick()
{
    if (TTelemetryGauge* gauge = PopupGauge())
        gauge->raise();
}

// The order counts: lower() puts the gauge beneath the picture too, so the picture has to be
// lowered second or it would cover the gauge.
void TFormGauges::MenuItemSendToBackClick()
{
    if (TTelemetryGauge* gauge = PopupGauge()) {
        gauge->lower();
        // The picture stays behind every gauge.
        ImageBackground->lower();
    }
}

void TFormGauges::MenuItemSetBackgroundImageClick()
{
    TFormBackgroundImage dialog(this, parentWidget());
    ExecDialog(dialog);
}

void TFormGauges::DefaultFont1Click()
{
    QFontDialog& chooser = FontDialog1();
    // The chooser is kept between uses, so it is set to the present font each time.
    chooser.setCurrentFont(m_defaultFont);
    if (ExecDialog(chooser) != QDialog::Accepted)
        return;
    // The present record goes in along with the chosen font as the basis of the new one.
    SetDefaultFontRecord(RecordOfFont(chooser.selectedFont(), m_defaultFontRecord));
    m_customFontSet = true;
    UpdateContentFlag();
}

// Keeps the record and the QFont made from it in step, then applies the font to the window. It
// leaves m_customFontSet to the caller.
void TFormGauges::SetDefaultFontRecord(const TFontRecord& record)
{
    m_defaultFontRecord = record;
    m_defaultFont = FontOfRecord(record);
    SetWindowFont(m_defaultFont);
}

// The click handlers named in kAddCommands. They drop the returned pointer, which is harmless
// because the gauge belongs to its parent, and null only means that nothing was added.
void TFormGauges::MenuItemBarGraphClick() { AddGaugeOfKind(kTagBarGauge2); }
void TFormGauges::MenuItemChartRecorderClick() { AddGaugeOfKind(kTagChartRecorder2); }
void TFormGauges::MenuItemCompassClick() { AddGaugeOfKind(kTagCompass); }
void TFormGauges::MenuItemDialGaugeClick() { AddGaugeOfKind(kTagDialGauge2); }
void TFormGauges::MenuItemLogoDisplayClick() { AddGaugeOfKind(kTagLogoDisplay); }
void TFormGauges::MenuItemNumericDisplayClick() { AddGaugeOfKind(kTagNumericDisplay); }
void TFormGauges::MenuItemNumericListClick() { AddGaugeOfKind(kTagNumericList); }
void TFormGauges::MenuItemWarningLightClick() { AddGaugeOfKind(kTagWarningLight); }
void TFormGauges::MenuItemSteeringWheelClick() { AddGaugeOfKind(kTagSteeringWheel); }
void TFormGauges::MenuItemTrackMapClick() { AddGaugeOfKind(kTagTrackMap2); }
void TFormGauges::MenuItemXYGraphClick() { AddGaugeOfKind(kTagXYGraph); }
void TFormGauges::MenuItemRemoteControlButtonClick() { AddGaugeOfKind(kTagSimulateGaugeButton); }
void TFormGauges::MenuItemRemoteControlSliderClick() { AddGaugeOfKind(kTagSimulateGaugeBar); }
