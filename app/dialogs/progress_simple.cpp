#include "app/dialogs/progress_simple.h"

#include "app/controls/widget_progress.h"

#include "app/controls/std_controls.h"
#include "foundation/form_placement.h"
#include "platform/ansi_text.h"

#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>

namespace {

constexpr int kClientWidth = 380;
constexpr int kClientHeight = 121;
constexpr int kLabelHeight = 13;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(left, top, width, kLabelHeight);
    return label;
}

} // namespace

class TFormProgressSimple::CSimpleProgressImpl : public CProgressImpl {
public:
    using CProgressImpl::CProgressImpl;

    void SetTitle(const std::string& title) override
    {
        Owner()->setWindowTitle(AnsiToUnicode(title));
    }
    std::string GetTitle() override
    {
        return UnicodeToAnsi(Owner()->windowTitle());
    }
};

TFormProgressSimple::TFormProgressSimple(QWidget* owner, bool cancellable)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_cancellable(cancellable)
{
    setObjectName(QStringLiteral("FormProgressSimple"));
    setWindowTitle(QStringLiteral("Progress"));
    setCursor(Qt::WaitCursor);
    // The layout below is in the family's design units: 8-point text, 13-pixel lines.
    QFont designFont = font();
    designFont.setPixelSize(11);
    setFont(designFont);

    Label1 = MakeLabel(this, "Label1", QStringLiteral("Progress :"), 8, 8, 364);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(8, 24, 364, 18);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    LabelOperationLbl = MakeLabel(this, "LabelOperationLbl", QStringLiteral("Operation :"), 8, 52, 364);
    LabelOperation = MakeLabel(this, "LabelOperation", QStringLiteral("Initialising"), 8, 69, 364);
    ButtonCancel = new TStdButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(152, 90, 75, 23);
    connect(ButtonCancel, &QAbstractButton::clicked, this, [this] { ButtonCancelClick(); });

    m_progress = std::make_unique<CSimpleProgressImpl>(this, ProgressBar1, LabelOperation, nullptr,
                                                       LabelOperationLbl);
    ButtonCancel->setEnabled(false);
    int clientHeight = kClientHeight;
    if (m_cancellable) {
        m_progress->SetCancelButton(ButtonCancel);
    } else {
        ButtonCancel->hide();
        clientHeight = LabelOperation->geometry().bottom() + 1 + 8;
    }
    setFixedSize(kClientWidth, clientHeight);
}

TFormProgressSimple::~TFormProgressSimple() = default;

IProgress* TFormProgressSimple::GetProgress()
{
    return m_progress.get();
}

void TFormProgressSimple::SetOperation(const std::string& text)
{
    m_progress->SetOperation(text);
}

void TFormProgressSimple::ButtonCancelClick()
{
    if (m_cancellable)
        m_progress->SetCancelled(true);
}

void TFormProgressSimple::FormShow()
{
    m_progress->Reset();
    m_progress->SetCancelled(false);
    CenterFormOnOwner(this);
}

void TFormProgressSimple::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}
