#pragma once

#include <QString>

// How the device communications tell the user about failures. The error
// reporter (quiet mode, collected texts) lives in the shell above this
// library and installs itself here; until it does, messages go straight
// through the prompt seam and quiet mode is never on.
struct CommsErrorReporter {
    int (*ShowErrorMessage)(const QString& text, const QString& caption, unsigned flags) = nullptr;
    bool (*IsQuietErrors)() = nullptr;
    void (*AddQuietMessage)(const QString& text) = nullptr;
};

// Entries left null keep their fallback.
void SetCommsErrorReporter(const CommsErrorReporter& reporter);

// The answer pressed; IDOK when quiet.
int ShowCommsErrorMessage(const QString& text, const QString& caption, unsigned flags);
bool IsCommsQuiet();
void AddCommsQuietMessage(const QString& text);
