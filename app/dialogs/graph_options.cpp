#include "app/dialogs/graph_options.h"

#include "app/dialogs/error_handler.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/registry_keys.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const GraphOptions kDefaults;
GraphOptions g_current = kDefaults;
bool g_loaded = false;

const char kLineWidth[] = "Graph Line Width";
const char kShowMarkers[] = "Graph Show Markers";
const char kMarkerRadius[] = "Graph Marker Radius";
const char kShowGrid[] = "Graph Show Grid";
const char kLineColor[] = "Graph Line Color";
const char kGridColor[] = "Graph Grid Color";
const char kBackColor[] = "Graph Back Color";

void ReadInteger(TRegistry& reg, const char* name, std::int32_t& field)
{
    if (reg.ValueExists(name))
        field = reg.ReadInteger(name);
}

void ReadBool(TRegistry& reg, const char* name, bool& field)
{
    if (reg.ValueExists(name))
        field = reg.ReadBool(name);
}

// The arrows of an up-down control: its number lives in the edit beside it.
class CUpDownArrows : public QSpinBox {
public:
    explicit CUpDownArrows(QWidget* parent) : QSpinBox(parent)
    {
        lineEdit()->hide();
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        setFixedWidth(18);
    }
};

int NumberOf(const QLineEdit* edit)
{
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    return ok ? value : 1;
}

void SetSwatchColor(QFrame* swatch, TColor color)
{
    swatch->setProperty("Color", color);
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, ColorToQColor(color));
    swatch->setPalette(palette);
    swatch->update();
}

QFrame* MakeSwatch(QWidget* parent, const char* name)
{
    auto* swatch = new QFrame(parent);
    swatch->setObjectName(name);
    swatch->setFrameShape(QFrame::Panel);
    swatch->setFrameShadow(QFrame::Sunken);
    swatch->setAutoFillBackground(true);
    swatch->setMinimumSize(40, 21);
    return swatch;
}

} // namespace

const GraphOptions& GetDefaultGraphOptions()
{
    return kDefaults;
}

GraphOptions& GetGraphOptions()
{
    if (!g_loaded)
        LoadGraphOptions();
    return g_current;
}

void LoadGraphOptions()
{
    TRegistry reg;
    OpenAppUserKeyWrap(reg);
    ReadInteger(reg, kLineWidth, g_current.LineWidth);
    ReadBool(reg, kShowMarkers, g_current.ShowMarkers);
    ReadInteger(reg, kMarkerRadius, g_current.MarkerRadius);
    ReadBool(reg, kShowGrid, g_current.ShowGrid);
    ReadInteger(reg, kLineColor, g_current.LineColor);
    ReadInteger(reg, kGridColor, g_current.GridColor);
    ReadInteger(reg, kBackColor, g_current.BackColor);
    g_loaded = true;
}

void ClearGraphOptionsLoaded()
{
    g_loaded = false;
}

void SaveGraphOptions(const GraphOptions& options)
{
    TRegistry reg;
    OpenAppUserKeyWrap(reg);
    reg.WriteInteger(kLineWidth, options.LineWidth);
    reg.WriteBool(kShowMarkers, options.ShowMarkers);
    reg.WriteInteger(kMarkerRadius, options.MarkerRadius);
    reg.WriteBool(kShowGrid, options.ShowGrid);
    reg.WriteInteger(kLineColor, options.LineColor);
    reg.WriteInteger(kGridColor, options.GridColor);
    reg.WriteInteger(kBackColor, options.BackColor);
}

TColor GetSwatchColor(const QFrame* swatch)
{
    return swatch->property("Color").toInt();
}

TFormGraphOptions::TFormGraphOptions(QWidget* owner) : TFormGraphOptions(owner, nullptr) {}

