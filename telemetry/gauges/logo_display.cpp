/*
 * Draws up to two pictures and a line of text. SetLogoFileName loads the user's picture as soon as
 * the name is set, so painting works from images in memory; DrawGauge asks LayOut for the boxes
 * and FitPicture for the target inside each. Layouts carry the picture's name, not its pixels, and
 * ReadTrailing goes through the public setters, so reading a layout loads the picture as well.
 */
#include "telemetry/gauges/logo_display.h"

#include "app/dialogs/application.h"
#include "foundation/canvas_helpers.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/component_stream.h"
#include "telemetry/gauges/form_logo_display_options.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_painter.h"
#include "telemetry/gauges/gauge_picture.h"
#include "telemetry/gauges/gauge_stream_class.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Nothing reads this flag; initialising it is what registers the factory for the tag.
[[maybe_unused]] const bool kRegistered =
    RegisterGaugeKind(kTagLogoDisplay, [](QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) {
        return std::make_unique<TLogoDisplay>(owner, slotIds);
    });

// Turns edges into the width and height QRect wants, with right and bottom exclusive: Box(5, 5,
// 95, 95) is 90 wide and its right() is 94. Two boxes that share an edge therefore do not overlap.
QRect Box(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

TLogoDisplay::TLogoDisplay(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds)
    : TTelemetryGauge(owner, nullptr), m_builtInLogo(QStringLiteral(":/gauges/builtin_logo.png"))
{
    (void)slotIds;
    SetMinimumSize(80, 80);
}

void TLogoDisplay::SetLogoFileName(const std::string& fileName)
{
    // The same name does not load again, so a picture altered on disk is not picked up by setting
    // its name once more.
    if (fileName == m_logoFileName)
        return;
    // Dropped before the load, so a failure leaves no user logo instead of the old picture under
    // the new name.
    m_userLogo.reset();
    if (!fileName.empty()) {
        try {
            m_userLogo = LoadGaugePicture(fileName);
        } catch (const std::exception& failure) {
            ShowMessageBox(QStringLiteral("Error loading logo file\n") + AnsiToUnicode(failure.what()),
                           Application().Title(), MB_OK | MB_ICONINFORMATION);
        }
    }
    // Reached after a reported failure too, so a layout saved later still carries the name.
    m_logoFileName = fileName;
    Modified = true;
    update();
}

void TLogoDisplay::SetDescription(const std::string& description)
{
    ChangeProperty(m_description, description, false);
}

bool TLogoDisplay::ShowOptions()
{
    TFormLogoDisplayOptions dialog(this, nullptr);
    return dialog.Run();
}

// The description takes two text heights off the bottom: one for the text, half of one above and
// below it. At 200 x 100 with a text height of 10, the bottom edge moves from 95 to 75 and the
// band runs from 80 to 90. A user logo then splits 5 to 75 at 40, built-in part above.
TLogoDisplay::Layout TLogoDisplay::LayOut(int width, int height, int textHeight, bool hasDescription, bool hasUserLogo)
{
    Layout layout;
    const int left = 5;
    const int top = 5;
    const int right = width - 5;
    int bottom = height - 5;
    if (hasDescription) {
        const int h = textHeight;
        bottom -= 2 * h;
        layout.DescriptionBand = Box(left, bottom + h / 2, right, bottom + 3 * h / 2);
    }
    layout.PictureArea = Box(left, top, right, bottom);
    if (hasUserLogo) {
        const int middle = (top + bottom) / 2;
        layout.BuiltInPart = Box(left, top, right, middle);
        layout.UserPart = Box(left, middle, right, bottom);
    } else {
        layout.BuiltInPart = layout.PictureArea;
    }
    return layout;
}

QRect TLogoDisplay::FitPicture(const QRect& part, const QSize& picture)
{
    const QRect inner = part.adjusted(2, 2, -2, -2);
    // Keeps zero out of the divisions below; an image that failed to load has size 0 and ends here
    // too.
    if (picture.width() <= 0 || picture.height() <= 0 || inner.width() <= 0 || inner.height() <= 0)
        return QRect();
    // The smaller ratio wins, so the whole picture fits undistorted. A 192 x 48 picture in a 100 x
    // 50 part at (0, 0) has 96 x 46 to fill: the scale is 0.5 and the target 96 x 24 at (2, 13).
    const double scale = std::min(static_cast<double>(inner.height()) / picture.height(),
                                  static_cast<double>(inner.width()) / picture.width());
    // Rounding down keeps the target inside the part. A very thin picture can come out with a side
    // of 0, which the isEmpty tests in DrawGauge then skip.
    const int width = static_cast<int>(std::trunc(picture.width() * scale));
    const int height = static_cast<int>(std::trunc(picture.height() * scale));
    return QRect(inner.left() + (inner.width() - width) / 2, inner.top() + (inner.height() - height) / 2, width, height);
}

void TLogoDisplay::DrawGauge(TGaugeCanvas& canvas)
{
    const Layout layout =
        LayOut(width(), height(), GetTextHeight(canvas.Painter()), !m_description.empty(), m_userLogo.has_value());
    if (!m_description.empty())
        canvas.DrawText(layout.DescriptionBand, AnsiToUnicode(m_description),
                        DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    QPainter& painter = canvas.Painter();
    // Smoothing is wanted for the scaled pictures alone and is switched off again at the end, as
    // the painter belongs to the canvas.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (m_userLogo) {
        const QRect target = FitPicture(layout.UserPart, m_userLogo->size());
        if (!target.isEmpty())
            painter.drawImage(target, *m_userLogo);
    }
    const QRect target = FitPicture(layout.BuiltInPart, m_builtInLogo.size());
    if (!target.isEmpty())
        painter.drawImage(target, m_builtInLogo);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

const CStreamClass& TLogoDisplay::StreamClass() const
{
    using Self = TLogoDisplay;
    static const CStreamClass streamClass = [] {
        const CPropertyValue none = CPropertyValue::OfText(std::string());
        return GaugeBaseStreamClass().Derived(
            "TLogoDisplay", kTagLogoDisplay,
            {TextProperty<Self>(
                 "LogoFileName", [](const Self& g) { return g.GetLogoFileName(); },
                 [](Self& g, const std::string& v) { g.SetLogoFileName(v); })
                 .WithDefault(none),
             TextProperty<Self>(
                 "Description", [](const Self& g) { return g.GetDescription(); },
                 [](Self& g, const std::string& v) { g.SetDescription(v); })
                 .WithDefault(none)});
    }();
    return streamClass;
}

void TLogoDisplay::WriteTrailing(CComponentWriter& writer) const
{
    // The order here is the stream format: ReadTrailing must read the same strings in the same
    // order.
    writer.WriteString(m_logoFileName);
    writer.WriteString(m_description);
}

void TLogoDisplay::ReadTrailing(CComponentReader& reader)
{
    std::string fileName;
    // Without a file name there can be no description behind it, so reading stops and both
    // properties keep what they had. When the name equals the one already set, SetLogoFileName
    // returns early and the picture is not loaded a second time.
    if (!reader.ReadStringIfThere(fileName))
        return;
    SetLogoFileName(fileName);
    std::string description;
    if (reader.ReadStringIfThere(description))
        SetDescription(description);
}
