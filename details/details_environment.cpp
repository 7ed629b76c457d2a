/*
 * Supplies the date and locale settings from a pinned environment when there is one, otherwise
 * from a system one built once. Scoped environments share a single slot and each puts back what it
 * found, so they must end in reverse order of creation.
 */
#include "details/details_environment.h"

#include <QLocale>

namespace {

std::optional<DetailsEnvironment>& Pinned()
{
    static std::optional<DetailsEnvironment> pinned;
    return pinned;
}

} // namespace

DetailsEnvironment SystemDetailsEnvironment()
{
    DetailsEnvironment environment;
    environment.Today = [] { return QDate::currentDate(); };
    environment.ShortDate = [](const QDate& date) { return QLocale().toString(date, QLocale::ShortFormat); };
    environment.MeasuresInUsUnits = [] { return QLocale().measurementSystem() == QLocale::ImperialUSSystem; };
    return environment;
}

// With an environment pinned, the reference points into the shared slot, so it should not be kept
// across a change of scope.
const DetailsEnvironment& GetDetailsEnvironment()
{
    static const DetailsEnvironment system = SystemDetailsEnvironment();
    return Pinned() ? *Pinned() : system;
}

ScopedDetailsEnvironment::ScopedDetailsEnvironment(DetailsEnvironment environment) : m_previous(Pinned())
{
    Pinned() = std::move(environment);
}

ScopedDetailsEnvironment::~ScopedDetailsEnvironment()
{
    Pinned() = m_previous;
}

// 1 January 1900 gives 2.0, and dates before the base day come out negative.
double OleDate(const QDate& date)
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}