TFormGraphOptions::TFormGraphOptions(QWidget* owner, GraphOptionsPreview preview)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_preview(std::move(preview))
{
    setObjectName("FormGraphOptions");
    setWindowTitle("Graph Options");

    GroupBoxSettings = new QGroupBox("Settings", this);
    GroupBoxSettings->setObjectName("GroupBoxSettings");
    LabelLineWidth = new QLabel("Line &width:", GroupBoxSettings);
    LabelLineWidth->setObjectName("LabelLineWidth");
    EditLineWidth = new QLineEdit(GroupBoxSettings);
    EditLineWidth->setObjectName("EditLineWidth");
    UpDownLineWidth = new CUpDownArrows(GroupBoxSettings);
    UpDownLineWidth->setObjectName("UpDownLineWidth");
    LabelMarkerRadius = new QLabel("Marker &Radius:", GroupBoxSettings);
    LabelMarkerRadius->setObjectName("LabelMarkerRadius");
    EditMarkerRadius = new QLineEdit(GroupBoxSettings);
    EditMarkerRadius->setObjectName("EditMarkerRadius");
    UpDownMarkerRadius = new CUpDownArrows(GroupBoxSettings);
    UpDownMarkerRadius->setObjectName("UpDownMarkerRadius");
    auto* settings = new QGridLayout(GroupBoxSettings);
    settings->addWidget(LabelLineWidth, 0, 0);
    settings->addWidget(EditLineWidth, 0, 1);
    settings->addWidget(UpDownLineWidth, 0, 2);
    settings->addWidget(LabelMarkerRadius, 1, 0);
    settings->addWidget(EditMarkerRadius, 1, 1);
    settings->addWidget(UpDownMarkerRadius, 1, 2);
    for (QLineEdit* edit : {EditLineWidth, EditMarkerRadius}) {
        edit->setMaxLength(1);
        edit->setFixedWidth(28);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, &TFormGraphOptions::EditNumberChange);
    }
    LabelLineWidth->setBuddy(EditLineWidth);
    LabelMarkerRadius->setBuddy(EditMarkerRadius);
    const std::pair<QSpinBox*, QLineEdit*> pairs[] = {{UpDownLineWidth, EditLineWidth},
                                                      {UpDownMarkerRadius, EditMarkerRadius}};
    for (auto [upDown, edit] : pairs) {
        upDown->setRange(1, 9);
        connect(upDown, &QSpinBox::valueChanged, edit,
                [edit = edit](int value) { edit->setText(QString::number(value)); });
    }

    GroupBoxColors = new QGroupBox("Colors", this);
    GroupBoxColors->setObjectName("GroupBoxColors");
    ButtonLineColor = new QPushButton("&Line...", GroupBoxColors);
    ButtonLineColor->setObjectName("ButtonLineColor");
    PanelLineColor = MakeSwatch(GroupBoxColors, "PanelLineColor");
    ButtonGridColor = new QPushButton("&Grid...", GroupBoxColors);
    ButtonGridColor->setObjectName("ButtonGridColor");
    PanelGridColor = MakeSwatch(GroupBoxColors, "PanelGridColor");
    ButtonBackColor = new QPushButton("&Background...", GroupBoxColors);
    ButtonBackColor->setObjectName("ButtonBackColor");
    PanelBackColor = MakeSwatch(GroupBoxColors, "PanelBackColor");
    auto* colors = new QGridLayout(GroupBoxColors);
    colors->addWidget(ButtonLineColor, 0, 0);
    colors->addWidget(PanelLineColor, 0, 1);
    colors->addWidget(ButtonGridColor, 1, 0);
    colors->addWidget(PanelGridColor, 1, 1);
    colors->addWidget(ButtonBackColor, 2, 0);
    colors->addWidget(PanelBackColor, 2, 1);

    GroupBoxShow = new QGroupBox("Show", this);
    GroupBoxShow->setObjectName("GroupBoxShow");
    CheckBoxShowGrid = new QCheckBox("Show gri&d", GroupBoxShow);
    CheckBoxShowGrid->setObjectName("CheckBoxShowGrid");
    CheckBoxShowMarkers = new QCheckBox("Show &markers", GroupBoxShow);
    CheckBoxShowMarkers->setObjectName("CheckBoxShowMarkers");
    auto* show = new QVBoxLayout(GroupBoxShow);
    show->addWidget(CheckBoxShowGrid);
    show->addWidget(CheckBoxShowMarkers);

    ButtonUseDefaults = new QPushButton("&Use Defaults", this);
    ButtonUseDefaults->setObjectName("ButtonUseDefaults");
    ButtonOk = new QPushButton("OK", this);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton("Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");

    ColorDialog = new QColorDialog(this);
    ColorDialog->setObjectName("ColorDialog");
    ColorDialog->setOption(QColorDialog::DontUseNativeDialog);

    auto* left = new QVBoxLayout;
    left->addWidget(GroupBoxSettings);
    left->addWidget(GroupBoxShow);
    auto* groups = new QHBoxLayout;
    groups->addLayout(left);
    groups->addWidget(GroupBoxColors);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonUseDefaults);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    connect(CheckBoxShowGrid, &QCheckBox::clicked, this, &TFormGraphOptions::CheckBoxClick);
    connect(CheckBoxShowMarkers, &QCheckBox::clicked, this, &TFormGraphOptions::CheckBoxClick);
    connect(ButtonLineColor, &QPushButton::clicked, this, &TFormGraphOptions::ButtonLineColorClick);
    connect(ButtonGridColor, &QPushButton::clicked, this, &TFormGraphOptions::ButtonGridColorClick);
    connect(ButtonBackColor, &QPushButton::clicked, this, &TFormGraphOptions::ButtonBackColorClick);
    connect(ButtonUseDefaults, &QPushButton::clicked, this,
            &TFormGraphOptions::ButtonUseDefaultsClick);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormGraphOptions::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    SetControls(GetGraphOptions());
}

