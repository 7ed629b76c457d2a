/*
 * Lays report text out on pages and draws it with a QPainter. Write splits text at control
 * characters, WriteRun wraps each piece at the right limit, and NewLine moves down and turns the
 * page near the bottom. They share the position in m_x and m_y, the line height and the page
 * number. Pages outside the chosen range are laid out but not drawn, so breaks and page count stay
 * the same. BeginDoc has to come before any text, as it sets the limits.
 */
#include "app/printing/report_canvas.h"

#include "foundation/string_utils.h"
#include "platform/ansi_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdarg>

namespace {

QFont ReportFont()
{
    return QFont(QStringLiteral("Courier New"), 10);
}

// The four styles a report sets, as one value to clear and put back.
struct FontStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

FontStyle StyleOf(const QFont& font)
{
    return {font.bold(), font.italic(), font.underline(), font.strikeOut()};
}

void ApplyStyle(QFont& font, const FontStyle& style)
{
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeOut);
}

// Styles are numbered 0 to 3; any other number leaves the font alone and returns false.
bool SetStyle(QFont& font, int style, bool on)
{
    switch (style) {
    case 0: font.setBold(on); return true;
    case 1: font.setItalic(on); return true;
    case 2: font.setUnderline(on); return true;
    case 3: font.setStrikeOut(on); return true;
    default: return false;
    }
}

} // namespace

ReportCanvas::ReportCanvas(QPainter* surface, const std::string& title)
    : ReportCanvas(surface, surface ? surface->device() : nullptr, title)
{
}

ReportCanvas::ReportCanvas(QPainter* surface, QPaintDevice* device, const std::string& title)
    : m_surface(surface), m_device(device), m_title(title)
{
    // Without a painter the font is left to EnsureSurface.
    if (m_surface)
        m_font = ReportFont();
}

ReportCanvas::~ReportCanvas() = default;

// Sets the default font once when there is no painter. It has to run before m_font is used or
// changed, because a later first run would overwrite the caller's font.
void ReportCanvas::EnsureSurface()
{
    if (m_surface || m_ownSurface)
        return;
    m_ownSurface = true;
    m_font = ReportFont();
}

ReportCanvas::Metrics ReportCanvas::FontMetrics()
{
    EnsureSurface();
    const QFontMetrics metrics = m_device ? QFontMetrics(m_font, m_device) : QFontMetrics(m_font);
    // A font that reports no size would make every division below fail.
    return {std::max(1, metrics.averageCharWidth()), std::max(1, metrics.height())};
}

ReportCanvas::Extent ReportCanvas::MeasureText(const std::string& text, std::size_t count)
{
    const QFontMetrics metrics = m_device ? QFontMetrics(m_font, m_device) : QFontMetrics(m_font);
    return {metrics.horizontalAdvance(AnsiToUnicode(text.substr(0, count))), metrics.height()};
}

void ReportCanvas::DrawText(int x, int y, const std::string& text, std::size_t count)
{
    // Without an active painter the text is still measured and laid out by the callers, just not
    // drawn.
    if (!m_surface || !m_surface->isActive())
        return;
    m_surface->setFont(m_font);
    m_surface->setPen(Qt::black);
    const QFontMetrics metrics = m_device ? QFontMetrics(m_font, m_device) : QFontMetrics(m_font);
    // Positions are of the text's top; the painter draws from the baseline.
    m_surface->drawText(x, y + metrics.ascent(), AnsiToUnicode(text.substr(0, count)));
}

bool ReportCanvas::IsPageDrawn() const
{
    // A bound below 1 is open: 0 and 0 draw every page, 2 and 2 only the second.
    return (m_firstPage < 1 || m_pageNumber >= m_firstPage) && (m_lastPage <= 0 || m_pageNumber <= m_lastPage);
}

int ReportCanvas::ComputeLeftX()
{
    const Metrics m = FontMetrics();
    // The margin is 6 characters. With characters 8 wide, tab size 4 and level 2 the left edge is
    // 64 + 48 = 112.
    return m.cw * m_indentLevel * m_tabSize + 6 * m.cw;
}

