#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

// What the details records take from the user's locale and the clock: today,
// today's short-date text and whether quantities default to US units. Read
// afresh at each call; tests pin them with a ScopedDetailsEnvironment.
struct DetailsEnvironment {
    std::function<QDate()> Today;
    std::function<QString(const QDate&)> ShortDate;
    std::function<bool()> MeasuresInUsUnits;
};

// The user's: QDate::currentDate, QLocale's short date format, and
// QLocale::measurementSystem being the US system.
DetailsEnvironment SystemDetailsEnvironment();
const DetailsEnvironment& GetDetailsEnvironment();

// Replaces the environment while it lives; the previous comes back after.
class ScopedDetailsEnvironment {
public:
    explicit ScopedDetailsEnvironment(DetailsEnvironment environment);
    ~ScopedDetailsEnvironment();
    ScopedDetailsEnvironment(const ScopedDetailsEnvironment&) = delete;
    ScopedDetailsEnvironment& operator=(const ScopedDetailsEnvironment&) = delete;

private:
    std::optional<DetailsEnvironment> m_previous;
};

// The date as an OLE Automation date: whole days since 30 December 1899.
double OleDate(const QDate& date);
