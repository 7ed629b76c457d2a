#include "setup/tables/table_graph_views.h"

#include "app/dialogs/not_available.h"
#include "channels/units/display_units.h"
#include "foundation/prompt.h"

#include <cmath>

#include <QWidget>

namespace {

class CTableGraphsNotAvailable : public ITableGraphViews {
public:
    std::unique_ptr<QDialog> CreateView2DGraph(const AUX_TABLE_2D*, const TableGraphAxes&, QWidget* owner) override
    {
        // Callers must be ready for a null dialog; the message has been shown by then.
        return None(owner);
    }
    std::unique_ptr<QDialog> CreateView3DGraph(const AUX_TABLE_3D*, const TableGraphAxes&, QWidget* owner) override
    {
        return None(owner);
    }

private:
    // Captioned with the editor's caption, as its other messages are.
    static std::unique_ptr<QDialog> None(QWidget* owner)
    {
        const QString caption = owner != nullptr ? owner->window()->windowTitle() : QString();
        ShowMessageBox(NotAvailableText(QStringLiteral("The table graph")), caption, MB_OK | MB_ICONINFORMATION);
        return nullptr;
    }
};

ITableGraphViews* g_installed = nullptr;

} // namespace

TableGraphAxis MakeTableGraphAxis(const QString& channelName, const DisplayUnits& units)
{
    TableGraphAxis axis;
    axis.Name = channelName;
    axis.Unit = QString::fromStdString(units.GetBracketedAbbreviation(false));
    axis.Decimals = std::max<int>(0, units.GetDisplayDecimals());
    // The units are captured by value, so the axis may outlive the caller's object. Mantissa 125
    // with exponent -1 gives 12.5.
    axis.Value = [units](std::int16_t raw) {
        std::int16_t mantissa = 0;
        std::int16_t exponent = 0;
        try {
            units.Raw16ToDisplay(raw, mantissa, exponent);
        } catch (...) {
            // A number the unit cannot show is graphed as stored.
            return static_cast<double>(raw);
        }
        return mantissa * std::pow(10.0, exponent);
    };
    return axis;
}

ITableGraphViews& GetTableGraphViews()
{
    static CTableGraphsNotAvailable standIn;
    return g_installed != nullptr ? *g_installed : standIn;
}

ITableGraphViews* SetTableGraphViews(ITableGraphViews* views)
{
    ITableGraphViews* previous = g_installed;
    // A plain pointer is kept, so the installer must keep the views alive until it replaces them.
    g_installed = views;
    return previous;
}
