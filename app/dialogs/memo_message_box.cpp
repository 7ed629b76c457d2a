#include "app/dialogs/memo_message_box.h"

#include "app/controls/std_controls.h"
#include "foundation/form_placement.h"
#include "platform/ansi_text.h"

#include <QFrame>
#include <QLabel>
#include <QShowEvent>

#include <algorithm>

namespace {

constexpr int kClientWidth = 374;
constexpr int kClientHeight = 357;
constexpr int kPanelHeight = 39;

int Bottom(const QWidget* control)
{
    return control->y() + control->height();
}

} // namespace

TFormMemoMessageBox::TFormMemoMessageBox(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormMemoMessageBox"));
    setWindowTitle(QStringLiteral("Message"));
    QFont designFont = font();
    designFont.setPixelSize(11);
    setFont(designFont);

    LabelTop = new QLabel(this);
    LabelTop->setObjectName(QStringLiteral("LabelTop"));
    LabelTop->move(12, 8);
    LabelTop->hide();
    LabelBottom = new QLabel(this);
    LabelBottom->setObjectName(QStringLiteral("LabelBottom"));
    LabelBottom->move(12, 297);
    LabelBottom->hide();

    MemoMessage = new TStdMemo(this);
    MemoMessage->setObjectName(QStringLiteral("MemoMessage"));
    MemoMessage->setGeometry(12, 29, 350, 260);
    MemoMessage->setReadOnly(true);
    MemoMessage->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoMessage->SetColor(SystemButtonFaceColour());

    PanelButtons = new QWidget(this);
    PanelButtons->setObjectName(QStringLiteral("PanelButtons"));
    Bevel1 = new QFrame(PanelButtons);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    ButtonOK = new TStdButton(QStringLiteral("OK"), PanelButtons);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setGeometry(0, 8, 75, 23);
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QAbstractButton::clicked, this, [this] { done(1); });

    // Empty until the caller gives them texts.
    LabelTop->setText(QString());
    LabelBottom->setText(QString());

    setFixedSize(kClientWidth, kClientHeight);
    PlacePanel();
}

TFormMemoMessageBox::~TFormMemoMessageBox() = default;

void TFormMemoMessageBox::AddLine(const std::string& line)
{
    MemoMessage->appendPlainText(AnsiToUnicode(line));
}

void TFormMemoMessageBox::AddLines(const std::vector<std::string>* lines)
{
    if (!lines)
        return;
    for (const std::string& line : *lines)
        AddLine(line);
}

void TFormMemoMessageBox::FormShow()
{
    LabelTop->hide();
    LabelBottom->hide();
    MemoMessage->move(MemoMessage->x(), 8);
    int clientHeight = MemoMessage->height() + PanelButtons->height() + 16;
    int clientWidth = width();

    if (!LabelTop->text().isEmpty()) {
        LabelTop->adjustSize();
        clientHeight += LabelTop->height() + 8;
        LabelTop->move(LabelTop->x(), 8);
        MemoMessage->move(MemoMessage->x(), Bottom(LabelTop) + 8);
        LabelTop->show();
    }
    if (!LabelBottom->text().isEmpty()) {
        LabelBottom->adjustSize();
        clientHeight += LabelBottom->height() + 8;
        LabelBottom->move(LabelBottom->x(), Bottom(MemoMessage) + 8);
        LabelBottom->show();
    }

    const int topWidth = LabelTop->text().isEmpty() ? 0 : LabelTop->width();
    const int bottomWidth = LabelBottom->text().isEmpty() ? 0 : LabelBottom->width();
    const int neededWidth = std::max(topWidth, bottomWidth) + 24;
    if (clientWidth < neededWidth) {
        clientWidth = neededWidth;
        MemoMessage->resize(clientWidth - 24, MemoMessage->height());
    }
    setFixedSize(clientWidth, clientHeight);
    PlacePanel();
    ButtonOK->move((clientWidth - ButtonOK->width()) / 2, ButtonOK->y());
    CenterFormOnOwner(this);
}

void TFormMemoMessageBox::reject()
{
    done(1);
}

void TFormMemoMessageBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormMemoMessageBox::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlacePanel();
}

void TFormMemoMessageBox::PlacePanel()
{
    // Aligned to the bottom, across the whole width.
    PanelButtons->setGeometry(0, height() - kPanelHeight, width(), kPanelHeight);
    Bevel1->setGeometry(0, 0, width(), 2);
}
