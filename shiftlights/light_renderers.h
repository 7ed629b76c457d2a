#pragma once

#include "shiftlights/light_evaluation.h"
#include "shiftlights/light_shape.h"

#include <QColor>
#include <QRect>

#include <array>
#include <cstdint>
#include <memory>

class QPainter;

// 0x??RRGGBB as a window colour; the top byte is dropped.
QColor ColourToTColor(std::uint32_t colour);

// One pattern light: lit solid in the colour at full brightness, unlit black hatch.
void PaintShapeLight(ILightShape& shape, std::uint32_t colour, bool lit);
// One item of an owner-drawn colour list; a disabled item is crossed out.
void PaintColourSwatch(QPainter& canvas, const QRect& rect, bool disabled, std::uint32_t colour);

// Turns a module's patterns into a picture of its lights: each Update runs one
// evaluation step on the renderer's own copy of the module.
class CYRKRenderer {
public:
    CYRKRenderer(unsigned lightCount, const SHIFT_LIGHT_MODULE* module);
    virtual ~CYRKRenderer();
    CYRKRenderer(const CYRKRenderer&) = delete;
    CYRKRenderer& operator=(const CYRKRenderer&) = delete;

    void Clear();
    void ResetFlashState();
    void SetPatternStates(const std::int16_t* states);
    // The renderer's copy, edited in place by its owner.
    SHIFT_LIGHT_MODULE& GetModule() { return m_module; }
    void Update();

    unsigned LightCount() const { return m_lightCount; }

protected:
    virtual void SetLight(bool lit, const QColor& colour, unsigned index) = 0;

private:
    unsigned m_lightCount;
    std::unique_ptr<YRK_FLASH_STATE> m_flash;
    std::array<std::int16_t, kPatternsPerModule> m_states{};
    SHIFT_LIGHT_MODULE m_module;
    std::array<std::uint32_t, kMaxLights> m_colours{};
};

// Shows the lights on a row of shapes, light 1 at the left.
class CYRKShapeRenderer : public CYRKRenderer {
public:
    // The shapes are not owned; null entries past the light count are allowed.
    CYRKShapeRenderer(const std::array<ILightShape*, kMaxLights>& shapes, unsigned lightCount,
                      const SHIFT_LIGHT_MODULE* module);

protected:
    void SetLight(bool lit, const QColor& colour, unsigned index) override;

private:
    std::array<ILightShape*, kMaxLights> m_shapes;
};

// Keeps the lights for a canvas and draws them as small squares when asked.
class CYRKCanvasRenderer : public CYRKRenderer {
public:
    // The canvas is not owned and may change between draws (SetCanvas).
    CYRKCanvasRenderer(QPainter* canvas, unsigned lightCount, bool alwaysDraw,
                       const SHIFT_LIGHT_MODULE* module);

    void SetCanvas(QPainter* canvas) { m_canvas = canvas; }
    // Squares as tall as the rectangle less 2, 2 pixels apart, centred;
    // the background is the canvas's brush colour on entry.
    void Draw(int left, int top, int right, int bottom);

protected:
    void SetLight(bool lit, const QColor& colour, unsigned index) override;

private:
    QPainter* m_canvas;
    std::array<QColor, kMaxLights> m_lightColours{};
    std::array<bool, kMaxLights> m_lit{};
    bool m_alwaysDraw;
};
