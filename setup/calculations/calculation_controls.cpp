/*
 * Holds two helpers for the calculation windows: one builds a configuration tree to find the text
 * of a channel's source, the other creates a condition panel, puts it into a page and loads it.
 */
#include "setup/calculations/calculation_controls.h"

#include "config/document/device_config_t.h"
#include "config/tree/device_config_tree.h"
#include "setup/conditions/condition_panels.h"
#include "setup/conditions/condition_scroll_box.h"

#include <QVBoxLayout>

#include <memory>

bool FindChannelGenerator(CDeviceConfig* document, std::int16_t id, std::string& text)
{
    text.clear();
    std::unique_ptr<CConfigTreeBase> tree;
    if (document == nullptr || !document->CreateConfigTree(tree, 0))
        return false;
    // A tree of any other type counts as no generator. The text is cleared again, since a failed
    // lookup may have left something in it.
    auto* deviceTree = dynamic_cast<CDeviceConfigTree<Dev_WFT>*>(tree.get());
    if (deviceTree == nullptr || !deviceTree->GetChannelSourceText(id, text)) {
        text.clear();
        return false;
    }
    return true;
}

TFormConditionPanel* PlaceConditionPanel(QWidget* owner, int capacity, int options, CDeviceConfig* document,
                                         QWidget* placeholder, const COMPARISON* comparisons,
                                         std::function<void()> onChange)
{
    auto* panel = new TFormConditionPanel(owner, capacity, options, document, false);
    if (placeholder != nullptr) {
        auto* layout = placeholder->layout();
        if (layout == nullptr) {
            layout = new QVBoxLayout(placeholder);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        // Qt hides a widget when its parent changes, which is why show() has to follow.
        panel->setParent(placeholder);
        layout->addWidget(panel);
    }
    panel->Box->LoadComparisons(comparisons);
    // Set after the load, so filling the box does not call back into a window still being built.
    panel->Box->OnRefresh = std::move(onChange);
    panel->show();
    return panel;
}
