#pragma once

#include <QLabel>

#include <cstdint>
#include <functional>

class QPainter;

// Text-drawing flags of the labels, numbered as the system's text drawing
// numbers them, so that stored DrawFlags keep their meaning.
constexpr std::int32_t DT_LEFT = 0x0000;
constexpr std::int32_t DT_CENTER = 0x0001;
constexpr std::int32_t DT_RIGHT = 0x0002;
constexpr std::int32_t DT_VCENTER = 0x0004;
constexpr std::int32_t DT_BOTTOM = 0x0008;
constexpr std::int32_t DT_WORDBREAK = 0x0010;
constexpr std::int32_t DT_SINGLELINE = 0x0020;
constexpr std::int32_t DT_EXPANDTABS = 0x0040;
constexpr std::int32_t DT_NOCLIP = 0x0100;
constexpr std::int32_t DT_NOPREFIX = 0x0800;
constexpr std::int32_t DT_END_ELLIPSIS = 0x8000;
constexpr std::int32_t DT_WORD_ELLIPSIS = 0x40000;

class TQuarnLabel;

// Draws the label's text in place of the label; rect is the text rectangle.
using DrawFuncT =
    std::function<void(TQuarnLabel* label, QPainter* canvas, QRect& rect, std::int32_t flags)>;

// A text that does not fit the width, cut after the last whole word that
// fits with an ellipsis; a first word too long for the width is cut itself.
QString ElideAtWord(const QString& text, const QFontMetrics& metrics, int width);

// A label for status texts, unit captions and notes: words that do not fit
// end in an ellipsis, an ampersand shows as itself, and the window may draw
// the text itself through DrawFunc.
class TQuarnLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(int DrawFlags READ DrawFlags WRITE SetDrawFlags)
    Q_PROPERTY(bool ShowAccelChar READ ShowAccelChar WRITE SetShowAccelChar)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
public:
    explicit TQuarnLabel(QWidget* parent = nullptr);

    std::int32_t DrawFlags() const { return m_drawFlags; }
    void SetDrawFlags(std::int32_t flags);
    bool ShowAccelChar() const { return m_showAccelChar; }
    void SetShowAccelChar(bool value);
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool value) { setAutoFillBackground(!value); }

    DrawFuncT DrawFunc;

    // The flags the label draws with of itself, before DrawFlags are added.
    std::int32_t TextFlags() const;
    // The text as it is drawn into the rectangle with these flags.
    QString TextToDraw(const QRect& rect, std::int32_t flags) const;

protected:
    virtual void DoDrawText(QPainter& painter, QRect& rect, std::int32_t flags);
    void paintEvent(QPaintEvent* event) override;

private:
    std::int32_t m_drawFlags = DT_WORD_ELLIPSIS;
    bool m_showAccelChar = false;
};