// Keeps 6 characters or lines free on each side, measured in the font in use when the document
// begins. The header and footer go into this margin.
void ReportCanvas::ComputeOrigin()
{
    const Metrics m = FontMetrics();
    m_leftX = ComputeLeftX();
    m_topY = 6 * m.ch;
    m_rightLimit = GetPageWidth() - 6 * m.cw;
    m_bottomLimit = GetPageHeight() - 6 * m.ch;
}

void ReportCanvas::PrintHeader()
{
    if (m_title.empty())
        return;
    // A page can turn in the middle of bold or underlined text, so the style is cleared for the
    // header and put back for the text that follows.
    const FontStyle style = StyleOf(m_font);
    ClearFontStyle();
    DrawCentred(m_title, m_topY - 3 * FontMetrics().ch);
    ApplyStyle(m_font, style);
}

void ReportCanvas::PrintFooter()
{
    DrawFooter(FormatString("Page %d.", m_pageNumber));
}

void ReportCanvas::DrawFooter(const std::string& text)
{
    const FontStyle style = StyleOf(m_font);
    ClearFontStyle();
    DrawCentred(text, m_bottomLimit + 3 * FontMetrics().ch);
    ApplyStyle(m_font, style);
}

void ReportCanvas::DrawCentred(const std::string& text, int lineTop)
{
    if (!IsPageDrawn())
        return;
    EnsureSurface();
    // Uses the page's full width, not the text limits, and leaves m_x and m_y alone.
    const int x = (GetPageWidth() - MeasureText(text, text.size()).width) / 2;
    DrawText(x, lineTop, text, text.size());
}

bool ReportCanvas::IsAborted()
{
    // WriteRun asks this before each piece of a line; a true answer would end the writing.
    return false;
}

void ReportCanvas::SetTitle(const std::string& title)
{
    m_title = title;
}

int ReportCanvas::Indent()
{
    ++m_indentLevel;
    // Also moves the position back to the new left edge without starting a line, so it belongs at
    // the start of one.
    m_leftX = ComputeLeftX();
    m_x = m_leftX;
    return m_leftX;
}

int ReportCanvas::Unindent()
{
    --m_indentLevel;
    m_leftX = ComputeLeftX();
    m_x = m_leftX;
    return m_leftX;
}

int ReportCanvas::GetTabSize()
{
    return m_tabSize;
}

void ReportCanvas::SetTabSize(int tabSize)
{
    // The left edge keeps its old value until it is next computed, by Indent, Unindent or
    // BeginDoc.
    m_tabSize = tabSize;
}

int ReportCanvas::GetPageWidth()
{
    return m_pageWidth;
}

int ReportCanvas::GetPageHeight()
{
    return m_pageHeight;
}

void ReportCanvas::BeginDoc()
{
    EnsureSurface();
    // The limits come from the current font, so a caller's font has to be set before this.
    ComputeOrigin();
    m_x = m_leftX;
    m_y = m_topY;
    m_pageNumber = 1;
    PrintHeader();
    PrintFooter();
}

void ReportCanvas::NewPage()
{
    m_x = m_leftX;
    m_y = m_topY;
    // Counted before the header and footer, which use the number for the range test and the
    // footer's text.
    ++m_pageNumber;
    PrintHeader();
    PrintFooter();
}

void ReportCanvas::EndDoc()
{
}

int ReportCanvas::GetColumnsPerLine()
{
    const Metrics m = FontMetrics();
    // With a width of 800 and characters 8 wide this is (800 - 96) / 8 = 88.
    return (GetPageWidth() - 2 * 6 * m.cw) / m.cw;
}

int ReportCanvas::GetColumnsLeft()
{
    return GetColumnsPerLine() - m_x / FontMetrics().cw;
}

int ReportCanvas::GetPageNumber()
{
    return m_pageNumber;
}

