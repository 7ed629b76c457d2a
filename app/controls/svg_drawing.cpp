/*
 * Writes an SVG drawing by letting Qt's generator produce the document in memory with short
 * placeholders for long polylines, then copying it to the device with the real points put in. The
 * painter draws on a device whose engine forwards its calls to the generator's engine and records
 * the point text of each polyline it replaces. Placeholders and recorded texts are matched purely
 * by order, so their counts must agree. If they don't, the in-memory result is dropped and the
 * drawing is painted again with the generator alone.
 */
#include "app/controls/svg_drawing.h"

#include "app/controls/svg_number.h"

#include <QBuffer>
#include <QPaintEngine>
#include <QPainter>
#include <QSvgGenerator>

#include <string>
#include <vector>

namespace {

// Polylines of fewer points are left to the generator.
constexpr int kSplicedPoints = 256;

// The stand-in's points: values no graph draws, and were one to, the count
// of stand-ins found would not match and the generator would write alone.
const QPointF kStandIn[2] = {QPointF(-8.76543e+307, 8.76543e+307), QPointF(8.76543e+307, -8.76543e+307)};

void AppendPoints(std::string& out, const QPointF* points, int count)
{
    for (int i = 0; i < count; ++i) {
        AppendSvgNumber(out, points[i].x());
        out += ',';
        AppendSvgNumber(out, points[i].y());
        out += ' ';
    }
}

std::string StandInText()
{
    std::string text;
    AppendPoints(text, kStandIn, 2);
    return text;
}

// Has to run before a painter begins on the generator. Both ways of writing use it, so their page
// settings cannot drift apart.
void ApplyPage(QSvgGenerator& generator, QIODevice* device, const SvgPage& page)
{
    generator.setOutputDevice(device);
    generator.setResolution(page.Resolution);
    generator.setSize(page.Size);
    generator.setViewBox(page.ViewBox);
    generator.setTitle(page.Title);
}

// The generator with its metrics in reach of the device drawn on instead.
class CSvgTarget : public QSvgGenerator {
public:
    using QSvgGenerator::metric;
    using QSvgGenerator::paintEngine;
};

// The state a painter hands its engine, set on the generator's engine too:
// it reads the pen from there.
struct CEngineState : QPaintEngine {
    // The state member is protected in QPaintEngine. Naming it through this derived struct gives a
    // pointer to member that works on an engine of any class, with no cast.
    static void Share(QPaintEngine* to, QPaintEngineState* state) { to->*(&CEngineState::state) = state; }
};

// Asks for one feature bit at a time and gathers those present, 32 bits in all.
QPaintEngine::PaintEngineFeatures FeaturesOf(const QPaintEngine* engine)
{
    QPaintEngine::PaintEngineFeatures features;
    for (unsigned bit = 0; bit < 32; ++bit) {
        const auto feature = static_cast<QPaintEngine::PaintEngineFeature>(1u << bit);
        if (engine->hasFeature(feature))
            features |= feature;
    }
    return features;
}

// Hands every call to the generator's engine but long polylines, for which
// it hands a stand-in and keeps their points' text. Its features and type
// are the generator's, so the painter makes the same calls of it.
class CSplicingEngine : public QPaintEngine {
public:
    // Keeps a reference to the target and a pointer to its engine, so the target must outlive this
    // object.
    explicit CSplicingEngine(CSvgTarget& target)
        : QPaintEngine(FeaturesOf(target.paintEngine())), m_target(target), m_real(target.paintEngine())
    {
    }

