#pragma once

#include <QIcon>
#include <QList>

// The channel picker's default images by index: 1 category, 2 category with
// the alternate icon, 4 channel offered normally, 5 channel marked. The
// other indices hold empty images.
QList<QIcon> MakeChannelSelectImages();
