#pragma once

#include <QSet>
#include <QString>

#include <string>

class QWidget;

namespace kvrtest {

// The buttons, trees, lists and grids the window shows for which a screen
// reader has no name, each as its class and its path of object names; empty
// when every one has a name. Headers are part of their view. Controls whose
// object names are in `left` are not listed.
std::string UnnamedControls(QWidget& window, const QSet<QString>& left = {});

} // namespace kvrtest
