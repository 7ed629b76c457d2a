/*
 * Turns pattern colours into pictures of lights. CYRKRenderer keeps its own module, condition
 * states and flash state; Update runs one evaluation step on them and hands the result to
 * SetLight, light by light. The shape renderer changes its shapes there and then, while the canvas
 * renderer only stores the values until Draw is called. SetPatternStates has to come before the
 * Update that should use the new states.
 */
#include "shiftlights/light_renderers.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>

QColor ColourToTColor(std::uint32_t colour)
{
    return QColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

void PaintShapeLight(ILightShape& shape, std::uint32_t colour, bool lit)
{
    if (lit) {
        // Brightness 255 is what Update uses too, so a sample light matches a rendered one.
        shape.SetBrushColour(ColourToTColor(ScaleColourBrightness(colour, 255)));
        shape.SetBrushStyle(Qt::SolidPattern);
    } else {
        shape.SetBrushColour(Qt::black);
        shape.SetBrushStyle(Qt::BDiagPattern);
    }
}

namespace {

// A rectangle as the window system draws one: pen on the outermost pixels,
// the right and bottom edges exclusive.
void DrawBox(QPainter& canvas, int left, int top, int right, int bottom)
{
    // With a one-pixel pen, drawRect covers one pixel more than its width, hence the extra 1: from
    // 0 to 10 it paints pixels 0 to 9.
    canvas.drawRect(left, top, right - left - 1, bottom - top - 1);
}

} // namespace

void PaintColourSwatch(QPainter& canvas, const QRect& rect, bool disabled, std::uint32_t colour)
{
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(Qt::black, 0));
    const int right = rect.x() + rect.width();
    const int bottom = rect.y() + rect.height();
    if (disabled) {
        canvas.setBrush(QPalette().color(QPalette::Base));
        DrawBox(canvas, rect.x(), rect.y(), right, bottom);
        canvas.drawLine(rect.x(), bottom - 1, right - 1, rect.y());
    } else {
        canvas.setBrush(ColourToTColor(ScaleColourBrightness(colour, 255)));
        DrawBox(canvas, rect.x(), rect.y(), right, bottom);
    }
    canvas.restore();
}

CYRKRenderer::CYRKRenderer(unsigned lightCount, const SHIFT_LIGHT_MODULE* module)
    : m_lightCount(std::min(lightCount, kMaxLights)), m_flash(std::make_unique<YRK_FLASH_STATE>())
{
    // Clear also empties the module, so the caller's copy must follow it; a null module leaves the
    // empty one.
    Clear();
    if (module)
        m_module = *module;
}

CYRKRenderer::~CYRKRenderer() = default;

void CYRKRenderer::Clear()
{
    m_states.fill(0);
    m_module = SHIFT_LIGHT_MODULE{};
    ResetFlashState();
}

// Only the stored data restarts; the lights on show stay as they are until the next Update.
void CYRKRenderer::ResetFlashState()
{
    *m_flash = YRK_FLASH_STATE{};
    m_colours.fill(0);
}

void CYRKRenderer::SetPatternStates(const std::int16_t* states)
{
    // Reads kPatternsPerModule values, so the caller's array must hold at least that many.
    std::copy_n(states, m_states.size(), m_states.begin());
}

void CYRKRenderer::Update()
{
    // A step stands for 20 ms whatever the real time between calls, so the flash keeps true time
    // only when Update is called at that pace.
    EvaluateLightStates(m_module, 255, m_states.data(), *m_flash, m_colours.data(), m_lightCount);
    for (unsigned i = 0; i < m_lightCount; ++i)
        SetLight((m_colours[i] & kLitFlag) != 0, ColourToTColor(m_colours[i]), i);
}

CYRKShapeRenderer::CYRKShapeRenderer(const std::array<ILightShape*, kMaxLights>& shapes,
                                     unsigned lightCount, const SHIFT_LIGHT_MODULE* module)
    : CYRKRenderer(lightCount, module), m_shapes(shapes)
{
    for (unsigned i = 0; i < LightCount(); ++i) {
        if (m_shapes[i])
            m_shapes[i]->SetPenColour(Qt::black);
    }
}

void CYRKShapeRenderer::SetLight(bool lit, const QColor& colour, unsigned index)
{
    ILightShape* shape = m_shapes[index];
    if (!shape)
        return;
    if (lit) {
        shape->SetBrushStyle(Qt::SolidPattern);
        shape->SetBrushColour(colour);
    } else {
        shape->SetBrushStyle(Qt::BDiagPattern);
        shape->SetBrushColour(Qt::black);
    }
}

CYRKCanvasRenderer::CYRKCanvasRenderer(QPainter* canvas, unsigned lightCount, bool alwaysDraw,
                                       const SHIFT_LIGHT_MODULE* module)
    : CYRKRenderer(lightCount, module), m_canvas(canvas), m_alwaysDraw(alwaysDraw)
{
}

void CYRKCanvasRenderer::SetLight(bool lit, const QColor& colour, unsigned index)
{
    m_lightColours[index] = colour;
    m_lit[index] = lit;
}

void CYRKCanvasRenderer::Draw(int left, int top, int right, int bottom)
{
    if (!m_canvas)
        return;
    const int count = static_cast<int>(LightCount());
    const int side = bottom - top - 2;
    const int y = top + 1;
    // Eight lights in a box 100 wide and 12 tall get sides of 10 and 6 spare pixels, so the row
    // starts 3 in. When spare is negative the row starts at left, and lights that would cross
    // right are left out.
    const int spare = (right - left) - 2 * (count - 1) - side * count;
    int x = std::max(left, left + spare / 2);
    if (side <= 0)
        return;
    if (!m_alwaysDraw && std::none_of(m_lit.begin(), m_lit.begin() + count, [](bool lit) { return lit; }))
        return;

    QPainter& canvas = *m_canvas;
    // Read before the loop sets its own brushes, because unlit squares are hatched in the caller's
    // brush colour.
    const QColor background = canvas.brush().color();
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < count; ++i) {
        if (x + side > right)
            break;
        if (m_lit[i])
            canvas.setBrush(QBrush(m_lightColours[i], Qt::SolidPattern));
        else
            canvas.setBrush(QBrush(background, Qt::BDiagPattern));
        DrawBox(canvas, x, y, x + side, y + side);
        x += side + 2;
    }
    canvas.restore();
}
