/*
 * Carries gauges between windows and running copies of the program as a layout file held in
 * memory: a header with the item count, then the items that WriteGauge appends. Copy and cut build
 * that block and put it on the clipboard; paste reads it back through ReadLayoutHeader and
 * ReadGauge, then places and adopts each gauge. Both directions, and the Paste item's enabling,
 * rely on the one name from GaugeClipboardFormat.
 */
#include "telemetry/gauges/form_gauges.h"

#include "telemetry/gauges/component_stream.h"
#include "telemetry/gauges/gauge_layout_file.h"
#include "telemetry/gauges/gauge_scroll_box.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <sstream>

namespace {

QString& ClipboardFormat()
{
    static QString format;
    return format;
}

} // namespace

QString TFormGauges::GaugeClipboardFormat()
{
    // Named once, by the title the program has when its first gauge window
    // opens, so that every running copy of the program knows the same name.
    QString& format = ClipboardFormat();
    if (format.isEmpty())
        format = QGuiApplication::applicationDisplayName() + QStringLiteral(" / gauge file");
    return format;
}

void TFormGauges::CopyGaugesToClipboard(const std::vector<TTelemetryGauge*>& gauges)
{
    // The items are built before the header, since the count is known only afterwards. Null
    // pointers and gauges WriteGauge refuses are not counted: of three entries with one null, the
    // header says 2.
    std::string items;
    std::int32_t count = 0;
    for (const TTelemetryGauge* gauge : gauges)
        count += gauge != nullptr && WriteGauge(items, *gauge) ? 1 : 0;
    const std::string bytes = LayoutHeaderBytes(count) + items;
    auto* data = new QMimeData;
    data->setData(GaugeClipboardFormat(), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // The clipboard takes ownership of data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void TFormGauges::CopyGauge(TTelemetryGauge* gauge)
{
    if (gauge != nullptr)
        CopyGaugesToClipboard({gauge});
}

void TFormGauges::CutGauge(TTelemetryGauge* gauge)
{
    if (gauge == nullptr)
        return;
    // The copy comes first because DeleteGauge frees the gauge.
    CopyGauge(gauge);
    DeleteGauge(gauge, false);
    UpdateContentFlag();
}

void TFormGauges::PasteGauges()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasFormat(GaugeClipboardFormat()))
        return;
    const QByteArray block = data->data(GaugeClipboardFormat());
    std::istringstream in(std::string(block.constData(), static_cast<std::size_t>(block.size())));
    TTelemetryGauge* first = nullptr;
    // Gauges pasted before a damaged item stay.
    Guarded([&] {
        CComponentReader reader(in);
        const CLayoutHeader header = ReadLayoutHeader(reader);
        for (std::uint32_t item = 0; item < header.Count; ++item) {
            bool upgraded = false;
            std::unique_ptr<TTelemetryGauge> gauge =
                ReadGauge(reader, InputGaugeParent, OutputScrollBox->Client(), upgraded);
            // Items that make no gauge still use up one of the header's count.
            if (!gauge)
                continue;
            PlaceNewGauge(*gauge);
            // Taken before the move empties the unique_ptr; the first pasted gauge gets the focus
            // below.
            TTelemetryGauge* pasted = gauge.get();
            AdoptGauge(std::move(gauge), false);
            if (first == nullptr)
                first = pasted;
        }
    });
    if (first != nullptr && first->focusPolicy() != Qt::NoFocus && first->isEnabled())
        first->setFocus();
    UpdateContentFlag();
}
