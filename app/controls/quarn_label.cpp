/*
 * Paints a label's text by its own rules in place of QLabel's painting. On a paint event the flags
 * built from alignment, wrapping and the accelerator setting go to DoDrawText, which adds the
 * stored draw flags and then either calls the owner's DrawFunc or draws itself. TextToDraw strips
 * accelerator marks and elides unwrapped text, while wrapped text is broken into lines and elided
 * in DoDrawText.
 */
#include "app/controls/quarn_label.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <vector>

QString ElideAtWord(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    // Longest run of whole words that fits with the ellipsis after it.
    qsizetype end = text.size();
    while (true) {
        // Each round steps back one blank: "Disk is full" first tries "Disk is" with the ellipsis,
        // then "Disk" with it.
        const qsizetype blank = text.lastIndexOf(' ', end - 1);
        // No blank, or one at position 0, leaves no whole word in front, so elidedText cuts inside
        // the word instead.
        if (blank <= 0)
            break;
        const QString candidate = text.left(blank).trimmed();
        end = blank;
        if (candidate.isEmpty())
            break;
        if (metrics.horizontalAdvance(candidate + ellipsis) <= width)
            return candidate + ellipsis;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

TQuarnLabel::TQuarnLabel(QWidget* parent) : QLabel(parent)
{
    resize(75, 13);
    setAutoFillBackground(false);
    setTextFormat(Qt::PlainText);
}

void TQuarnLabel::SetDrawFlags(std::int32_t flags)
{
    m_drawFlags = flags;
    update();
}

void TQuarnLabel::SetShowAccelChar(bool value)
{
    m_showAccelChar = value;
    update();
}

// Holds no ellipsis flag: that comes from m_drawFlags in DoDrawText, so TextToDraw called with
// these flags alone returns the text uncut.
std::int32_t TQuarnLabel::TextFlags() const
{
    std::int32_t flags = DT_EXPANDTABS;
    const Qt::Alignment align = alignment();
    if (align & Qt::AlignHCenter)
        flags |= DT_CENTER;
    else if (align & Qt::AlignRight)
        flags |= DT_RIGHT;
    if (wordWrap())
        flags |= DT_WORDBREAK;
    if (!m_showAccelChar)
        flags |= DT_NOPREFIX;
    return flags;
}

QString TQuarnLabel::TextToDraw(const QRect& rect, std::int32_t flags) const
{
    QString shown = text();
    if (!(flags & DT_NOPREFIX)) {
        // "&&" is one ampersand; a single one marks the accelerator and is not shown.
        QString plain;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            // "S&ave" becomes "Save". Skipping to the next character also keeps the second half of
            // "&&" from counting as a new mark; an ampersand at the very end has nothing to mark
            // and stays.
            if (shown[i] == '&' && i + 1 < shown.size())
                ++i;
            plain += shown[i];
        }
        shown = plain;
    }
    if ((flags & (DT_WORD_ELLIPSIS | DT_END_ELLIPSIS)) && !(flags & DT_WORDBREAK))
        shown = ElideAtWord(shown, fontMetrics(), rect.width());
    return shown;
}

void TQuarnLabel::DoDrawText(QPainter& painter, QRect& rect, std::int32_t flags)
{
    // Merged before the DrawFunc call, so a custom painter gets the complete set of flags.
    flags |= m_drawFlags;
    if (DrawFunc) {
        DrawFunc(this, &painter, rect, flags);
        return;
    }
    int qtFlags = Qt::TextExpandTabs;
    if (flags & DT_CENTER)
        qtFlags |= Qt::AlignHCenter;
    else if (flags & DT_RIGHT)
        qtFlags |= Qt::AlignRight;
    else
        qtFlags |= Qt::AlignLeft;
    if (flags & DT_VCENTER)
        qtFlags |= Qt::AlignVCenter;
    else if (flags & DT_BOTTOM)
        qtFlags |= Qt::AlignBottom;
    else
        qtFlags |= Qt::AlignTop;
    if (flags & DT_WORDBREAK)
        qtFlags |= Qt::TextWordWrap;
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   QPalette::WindowText));
    painter.setFont(font());
    if ((flags & DT_WORDBREAK) && (flags & (DT_WORD_ELLIPSIS | DT_END_ELLIPSIS))) {
        // Wrapped text: the last line with room ends in an ellipsis when more follows.
        const QFontMetrics metrics = fontMetrics();
        // The word-break flag keeps TextToDraw from eliding here, so the layout sees the whole
        // text.
        const QString shown = TextToDraw(rect, flags);
        QTextLayout layout(shown, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        std::vector<std::pair<int, int>> lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(rect.width());
            lines.emplace_back(line.textStart(), line.textLength());
        }
        layout.endLayout();
        // A height of 40 with a line spacing of 15 has room for 2 lines; a label lower than one
        // line still draws its first.
        const int room = std::max(1, rect.height() / metrics.lineSpacing());
        const int count = std::min<int>(room, static_cast<int>(lines.size()));
        for (int i = 0; i < count; ++i) {
            QString lineText = shown.mid(lines[i].first, lines[i].second).trimmed();
            // When lines are left over, the last visible one takes all the text from its own start
            // onwards, so that ElideAtWord sees more than fits and adds the ellipsis.
            if (i == room - 1 && static_cast<int>(lines.size()) > room)
                lineText = ElideAtWord(shown.mid(lines[i].first).simplified(), metrics,
                                       rect.width());
            // The lines are already broken, so the wrap flag is removed to keep the painter from
            // breaking them again.
            painter.drawText(QRect(rect.left(), rect.top() + i * metrics.lineSpacing(),
                                   rect.width(), metrics.height()),
                             qtFlags & ~Qt::TextWordWrap, lineText);
        }
        return;
    }
    painter.drawText(rect, qtFlags, TextToDraw(rect, flags));
}

void TQuarnLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect rect = contentsRect();
    DoDrawText(painter, rect, TextFlags());
}
