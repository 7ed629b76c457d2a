/*
 * Writes the CAN database beside a configuration file, trying again after short pauses.
 */
#include "config/dbc_side_file.h"

#include "config/config_file_name.h"
#include "foundation/file_exceptions.h"

#include <QEventLoop>
#include <QTimer>

void PauseHandlingEvents(int milliseconds)
{
    // A nested loop: other handlers of the program can run before this function returns.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

std::string DbcSideFileName(const std::string& configFileName)
{
    return ChangeConfigFileExtension(configFileName, ".dbc");
}

void WriteDbcSideFile(const std::string& configFileName, const DbcExporter& exporter, const DbcRetryPause& pause)
{
    const std::string dbcName = DbcSideFileName(configFileName);
    for (int attempt = 1; attempt <= kDbcWriteAttempts; ++attempt) {
        if (exporter(dbcName))
            return;
        // No pause follows the last attempt, so seven failures wait 6 x 333 ms, about two seconds.
        if (attempt < kDbcWriteAttempts && pause)
            pause(kDbcRetryPauseMs);
    }
    throw EFileCantWrite(dbcName);
}
