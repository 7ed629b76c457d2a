#pragma once

#include <QString>
#include <QStringList>

#include <map>

// The XML report of an unattended unload, for the script that started it:
// the exit code, the named fields in name order and the collected messages.
// Nothing is written for an empty path; a report that cannot be written is
// left out without a word.
void WriteXmlReport(const QString& reportId, const QString& path, bool success,
                    const std::map<QString, QString>& fields, const QStringList* messages);