void TFormGraphOptions::SetControls(const GraphOptions& options)
{
    m_filling = true;
    SetSwatchColor(PanelLineColor, options.LineColor);
    SetSwatchColor(PanelGridColor, options.GridColor);
    SetSwatchColor(PanelBackColor, options.BackColor);
    CheckBoxShowGrid->setChecked(options.ShowGrid);
    CheckBoxShowMarkers->setChecked(options.ShowMarkers);
    EditLineWidth->setText(QString::number(options.LineWidth));
    EditMarkerRadius->setText(QString::number(options.MarkerRadius));
    m_filling = false;
}

GraphOptions TFormGraphOptions::ReadControls() const
{
    GraphOptions options;
    options.LineColor = GetSwatchColor(PanelLineColor);
    options.GridColor = GetSwatchColor(PanelGridColor);
    options.BackColor = GetSwatchColor(PanelBackColor);
    options.ShowGrid = CheckBoxShowGrid->isChecked();
    options.ShowMarkers = CheckBoxShowMarkers->isChecked();
    options.LineWidth = NumberOf(EditLineWidth);
    options.MarkerRadius = NumberOf(EditMarkerRadius);
    return options;
}

void TFormGraphOptions::Preview()
{
    if (m_preview)
        m_preview(ReadControls());
}

void TFormGraphOptions::CheckBoxClick()
{
    Preview();
}

void TFormGraphOptions::EditNumberChange()
{
    // Keep the arrows on the typed number without echoing it back.
    const std::pair<QSpinBox*, QLineEdit*> pairs[] = {{UpDownLineWidth, EditLineWidth},
                                                      {UpDownMarkerRadius, EditMarkerRadius}};
    for (auto [upDown, edit] : pairs) {
        bool ok = false;
        const int value = edit->text().toInt(&ok);
        if (ok && value >= upDown->minimum() && value <= upDown->maximum()) {
            const QSignalBlocker block(upDown);
            upDown->setValue(value);
        }
    }
    if (!m_filling)
        Preview();
}

void TFormGraphOptions::EditNumberExit(QLineEdit* edit)
{
    edit->setText(QString::number(NumberOf(edit)));
}

bool TFormGraphOptions::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && (edit == EditLineWidth || edit == EditMarkerRadius)) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Backspace: return false;
            default: break;
            }
            const QString text = key->text();
            if (text.isEmpty())
                return false;
            if (text.size() == 1 && text[0] >= '1' && text[0] <= '9')
                return false;
            QApplication::beep();
            return true;
        }
        if (event->type() == QEvent::FocusOut)
            EditNumberExit(edit);
    }
    return QDialog::eventFilter(watched, event);
}

void TFormGraphOptions::ChooseColor(QFrame* swatch)
{
    ColorDialog->setCurrentColor(ColorToQColor(GetSwatchColor(swatch)));
    if (ColorDialog->exec() == QDialog::Accepted)
        SetSwatchColor(swatch, QColorToColor(ColorDialog->selectedColor()));
    Preview();
}

void TFormGraphOptions::ButtonLineColorClick()
{
    ChooseColor(PanelLineColor);
}

void TFormGraphOptions::ButtonGridColorClick()
{
    ChooseColor(PanelGridColor);
}

void TFormGraphOptions::ButtonBackColorClick()
{
    ChooseColor(PanelBackColor);
}

void TFormGraphOptions::ButtonUseDefaultsClick()
{
    SetControls(kDefaults);
    ClearGraphOptionsLoaded();
    Preview();
}

void TFormGraphOptions::ButtonOkClick()
{
    g_current = ReadControls();
    try {
        SaveGraphOptions(g_current);
    } catch (const Exception& e) {
        // A handler cannot pass the failure on through the event loop: tell
        // the user and keep the window open.
        ShowErrorMessage(e.Message(), windowTitle(), MB_OK | MB_ICONERROR);
        return;
    }
    ClearGraphOptionsLoaded();
    accept();
}

void TFormGraphOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}
