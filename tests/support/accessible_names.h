#pragma once

#include <QSet>
#include <QString>

#include <string>

class QWidget;

namespace kvrtest {

// The interactive controls the window shows (buttons, trees, lists, grids,
// fields, sliders) for which a screen reader has no name, each as its class
// and its path of object names; empty when every one has a name. Headers and
// scroll bars are part of what they serve. Controls whose object names are in
// `left` are not listed.
std::string UnnamedControls(QWidget& window, const QSet<QString>& left = {});

} // namespace kvrtest
