#include "commssetup/windows/can_database_report.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/dialogs/memo_message_box.h"
#include "app/dialogs/window_fit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QTextDocument>
#include <QTextLayout>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

void AddLines(std::vector<QString>& lines, const QString& title, std::vector<QString> more)
{
    if (more.empty())
        return;
    if (!lines.empty())
        lines.push_back(QString());
    lines.push_back(title);
    lines.insert(lines.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

std::vector<QString> Texts(const std::vector<std::string>& lines)
{
    std::vector<QString> texts;
    texts.reserve(lines.size());
    for (const std::string& line : lines)
        texts.push_back(Utf8(line));
    return texts;
}

// The lines the text takes when wrapped in the width, as the memo wraps it.
int WrappedLines(const QString& text, const QFont& font, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    int count = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++count;
    }
    layout.endLayout();
    return std::max(1, count);
}

// The work area of the owner's screen, else of the primary one.
QRect WorkArea(const QWidget* owner)
{
    const QScreen* screen = owner != nullptr ? owner->screen() : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

std::vector<QString> CanDatabaseImportReport(const DbcReading& reading, const CanDatabaseImportResult& result)
{
    std::vector<QString> lines;
    std::vector<QString> leftOut = Texts(reading.Notes);
    leftOut.reserve(leftOut.size() + result.LeftOut.size());
    // Whole messages left out one after another for the same reason share
    // a line, a few names to it: a large file's thousands of messages past
    // a full template make a list that can be read.
    constexpr std::size_t kNamesPerLine = 8;
    for (std::size_t n = 0; n < result.LeftOut.size();) {
        const CanDatabaseLeftOut& left = result.LeftOut[n];
        std::string names = left.Message + (left.Signal.empty() ? "" : "." + left.Signal);
        std::size_t next = n + 1;
        while (left.Signal.empty() && next < result.LeftOut.size() && next - n < kNamesPerLine
               && result.LeftOut[next].Signal.empty() && result.LeftOut[next].Reason == left.Reason)
            names += ", " + result.LeftOut[next++].Message;
        leftOut.push_back(Utf8(names + ": " + left.Reason));
        n = next;
    }
    AddLines(lines, QStringLiteral("Not imported:"), std::move(leftOut));
    AddLines(lines, QStringLiteral("Not read:"), Texts(reading.Warnings));
    AddLines(lines, QStringLiteral("Imported into a coarser channel:"), Texts(result.Warnings));
    AddLines(lines, QStringLiteral("Notes:"), Texts(result.Notes));
    if (!reading.Skipped.empty()) {
        QString skipped;
        for (const auto& [keyword, count] : reading.Skipped)
            skipped += (skipped.isEmpty() ? QString() : QStringLiteral(", ")) + Utf8(keyword)
                       + QStringLiteral(" (%1)").arg(count);
        if (!lines.empty())
            lines.push_back(QString());
        lines.push_back(QStringLiteral("Sections not read: ") + skipped + QLatin1Char('.'));
    }
    return lines;
}

void FillCanDatabaseReport(TFormMemoMessageBox& box, const QWidget* owner, const QString& caption, const QString& top,
                           std::vector<QString> lines)
{
    box.setObjectName(QStringLiteral("FormCanDatabaseReport"));
    box.setWindowTitle(caption);
    box.LabelTop->setText(top);
    QString text;
    qsizetype length = 0;
    for (const QString& line : lines)
        length += line.size() + 1;
    text.reserve(length);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (n > 0)
            text += QLatin1Char('\n');
        text += lines[n];
    }
    // The widest line is among the longest: measuring each of a hundred
    // thousand lines would take seconds.
    std::vector<const QString*> longest;
    longest.reserve(lines.size());
    for (const QString& line : lines)
        longest.push_back(&line);
    const std::size_t measured = std::min<std::size_t>(longest.size(), 200);
    std::partial_sort(longest.begin(), longest.begin() + static_cast<std::ptrdiff_t>(measured), longest.end(),
                      [](const QString* a, const QString* b) { return a->size() > b->size(); });
    int widest = 0;
    const QFontMetrics metrics = box.MemoMessage->fontMetrics();
    for (std::size_t n = 0; n < measured; ++n)
        widest = std::max(widest, metrics.horizontalAdvance(*longest[n]));
    longest = std::vector<const QString*>();

    // The memo wide enough for its lines and high enough for them as they
    // wrap in that width, the box around it (its height the box works out
    // as it is shown), both within the work area with the frame a window
    // gets. A line wider than the area wraps (a name without a blank
    // anywhere), so nothing is cut behind a scroll bar sideways.
    const QMargins frame = AssumedFrameMargins();
    const QRect area = WorkArea(owner);
    const int aroundWidth = 2 * box.MemoMessage->x();
    const int aroundHeight = box.PanelButtons->height() + 16 + (top.isEmpty() ? 0 : box.LabelTop->sizeHint().height() + 8);
    const int mostWidth = std::max(1, area.width() - frame.left() - frame.right() - aroundWidth);
    const int mostHeight = std::max(1, area.height() - frame.top() - frame.bottom() - aroundHeight);
    const int scrollBar = box.MemoMessage->verticalScrollBar()->sizeHint().width();
    const int border = 2 * box.MemoMessage->frameWidth()
                       + 2 * static_cast<int>(std::ceil(box.MemoMessage->document()->documentMargin())) + 4;
    const int width = std::min(std::max(widest + scrollBar + border, box.MemoMessage->width()), mostWidth);
    const int textWidth = std::max(1, width - scrollBar - border);
    // Laid out only as far as the most the memo may show: past that it scrolls.
    int textHeight = 0;
    for (const QString& line : lines) {
        textHeight += WrappedLines(line, box.MemoMessage->font(), textWidth) * metrics.lineSpacing();
        if (textHeight > mostHeight)
            break;
    }
    const int height = std::min(std::max(std::max(textHeight, metrics.lineSpacing()) + border,
                                         box.MemoMessage->height()),
                                mostHeight);
    // Held once, in the document, from here on.
    lines = std::vector<QString>();
    box.MemoMessage->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box.MemoMessage->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box.MemoMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box.MemoMessage->resize(width, height);
    // One text at once: a line at a time would lay the document out again each time.
    box.MemoMessage->setPlainText(text);
    text = QString();
    box.MemoMessage->moveCursor(QTextCursor::Start);
    box.setFixedSize(width + aroundWidth, height + aroundHeight);
}

void ShowCanDatabaseReport(QWidget* owner, const QString& caption, const QString& top, std::vector<QString> lines)
{
    TFormMemoMessageBox box(owner);
    FillCanDatabaseReport(box, owner, caption, top, std::move(lines));
    ExecDialog(box);
}
