#pragma once

#include "telemetry/gauges/stream_font.h"

#include <QObject>

#include <string>

struct CStreamClass;

// What a layout keeps of its window besides the gauges: the background
// picture (item 100) and the default font (item 101), each as a component of
// its own.

// Published FileName (the picture's path) and Stretch.
class TPersistBackgroundImage : public QObject {
    Q_OBJECT
public:
    int Tag = 0;
    std::string FileName;
    bool Stretch = false;

    static const CStreamClass& StreamClass();
};

// Published Font, written whole.
class TPersistFont : public QObject {
    Q_OBJECT
public:
    int Tag = 0;
    TFontRecord Font;

    static const CStreamClass& StreamClass();
};
