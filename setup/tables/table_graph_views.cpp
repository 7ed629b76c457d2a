#include "setup/tables/table_graph_views.h"

#include "app/dialogs/not_available.h"
#include "foundation/prompt.h"

#include <QWidget>

namespace {

class CTableGraphsNotAvailable : public ITableGraphViews {
public:
    std::unique_ptr<QDialog> CreateView2DGraph(const AUX_TABLE_2D*, QWidget* owner) override { return None(owner); }
    std::unique_ptr<QDialog> CreateView3DGraph(const AUX_TABLE_3D*, QWidget* owner) override { return None(owner); }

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

ITableGraphViews& GetTableGraphViews()
{
    static CTableGraphsNotAvailable standIn;
    return g_installed != nullptr ? *g_installed : standIn;
}

ITableGraphViews* SetTableGraphViews(ITableGraphViews* views)
{
    ITableGraphViews* previous = g_installed;
    g_installed = views;
    return previous;
}
