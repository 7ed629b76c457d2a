#pragma once

#include "app/dialogs/dialog_seam.h"
#include "platform/printer.h"

#include <QByteArray>
#include <QDialog>
#include <QFile>
#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace reporttest {

// One piece of text as it reached the device.
struct DrawnText {
    QString text;
    double x;
    double baseline;
    QFont font;
};

// A paint engine that keeps the texts drawn through it instead of pixels.
class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++pixmaps; }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        texts.push_back({item.text(), p.x(), p.y(), item.font()});
    }
    // Lines and fills (underline, strike-out) are of no interest here.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }

    std::vector<DrawnText> texts;
    int pixmaps = 0;
};

// A page-sized surface at 96 dots per inch that records what is drawn on it.
class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(int width = 791, int height = 1024) : m_width(width), m_height(height) {}
    ~RecordingDevice() override = default;

    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<DrawnText>& Texts() const { return m_engine.texts; }
    QStringList TextList() const
    {
        QStringList list;
        for (const DrawnText& t : m_engine.texts)
            list << t.text;
        return list;
    }
    int Pixmaps() const { return m_engine.pixmaps; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_width;
        case PdmHeight: return m_height;
        case PdmWidthMM: return m_width * 254 / 960;
        case PdmHeightMM: return m_height * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    int m_width;
    int m_height;
    mutable RecordingEngine m_engine;
};

// A printer that prints into a PDF file and offers the given printer names.
class PdfTestPrinter : public TPrinter {
public:
    explicit PdfTestPrinter(const QString& path, QStringList names = {}) : m_names(std::move(names))
    {
        Device().setOutputFormat(QPrinter::PdfFormat);
        Device().setOutputFileName(path);
        m_previous = SetPrinter(this);
    }
    ~PdfTestPrinter() override { SetPrinter(m_previous); }

    QStringList Printers() const override { return m_names; }
    void EndDoc() override
    {
        TPrinter::EndDoc();
        if (DocumentEnded)
            DocumentEnded();
    }

    // Called once each job's file is complete.
    std::function<void()> DocumentEnded;

private:
    QStringList m_names;
    TPrinter* m_previous;
};

// Pages of a PDF file, counted by their page objects.
inline int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    int pages = 0;
    const QByteArray tag("/Type /Page");
    for (qsizetype at = bytes.indexOf(tag); at >= 0; at = bytes.indexOf(tag, at + 1)) {
        const qsizetype next = at + tag.size();
        if (next >= bytes.size() || bytes[next] != 's')
            ++pages;
    }
    return pages;
}

inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("(no file)");
    return file.readAll();
}

// Answers the shell's modal dialogs from a script while it lives; a dialog
// beyond the script fails the test and is rejected.
class ScriptedDialogs : public IDialogSeam {
public:
    using Reply = std::function<int(QDialog&)>;

    ScriptedDialogs() : m_previous(SetDialogSeam(this)) {}
    ~ScriptedDialogs() override
    {
        SetDialogSeam(m_previous);
        EXPECT_TRUE(m_script.empty()) << m_script.size() << " scripted dialog answer(s) never used";
    }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    ScriptedDialogs& Then(Reply reply)
    {
        m_script.push_back(std::move(reply));
        return *this;
    }

    int Exec(QDialog& dialog) override
    {
        ++m_shown;
        if (m_script.empty()) {
            ADD_FAILURE() << "Dialog beyond the script: " << dialog.objectName().toStdString();
            return 0;
        }
        Reply reply = std::move(m_script.front());
        m_script.pop_front();
        return reply(dialog);
    }

    int Shown() const { return m_shown; }

private:
    IDialogSeam* m_previous;
    std::deque<Reply> m_script;
    int m_shown = 0;
};

} // namespace reporttest
