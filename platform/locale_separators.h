#pragma once

#include <optional>

// The characters the user's locale puts between whole and fractional parts
// and between hours, minutes and seconds. Value text reads them afresh at each
// call, so a change of locale shows at once.
struct LocaleSeparators {
    char Decimal = '.';
    char Time = ':';
};

// The user's separators, unless a ScopedLocaleSeparators pins them.
LocaleSeparators GetLocaleSeparators();

// Pins the separators while it lives (tests, and output that must not vary
// with the user); the previous state comes back on destruction.
class ScopedLocaleSeparators {
public:
    explicit ScopedLocaleSeparators(LocaleSeparators separators);
    ~ScopedLocaleSeparators();
    ScopedLocaleSeparators(const ScopedLocaleSeparators&) = delete;
    ScopedLocaleSeparators& operator=(const ScopedLocaleSeparators&) = delete;

private:
    std::optional<LocaleSeparators> m_previous;
};