    bool begin(QPaintDevice*) override
    {
        Share();
        // A painter normally sets the device and the active flag on the engine it draws with. This
        // engine never meets a painter, so both are set here by hand.
        m_real->setPaintDevice(&m_target);
        const bool begun = m_real->begin(&m_target);
        m_real->setActive(begun);
        return begun;
    }
    bool end() override
    {
        Share();
        const bool ended = m_real->end();
        m_real->setActive(false);
        return ended;
    }
    void updateState(const QPaintEngineState& state) override
    {
        Share();
        m_real->updateState(state);
    }
    void drawRects(const QRect* rects, int count) override
    {
        Share();
        m_real->drawRects(rects, count);
    }
    void drawRects(const QRectF* rects, int count) override
    {
        Share();
        m_real->drawRects(rects, count);
    }
    void drawLines(const QLine* lines, int count) override
    {
        Share();
        m_real->drawLines(lines, count);
    }
    void drawLines(const QLineF* lines, int count) override
    {
        Share();
        m_real->drawLines(lines, count);
    }
    void drawEllipse(const QRectF& rect) override
    {
        Share();
        m_real->drawEllipse(rect);
    }
    void drawEllipse(const QRect& rect) override
    {
        Share();
        m_real->drawEllipse(rect);
    }
    void drawPath(const QPainterPath& path) override
    {
        Share();
        m_real->drawPath(path);
    }
    void drawPoints(const QPointF* points, int count) override
    {
        Share();
        m_real->drawPoints(points, count);
    }
    void drawPoints(const QPoint* points, int count) override
    {
        Share();
        m_real->drawPoints(points, count);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        Share();
        // A polyline of 255 points goes straight through and one of 256 is replaced. Closed
        // polygons are passed on whatever their size.
        if (mode != PolylineMode || count < kSplicedPoints) {
            m_real->drawPolygon(points, count, mode);
            return;
        }
        // Drawn as an ordinary polyline, so the generator still writes the element and its
        // attributes around the two points.
        m_real->drawPolygon(kStandIn, 2, PolylineMode);
        std::string& text = m_spliced.emplace_back();
        // Room for about 20 characters a point, 5120 bytes at 256 points. It merely saves
        // regrowth; longer text still fits.
        text.reserve(static_cast<std::size_t>(count) * 20);
        AppendPoints(text, points, count);
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        Share();
        m_real->drawPolygon(points, count, mode);
    }
    void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) override
    {
        Share();
        m_real->drawPixmap(rect, pixmap, source);
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        Share();
        m_real->drawTextItem(at, item);
    }
    void drawTiledPixmap(const QRectF& rect, const QPixmap& pixmap, const QPointF& at) override
    {
        Share();
        m_real->drawTiledPixmap(rect, pixmap, at);
    }
    void drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override
    {
        Share();
        m_real->drawImage(rect, image, source, flags);
    }
    QPoint coordinateOffset() const override { return m_real->coordinateOffset(); }
    Type type() const override { return m_real->type(); }

    // The points' text of each long polyline, in the order drawn.
    const std::vector<std::string>& Spliced() const { return m_spliced; }

private:
    // Called ahead of each forwarded call because the painter can switch to another state object,
    // as on save and restore, and the generator's engine would be left with the old one.
    void Share() { CEngineState::Share(m_real, state); }

    CSvgTarget& m_target;
    QPaintEngine* m_real;
    std::vector<std::string> m_spliced;
};

// What a painter draws on goes to the splicing engine; its metrics are the
// generator's.
class CSplicingDevice : public QPaintDevice {
public:
    explicit CSplicingDevice(CSvgTarget& target) : m_target(target), m_engine(target) {}
    ~CSplicingDevice() override = default;

    QPaintEngine* paintEngine() const override { return &m_engine; }
    const CSplicingEngine& Engine() const { return m_engine; }

protected:
    // Size and resolution come from the generator, so the painter scales and lays out text as if
    // it drew there directly.
    int metric(PaintDeviceMetric metric) const override { return m_target.metric(metric); }

private:
    CSvgTarget& m_target;
    // Mutable because paintEngine() is const yet has to return an engine that can be changed.
    mutable CSplicingEngine m_engine;
};

// An error, reported as -1, and a partial write both count as failure.
bool WriteAll(QIODevice* device, const char* data, qsizetype size)
{
    return device->write(data, size) == size;
}

} // namespace

bool WriteSvgDrawingThroughGenerator(QIODevice* device, const SvgPage& page,
                                     const std::function<void(QPainter&)>& paint)
{
    QSvgGenerator generator;
    ApplyPage(generator, device, page);
    QPainter painter;
    if (!painter.begin(&generator))
        return false;
    paint(painter);
    return painter.end();
}

bool WriteSvgDrawing(QIODevice* device, const SvgPage& page, const std::function<void(QPainter&)>& paint)
{
    // The generator writes into this buffer, so the device stays untouched until the pieces are
    // copied below. That lets the fallback start on it afresh. The order of these locals matters
    // too: each uses the one before it and is destroyed first.
    QBuffer rest;
    rest.open(QIODevice::WriteOnly);
    CSvgTarget target;
    ApplyPage(target, &rest, page);
    CSplicingDevice drawing(target);
    QPainter painter;
    if (!painter.begin(&drawing))
        return false;
    paint(painter);
    if (!painter.end())
        return false;

    // Taken after painter.end(), since the generator's document is complete only then.
    const std::vector<std::string>& spliced = drawing.Engine().Spliced();
    const QByteArray& written = rest.data();
    const std::string standIn = StandInText();
    const QByteArrayView standInView(standIn.data(), static_cast<qsizetype>(standIn.size()));
    std::vector<qsizetype> at;
    for (qsizetype from = written.indexOf(standInView); from >= 0;
         from = written.indexOf(standInView, from + standInView.size()))
        at.push_back(from);
    // paint runs a second time here, so it must draw the same thing on each call and not use up
    // its data.
    if (at.size() != spliced.size())
        return WriteSvgDrawingThroughGenerator(device, page, paint);

    qsizetype from = 0;
    for (std::size_t i = 0; i < at.size(); ++i) {
        if (!WriteAll(device, written.constData() + from, at[i] - from) ||
            !WriteAll(device, spliced[i].data(), static_cast<qsizetype>(spliced[i].size())))
            return false;
        from = at[i] + standInView.size();
    }
    return WriteAll(device, written.constData() + from, written.size() - from);
}
