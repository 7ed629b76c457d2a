#pragma once

#include "foundation/diagnostic_sink.h"

#include <QDateTime>

#include <deque>
#include <memory>
#include <string>

// One build message with the local time it was made.
class CFeedback {
public:
    explicit CFeedback(std::string text);
    virtual ~CFeedback() = default;
    CFeedback(const CFeedback&) = delete;
    CFeedback& operator=(const CFeedback&) = delete;

    // 1 for an error, 3 for a warning.
    virtual int GetType() const = 0;
    const std::string& GetText() const { return m_text; }
    const QDateTime& GetTime() const { return m_time; }

private:
    std::string m_text;
    QDateTime m_time;
};

class CErrorFeed : public CFeedback {
public:
    using CFeedback::CFeedback;
    int GetType() const override { return 1; }
};

class CWarningFeed : public CFeedback {
public:
    using CFeedback::CFeedback;
    int GetType() const override { return 3; }
};

// Collects the errors and warnings of one build, or of one device-tree
// check, so they can be shown together afterwards. It is the diagnostic
// sink of the hardware checks during the build.
class CFeedbackCollector : public IDiagnosticSink {
public:
    using Feeds = std::deque<std::unique_ptr<CFeedback>>;

    // Kind 1 an error, kind 2 dropped, any other kind a warning; appended.
    void AddFeed(int kind, const std::string& text) override = 0;
    // In the order they were added.
    virtual const Feeds& GetFeeds() const = 0;
    virtual int ErrorCount() const = 0;
    virtual int WarningCount() const = 0;
};

class CFeedbackCollectorImpl : public CFeedbackCollector {
public:
    void AddFeed(int kind, const std::string& text) override;
    const Feeds& GetFeeds() const override { return m_feeds; }
    int ErrorCount() const override { return m_errors; }
    int WarningCount() const override { return m_warnings; }

private:
    Feeds m_feeds;
    int m_errors = 0;
    int m_warnings = 0;
};
