/*
 * Builds the stream classes of two window components, each from a name, a kind tag and property
 * rows whose getters and setters copy straight to and from the object's public fields. Both lists
 * begin with the same Tag row. Each class is a function-local static, made at the first call and
 * shared by later ones.
 */
#include "telemetry/gauges/gauge_window_items.h"

#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/stream_properties.h"

namespace {

template <class T>
CStreamProperty TagRow()
{
    return IntegerProperty<T>(
               "Tag", [](const T& item) { return std::int64_t{item.Tag}; },
               [](T& item, std::int64_t value) { item.Tag = static_cast<int>(value); })
        .WithDefault(CPropertyValue::Of(0));
}

} // namespace

const CStreamClass& TPersistBackgroundImage::StreamClass()
{
    using Self = TPersistBackgroundImage;
    static const CStreamClass streamClass{
        "PersistBackgroundImage",
        kTagBackgroundPicture,
        {TagRow<Self>(),
         TextProperty<Self>(
             "FileName", [](const Self& item) { return item.FileName; },
             [](Self& item, const std::string& value) { item.FileName = value; })
             .WithDefault(CPropertyValue::OfText(std::string())),
         BooleanProperty<Self>(
             "Stretch", [](const Self& item) { return item.Stretch; }, [](Self& item, bool value) { item.Stretch = value; })
             .WithDefault(CPropertyValue::Of(0))}};
    return streamClass;
}

const CStreamClass& TPersistFont::StreamClass()
{
    using Self = TPersistFont;
    static const CStreamClass streamClass = [] {
        CStreamClass made{"PersistFont", kTagDefaultFont, {TagRow<Self>()}};
        // The casts to Self are unchecked, so these rows must only be run on a TPersistFont. The
        // list lives until the loop ends, which lets its rows be moved out.
        for (CStreamProperty& row :
             FontProperties("Font", [](const QObject& o) { return static_cast<const Self&>(o).Font; },
                            [](QObject& o, const TFontRecord& record) { static_cast<Self&>(o).Font = record; }, {}))
            made.Properties.push_back(std::move(row));
        return made;
    }();
    return streamClass;
}
