#pragma once

#include <QFont>

#include <string>

class QLabel;
class QPaintDevice;
class QPainter;

// Size of a report page on an off-screen surface: 1024 high and 1024 x 0.773
// wide, so that a page keeps the shape of a sheet of paper.
inline constexpr int ReportPageHeight = 1024;
inline constexpr int ReportPageWidth = static_cast<int>(1024 * 0.773f);

// Paged text output that report generators write to: one font with bold,
// italic, underline and strike-out, indentation, tab stops, wrapping at the
// right edge, page breaks, a centred title above and a page number below the
// text of every page. Over a painter it draws; only the pages in the page
// range are drawn, but every page is laid out.
class ReportCanvas {
public:
    // The surface is not owned; without one the report keeps a font of its
    // own for measuring and draws nothing.
    ReportCanvas(QPainter* surface, const std::string& title);
    virtual ~ReportCanvas();
    ReportCanvas(const ReportCanvas&) = delete;
    ReportCanvas& operator=(const ReportCanvas&) = delete;

    virtual void PrintHeader();
    virtual void PrintFooter();
    virtual bool IsAborted();
    virtual void SetTitle(const std::string& title);
    virtual int Indent();
    virtual int Unindent();
    virtual int GetTabSize();
    virtual void SetTabSize(int tabSize);
    virtual int GetPageWidth();
    virtual int GetPageHeight();
    virtual void BeginDoc();
    virtual void NewPage();
    virtual void EndDoc();
    virtual int GetColumnsPerLine();
    virtual int GetColumnsLeft();
    virtual int GetPageNumber();
    // first below 1: from the first page; last 0 or below: to the end.
    virtual void SetPageRange(int firstPage, int lastPage);
    // 0 bold, 1 italic, 2 underline, 3 strike-out; other numbers do nothing.
    virtual void AddFontStyle(int style);
    virtual void RemoveFontStyle(int style);
    virtual QFont& GetFont();
    virtual void ClearFontStyle();
    // Tab, line feed, carriage return and form feed act; every other byte
    // (Windows-1252) is text.
    virtual void Write(const std::string& text);
    virtual void WriteFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void DrawImage(const QLabel* image);

    const std::string& GetTitle() const { return m_title; }
    // Pen position, for generators that line things up and for checks.
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    int GetLeftX() const { return m_leftX; }
    int GetTopY() const { return m_topY; }
    int GetRightLimit() const { return m_rightLimit; }
    int GetBottomLimit() const { return m_bottomLimit; }

protected:
    // For derived reports whose surface is drawn on through another device
    // than the painter's (a printer's canvas before its job starts).
    ReportCanvas(QPainter* surface, QPaintDevice* device, const std::string& title);

    struct Metrics {
        int cw; // average character width
        int ch; // character height
    };
    void EnsureSurface();
    Metrics FontMetrics();
    bool IsPageDrawn() const;
    void ComputeOrigin();
    void NewLine();
    // The footer's text, centred below the text area in the plain style.
    void DrawFooter(const std::string& text);

private:
    struct Extent {
        int width;
        int height;
    };
    Extent MeasureText(const std::string& text, std::size_t count);
    void DrawText(int x, int y, const std::string& text, std::size_t count);
    void DrawCentred(const std::string& text, int lineTop);
    void WriteRun(const std::string& run);
    int ComputeLeftX();

    QPainter* m_surface;
    QPaintDevice* m_device;
    bool m_ownSurface = false;
    QFont m_font;
    int m_tabSize = 8;
    int m_pageWidth = ReportPageWidth;
    int m_pageHeight = ReportPageHeight;
    int m_pageNumber = 0;
    int m_firstPage = 0;
    int m_lastPage = 0;
    int m_x = 0;
    int m_y = 0;
    int m_rightLimit = 0;
    int m_bottomLimit = 0;
    int m_leftX = 0;
    int m_topY = 0;
    std::string m_title;
    int m_lineHeight = 0;
    int m_indentLevel = 0;
};
