/*
 * Checks that FileDialogNameFilters makes one filter of each text and pattern pair, turning
 * semicolons into spaces and adding the patterns in brackets unless the text already shows exactly
 * those.
 */
#include "channels/dictionary/open_file_seam.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(FileDialogNameFilters, TheDialogAlwaysFiltersByTheEntrysOwnPatterns)
{
    const QStringList filters = FileDialogNameFilters(
        QStringLiteral("Reference Lap Files|*.td1|Upgrade Files (*.zip)|*.zip|"
                       "HQV Config Files (*.U16 ... *.U11)|*.U16;*.U15;*.U13;*.U12;*.U11"));
    EXPECT_EQ(filters, QStringList({QStringLiteral("Reference Lap Files (*.td1)"), QStringLiteral("Upgrade Files (*.zip)"),
                                    QStringLiteral("HQV Config Files (*.U16 ... *.U11) (*.U16 *.U15 *.U13 *.U12 *.U11)")}));
}