void ReportCanvas::SetPageRange(int firstPage, int lastPage)
{
    m_firstPage = firstPage;
    m_lastPage = lastPage;
}

void ReportCanvas::AddFontStyle(int style)
{
    EnsureSurface();
    SetStyle(m_font, style, true);
}

void ReportCanvas::RemoveFontStyle(int style)
{
    EnsureSurface();
    SetStyle(m_font, style, false);
}

QFont& ReportCanvas::GetFont()
{
    EnsureSurface();
    return m_font;
}

void ReportCanvas::ClearFontStyle()
{
    EnsureSurface();
    ApplyStyle(m_font, FontStyle{});
}

void ReportCanvas::Write(const std::string& text)
{
    EnsureSurface();
    std::string run;
    for (const char c : text) {
        switch (c) {
        case '\t': {
            // Text collected so far goes out first, as it moves the position the control character
            // acts on.
            WriteRun(run);
            run.clear();
            // A tab size of 0 or below would make the stop arithmetic divide by 0.
            const int tab = FontMetrics().cw * std::max(1, m_tabSize);
            m_x = m_x + tab - ((m_x + 1) % tab) - 1;
            if (m_x > m_rightLimit)
                NewLine();
            break;
        }
        case '\n':
        case '\r':
            WriteRun(run);
            run.clear();
            NewLine();
            break;
        case '\f':
            WriteRun(run);
            run.clear();
            NewPage();
            break;
        default:
            run += c;
            break;
        }
    }
    // Writes what follows the last control character.
    WriteRun(run);
}

void ReportCanvas::WriteFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatStringV(format, args);
    va_end(args);
    // Control characters in the formatted text act just as they do in Write.
    Write(text);
}

// Draws text without control characters, split over as many lines as it needs. Lines break between
// characters, not words.
void ReportCanvas::WriteRun(const std::string& run)
{
    EnsureSurface();
    std::string rest = run;
    Extent last{0, 0};
    while (!rest.empty() && !IsAborted()) {
        std::size_t count = rest.size();
        last = MeasureText(rest, count);
        // Shortens the piece from its end until it fits. From 48 to a limit of 752, with
        // characters 8 wide, 88 fit, so 100 characters become 88 and 12. If none fits in the
        // middle of a line, the text moves whole to the next.
        while (count > 0 && m_x + last.width > m_rightLimit) {
            --count;
            last = MeasureText(rest, count);
        }
        // A character wider than the whole line would never fit: at the start
        // of a line it is drawn anyway, so the text always moves on.
        if (count == 0 && m_x <= m_leftX) {
            count = 1;
            last = MeasureText(rest, count);
        }
        // The tallest piece decides the line's height, with 2 pixels added.
        m_lineHeight = std::max(m_lineHeight, last.height + 2);
        if (IsPageDrawn())
            DrawText(m_x, m_y, rest, count);
        rest.erase(0, count);
        if (!rest.empty())
            NewLine();
    }
    // Only the last piece counts, since each wrap put m_x back to the left edge.
    m_x += last.width;
}

void ReportCanvas::NewLine()
{
    EnsureSurface();
    m_x = m_leftX;
    // An empty line has measured no text, so it takes the current font's height.
    if (m_lineHeight == 0)
        m_lineHeight = FontMetrics().ch;
    m_y += m_lineHeight;
    // Turns the page when less than two lines of this height remain above the bottom limit.
    if (m_y > m_bottomLimit - 2 * m_lineHeight)
        NewPage();
    // The next line measures its own height, even after a taller one.
    m_lineHeight = 0;
}

void ReportCanvas::DrawImage(const QLabel* image)
{
    if (!image)
        return;
    if (IsPageDrawn() && m_surface && m_surface->isActive())
        m_surface->drawPixmap(m_x, m_y, image->pixmap());
    // Moves down by the label's height even when nothing is drawn, so later pages break at the
    // same places.
    m_y += image->height();
}
