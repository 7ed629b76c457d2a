#pragma once

#include "telemetry/gauges/telemetry_gauge.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <optional>
#include <string>

// The logo display: the program's own logo, optionally a logo picture of
// the user's below it, and a one-line description under both. It takes no
// values.
class TLogoDisplay : public TTelemetryGauge {
    Q_OBJECT
public:
    TLogoDisplay(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds);

    const std::string& GetLogoFileName() const { return m_logoFileName; }
    // Loads the picture now; a file that cannot be shown is reported and the
    // name kept, with the built-in logo alone.
    void SetLogoFileName(const std::string& fileName);
    const std::string& GetDescription() const { return m_description; }
    void SetDescription(const std::string& description);
    bool HasUserLogo() const { return m_userLogo.has_value(); }
    const QImage& BuiltInLogo() const { return m_builtInLogo; }

    void SetValue(std::uint32_t, std::int32_t, std::int32_t) override {}
    bool ShowOptions() override;

    // Behind the component data: the file name, then the description.
    const CStreamClass& StreamClass() const override;
    void WriteTrailing(CComponentWriter& writer) const override;
    void ReadTrailing(CComponentReader& reader) override;

    // Where things go in a client area, boxes as (left, top, right − left,
    // bottom − top): the picture area, the description's band (empty without
    // one) and the parts of the built-in and the user logo.
    struct Layout {
        QRect PictureArea;
        QRect DescriptionBand;
        QRect BuiltInPart;
        QRect UserPart;
    };
    static Layout LayOut(int width, int height, int textHeight, bool hasDescription, bool hasUserLogo);
    // The picture stretched to touch two opposite edges of the part shrunk by
    // 2, centred in it; empty for an empty picture or part.
    static QRect FitPicture(const QRect& part, const QSize& picture);

protected:
    void DrawGauge(TGaugeCanvas& canvas) override;

private:
    std::string m_logoFileName;
    std::string m_description;
    QImage m_builtInLogo;
    std::optional<QImage> m_userLogo;
};
