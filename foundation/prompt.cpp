#include "foundation/prompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

std::vector<int> PromptButtons(unsigned flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {IDOK};
    }
}

namespace {

QPushButton* AddButton(QMessageBox& box, int answer)
{
    switch (answer) {
    case IDOK: return box.addButton(QMessageBox::Ok);
    case IDCANCEL: return box.addButton(QMessageBox::Cancel);
    case IDABORT: return box.addButton(QMessageBox::Abort);
    case IDRETRY: return box.addButton(QMessageBox::Retry);
    case IDIGNORE: return box.addButton(QMessageBox::Ignore);
    case IDYES: return box.addButton(QMessageBox::Yes);
    case IDNO: return box.addButton(QMessageBox::No);
    case IDTRYAGAIN: return box.addButton(QObject::tr("&Try Again"), QMessageBox::ActionRole);
    default: return box.addButton(QObject::tr("&Continue"), QMessageBox::AcceptRole);
    }
}

QMessageBox::Icon IconFor(unsigned flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

IPromptSeam* g_installed = nullptr;

bool Shown(const QWidget* window)
{
    return window != nullptr && window->isVisible() && !window->isMinimized();
}

// The window that asked: the modal one, else the active one, else the last
// shown window. A window that went away (a closed progress window, one being
// closed) places no box: a box would show where that window once was, or in
// the corner of the screen.
QWidget* PromptOwner()
{
    for (QWidget* window : {QApplication::activeModalWidget(), QApplication::activeWindow()})
        if (Shown(window))
            return window;
    QWidget* owner = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (Shown(window) && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen)
            owner = window;
    }
    return owner;
}

// Centred on the owner, or on the screen when there is none, and kept on
// the screen when the owner stands partly off it.
void PlaceBox(QMessageBox& box, QWidget* owner)
{
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen != nullptr ? screen->availableGeometry() : QRect();
    const QRect area = owner != nullptr ? owner->frameGeometry() : work;
    if (!area.isValid())
        return;
    // A window's place is its frame's: centre the frame, as far as it is known.
    QRect frame(QPoint(), box.frameGeometry().size());
    frame.moveCenter(area.center());
    if (work.isValid()) {
        frame.moveRight(std::min(frame.right(), work.right()));
        frame.moveBottom(std::min(frame.bottom(), work.bottom()));
        frame.moveLeft(std::max(frame.left(), work.left()));
        frame.moveTop(std::max(frame.top(), work.top()));
    }
    box.move(frame.topLeft());
}

// A message box takes its size only as it is shown (a long text is wrapped
// to half the screen then), so it is placed after that, before it appears:
// placed earlier, a wrapped box stands off to the side and below the centre.
class CPlacedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        PlaceBox(*this, parentWidget());
    }
};

} // namespace

int CMessageBoxPrompt::Ask(const PromptRequest& request)
{
    CPlacedMessageBox box(PromptOwner());
    box.setWindowTitle(request.Caption);
    // Messages quote file names and user entries: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString(request.Text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    box.setIcon(IconFor(request.Flags));

    const std::vector<int> answers = PromptButtons(request.Flags);
    std::vector<QPushButton*> buttons;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        QPushButton* button = AddButton(box, answers[i]);
        if (i < request.ButtonTexts.size() && !request.ButtonTexts[i].isEmpty())
            button->setText(request.ButtonTexts[i]);
        buttons.push_back(button);
    }

    const std::size_t defaultIndex = (request.Flags & MB_DEFMASK) >> 8;
    box.setDefaultButton(buttons[defaultIndex < buttons.size() ? defaultIndex : 0]);

    int escapeAnswer = IDCANCEL;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (answers[i] == IDCANCEL || answers.size() == 1) {
            box.setEscapeButton(buttons[i]);
            escapeAnswer = answers[i];
        }
    }

    if (request.Timeout > 0 && request.TimeoutButton >= 1
        && request.TimeoutButton <= static_cast<int>(buttons.size())) {
        QPushButton* timeoutButton = buttons[request.TimeoutButton - 1];
        QTimer::singleShot(request.Timeout, timeoutButton, [timeoutButton] { timeoutButton->click(); });
    }

    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i])
            return answers[i];
    }
    return escapeAnswer;
}

IPromptSeam& GetPromptSeam()
{
    static CMessageBoxPrompt messageBoxes;
    return g_installed ? *g_installed : messageBoxes;
}

IPromptSeam* SetPromptSeam(IPromptSeam* seam)
{
    IPromptSeam* previous = g_installed;
    g_installed = seam;
    return previous;
}

int ShowMessageBox(const QString& text, const QString& caption, unsigned flags)
{
    PromptRequest request;
    request.Text = text;
    request.Caption = caption;
    request.Flags = flags;
    return GetPromptSeam().Ask(request);
}
