/*
 * Tests venue, vehicle and event details records as fixed-size blocks of bytes: their defaults,
 * text fields, loading, saving, copying and deleting. Many checks compare raw bytes at fixed
 * offsets, so a field that moves fails just as a wrong value does. Files are written with a known
 * pattern, loaded into a record, changed, saved and read back from disk. Two tests hand the save a
 * layer that fails, or ends the process, at operation 1, then 2 and so on, until a save gets
 * through untouched.
 */
#include "details/details_file.h"

#include "config/config_file_layer.h"
#include "foundation/registry_keys.h"
#include "tests/config/failing_config_layer.h"
#include "tests/details/details_test_support.h"
#include "tests/support/fifo_guard.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

template <class Block>
Bytes BytesOf(const Block& block)
{
    // The copy is detached from the record, so a snapshot taken before a call can be compared with
    // the block after it. It covers the whole object, bytes between fields included.
    const auto* at = reinterpret_cast<const std::uint8_t*>(&block);
    return Bytes(at, at + sizeof(Block));
}

std::int16_t Int16At(const Bytes& b, std::size_t at)
{
    // Copied rather than read through a cast pointer, because the offset need not be aligned for a
    // 16-bit value. The result is in the machine's byte order, and the caller keeps at + 2 within
    // the block.
    std::int16_t v = 0;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

// Every byte outside the given ranges is 0.
void ExpectZeroOutside(const Bytes& b, std::vector<std::pair<std::size_t, std::size_t>> ranges)
{
    // Each range is a start and a width, so {0, 8} excuses bytes 0 to 7 and byte 8 must already be
    // 0. The first stray byte ends this helper but not the test that called it.
    for (std::size_t i = 0; i < b.size(); ++i) {
        bool inside = false;
        for (const auto& [from, width] : ranges)
            inside = inside || (i >= from && i < from + width);
        if (!inside) {
            ASSERT_EQ(b[i], 0) << "byte " << i;
        }
    }
}

void WriteBytes(const std::string& path, const QByteArray& bytes)
{
    // WriteOnly empties an existing file, so the content is replaced and not appended to. The file
    // closes when the helper returns, which puts the bytes on disk before the caller loads them.
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray Pattern(std::size_t size, int seed)
{
    QByteArray bytes(qsizetype(size), '\0');
    // The step 31 shares no factor with 256, so 256 neighbouring bytes all differ and a shifted or
    // shortened block shows. Seed 3 starts 3, 34, 65, while seed 11 starts 11, 42, 73.
    for (std::size_t i = 0; i < size; ++i)
        bytes[qsizetype(i)] = char((i * 31 + std::size_t(seed)) % 256);
    return bytes;
}

bool HasLastEventChange()
{
    // Tells a value that was never written from one that was, which LastEventChange cannot do
    // because it answers 0 for both a missing-sized value and a stored 0.
    TRegistry reg;
    OpenVendorUserKey(reg);
    return reg.ValueExists(QString::fromLatin1(kLastEventChangeValue));
}

double LastEventChange()
{
    TRegistry reg;
    OpenVendorUserKey(reg);
    const QByteArray bytes = reg.ReadBinaryData(QString::fromLatin1(kLastEventChangeValue));
    double value = 0;
    // Data of another size than a double's 8 bytes is not copied, so the result stays 0.
    if (bytes.size() == 8)
        std::memcpy(&value, bytes.constData(), 8);
    return value;
}

using configtest::CFailingLayer;

using DetailsFile = kvrtest::DetailsFixture;

} // namespace

TEST_F(DetailsFile, NewRecordsCarryTheirDefaultsAndZerosElsewhere)
{
    for (bool us : {false, true}) {
        SCOPED_TRACE(us ? "US units" : "metric");
        // The environment's function reads this member at each call, so records built from here on
        // see the new setting without a new environment.
        Pinned.UsUnits = us;

        const Bytes venue = BytesOf(*CVenue().Data);
        // "Untitled" has 8 characters, which is why the zero check below excuses exactly bytes 0
        // to 7 and so tests the terminating NUL too.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(venue.data())), "Untitled");
        const std::string logged = GetNamedDirectory(LoggedDataFilesDir, true);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(venue.data() + 64)), logged);
        EXPECT_EQ(Int16At(venue, 334), us ? 8 : 3);
        ExpectZeroOutside(venue, {{0, 8}, {64, logged.size()}, {334, 2}});

        const Bytes vehicle = BytesOf(*CVehicle().Data);
        // In US units all four fields hold 5. In metric the two at 228 and 232 hold 2, and the two
        // at 2350 and 2354 hold 0.
        for (std::size_t at : {228, 232, 2350, 2354})
            EXPECT_EQ(Int16At(vehicle, at), us ? 5 : (at < 2350 ? 2 : 0)) << at;
        ExpectZeroOutside(vehicle, {{228, 2}, {232, 2}, {2350, 2}, {2354, 2}});
    }

    CEvent event;
    const Bytes eventBytes = BytesOf(*event.Data);
    // The pinned date, 14 March 2026, comes out of the pinned dd/MM/yyyy format as ten characters,
    // the width excused in the next check.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(eventBytes.data() + 64)), "14/03/2026");
    ExpectZeroOutside(eventBytes, {{64, 10}});
    WriteDetailsText(event.Data->EventName, "Club Sprint");
    // The event name was just set, yet the display name stays "Event": it does not follow that
    // field.
    EXPECT_EQ(event.GetDisplayName(), "Event");

    CVehicle vehicle;
    EXPECT_EQ(vehicle.GetDisplayName(), "");
    WriteDetailsText(vehicle.Data->Description, "Blue car");
    WriteDetailsText(vehicle.Data->VIN, "VX-12");
    // With both texts filled in, the display name is the VIN. The empty result above shows that
    // nothing is put in its place when the VIN is blank.
    EXPECT_EQ(vehicle.GetDisplayName(), "VX-12");
    EXPECT_TRUE(event.HasNoFileName());
}

TEST_F(DetailsFile, TextFieldsAreBoundedByTheirWidth)
{
    CVehicle vehicle;
    // A name longer than the field keeps its first 15 characters and a NUL.
    WriteDetailsText(vehicle.Data->VIN, "ABCDEFGHIJKLMNOPQRSTU");
    EXPECT_EQ(vehicle.GetDisplayName(), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(vehicle.Data->VIN[15], '\0');
    // A loaded field with no NUL reads its whole width and stops there.
    std::memset(vehicle.Data->VIN, 'Z', sizeof(vehicle.Data->VIN));
    // All 16 bytes are Z, so a read that looked for a NUL would run on into the next field. The
    // expected string is exactly 16 long.
    EXPECT_EQ(vehicle.GetDisplayName(), std::string(16, 'Z'));
    // A shorter text clears what a longer one left.
    WriteDetailsText(vehicle.Data->VIN, "AB");
    // The literal spells out AB and 14 NULs, 16 bytes in all. The field was full of Z before, so a
    // byte that was not cleared would show.
    EXPECT_EQ(std::memcmp(vehicle.Data->VIN, "AB\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), 0);
}

TEST_F(DetailsFile, OnlyFilesOfExactlyOneBlockLoad)
{
    // Besides an empty and a short file, the sizes 4095 and 4097 miss by one byte on either side
    // of 4096.
    for (std::size_t size : {std::size_t(0), std::size_t(100), std::size_t(4095), std::size_t(4097)}) {
        SCOPED_TRACE(size);
        const std::string path = PathIn(VenueFilesDir, QStringLiteral("wrong.VN1"));
        WriteBytes(path, Pattern(size, 5));
        CVenue venue;
        const Bytes before = BytesOf(*venue.Data);
        EXPECT_FALSE(venue.Load(path));
        // A refused load leaves the record as it was before, with no partly read block in it,
        // although the file name asked for is kept.
        EXPECT_EQ(BytesOf(*venue.Data), before);
        EXPECT_EQ(venue.GetFileName(), path);
    }
    CVenue missing;
    EXPECT_FALSE(missing.Load(PathIn(VenueFilesDir, QStringLiteral("absent.VN1"))));
    EXPECT_FALSE(missing.Load(Folder(VenueFilesDir))) << "a folder is no details file";
    // Opening a named pipe for reading can wait until a writer turns up, so the load has to refuse
    // it without waiting.
    kvrtest::FifoGuard pipe(QStringLiteral("pipe.VN1"));
    ASSERT_TRUE(pipe.Made());
    EXPECT_FALSE(missing.Load(pipe.Path())) << "nor a pipe";
    EXPECT_FALSE(pipe.Blocked());
}

TEST_F(DetailsFile, AnyBlockRoundTripsByteForByte)
{
    const QByteArray content = Pattern(kDetailsBlockBytes, 11);
    const std::string path = PathIn(VehicleFilesDir, QStringLiteral("any.VH1"));
    WriteBytes(path, content);

    CVehicle vehicle;
    ASSERT_TRUE(vehicle.Load(path));
    EXPECT_EQ(std::memcmp(vehicle.Data.get(), content.constData(), kDetailsBlockBytes), 0);
    const std::string again = PathIn(VehicleFilesDir, QStringLiteral("again.VH1"));
    // Saving under a second name means the comparison reads a file the save itself wrote, not the
    // one the test made.
    vehicle.SetFileName(again);
    ASSERT_TRUE(vehicle.Save());
    EXPECT_EQ(kvrtest::FileBytes(QString::fromStdString(again)), content);

    CEvent event;
    // The event takes the vehicle's file without complaint: neither the extension nor the content
    // decides whether a block loads, only its size does here.
    ASSERT_TRUE(event.Load(path));
    EXPECT_EQ(std::memcmp(event.Data.get(), content.constData(), kDetailsBlockBytes), 0);
}

TEST_F(DetailsFile, SavingWithoutAFileNameFails)
{
    CVenue venue;
    EXPECT_FALSE(venue.Save());
    CEvent event;
    EXPECT_FALSE(event.Save());
    EXPECT_FALSE(HasLastEventChange()) << "a failed event save stamps nothing";
    EXPECT_FALSE(venue.DeleteFile());
}

TEST_F(DetailsFile, AnEventSaveStampsTheDayOfTheChange)
{
    CEvent event;
    event.SetFileName(PathIn(EventFilesDir, QStringLiteral("Event.EV1")));
    // The day moves after the event was made, so the stamp must come from the time of saving. The
    // day of creation would give 46095.
    Pinned.Today = QDate(2026, 3, 15);
    ASSERT_TRUE(event.Save());
    // 15 March 2026 is day 46096 after 30 December 1899.
    EXPECT_EQ(LastEventChange(), 46096.0);

    CEvent lost;
    lost.SetFileName(PathIn(EventFilesDir, QStringLiteral("no such folder/Event.EV1")));
    // On this day a stamp would read 46101, so the unchanged 46096 proves that the failed save
    // wrote none.
    Pinned.Today = QDate(2026, 3, 20);
    EXPECT_FALSE(lost.Save());
    EXPECT_EQ(LastEventChange(), 46096.0);
}

TEST_F(DetailsFile, ASaveFailingAnywhereLeavesTheOldFileWhole)
{
    const std::string path = PathIn(VenueFilesDir, QStringLiteral("Kept.VN1"));
    const QByteArray old = Pattern(kDetailsBlockBytes, 3);
    WriteBytes(path, old);
    CVenue venue;
    ASSERT_TRUE(venue.Load(path));
    WriteDetailsText(venue.Data->VenueName, "Changed");

    int failures = 0;
    // The loop has no upper limit. It ends at the first save that finishes before reaching
    // operation failAt, when the layer reports that its fault was not triggered.
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        CFailingLayer layer(failAt);
        const bool saved = venue.SaveTo(layer);
        if (!layer.Triggered()) {
            EXPECT_TRUE(saved);
            break;
        }
        const QByteArray now = kvrtest::FileBytes(QString::fromStdString(path));
        if (saved) {
            // Syncing the folder after the rename is past the point of no return.
            EXPECT_EQ(now, QByteArray(reinterpret_cast<const char*>(venue.Data.get()), kDetailsBlockBytes));
        } else {
            ++failures;
            // The old content was written once, before the loop, so this also requires that no
            // save reports failure after an earlier one has already replaced the file.
            EXPECT_EQ(now, old);
        }
        EXPECT_EQ(QDir(QString::fromStdString(Folder(VenueFilesDir))).entryList(QDir::Files).size(), 1)
            << "no temporary file is left";
    }
    EXPECT_GE(failures, 3) << "create, write and rename can each fail";
    CVenue reread;
    ASSERT_TRUE(reread.Load(path));
    EXPECT_TRUE(reread.IsSameData(*venue.Data));
}

// The process dies at each operation of a save in turn: the name holds the
// old file or the new one, whole, and what the dead save left is of a
// temporary name only, which the next run's save removes.
TEST_F(DetailsFile, DyingAnywhereInASaveLeavesTheOldOrTheNewFileWhole)
{
    const std::string path = PathIn(VenueFilesDir, QStringLiteral("Kept.VN1"));
    const QString folder = QString::fromStdString(Folder(VenueFilesDir));
    const QByteArray old = Pattern(kDetailsBlockBytes, 3);
    bool finished = false;
    bool sawLeftover = false;
    // The limit of 50 keeps the loop from running on if no save ever completes; finished is
    // checked afterwards to tell the two endings apart.
    for (int dieAt = 1; dieAt < 50 && !finished; ++dieAt) {
        SCOPED_TRACE(dieAt);
        // Needed in each round, because the plain save at the end of the previous one left the
        // changed content under this name.
        WriteBytes(path, old);
        CVenue venue;
        ASSERT_TRUE(venue.Load(path));
        WriteDetailsText(venue.Data->VenueName, "Changed");
        const QByteArray changed(reinterpret_cast<const char*>(venue.Data.get()), kDetailsBlockBytes);
        // The save runs in a child process, so its death leaves the test running and the parent
        // sees just what reached the disk.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CFailingLayer layer(dieAt, CFailingLayer::Fault::Die);
            // _exit skips destructors and exit handlers, so the child cannot remove the temporary
            // folder that the parent still uses. Code 0 means a completed save, and another code
            // keeps the loop going.
            _exit(venue.SaveTo(layer) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        finished = WEXITSTATUS(status) == 0;
        const QByteArray now = kvrtest::FileBytes(QString::fromStdString(path));
        EXPECT_TRUE(now == old || now == changed) << now.size() << " bytes of neither";

        // An earlier run's leftovers go with the next save.
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            if (name == QStringLiteral("Kept.VN1"))
                continue;
            EXPECT_TRUE(name.startsWith(QStringLiteral("Kept.VN1.~saving-"))) << name.toStdString();
            sawLeftover = true;
            QFile leftover(folder + QLatin1Char('/') + name);
            ASSERT_TRUE(leftover.open(QIODevice::ReadWrite));
            // Moves the file's time back an hour, so that it looks left by an earlier run rather
            // than by a save still under way.
            ASSERT_TRUE(leftover.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                             QFileDevice::FileModificationTime));
        }
        ASSERT_TRUE(venue.Save());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Kept.VN1")});
    }
    EXPECT_TRUE(finished);
    // Without a leftover in at least one round, the clean-up above would have had nothing to
    // remove and would prove nothing.
    EXPECT_TRUE(sawLeftover);
}

TEST_F(DetailsFile, CopiesLinkBothRecordsAndShareTheirData)
{
    CVenue source;
    source.SetFileName(PathIn(VenueFilesDir, QStringLiteral("Source.VN1")));
    WriteDetailsText(source.Data->VenueName, "Source");
    // Copying also changes the source: it gets a pointer to its working copy, while the copy
    // points back at the source.
    CVenue copy(source);
    EXPECT_EQ(copy.CopySource, &source);
    EXPECT_EQ(copy.WorkingCopy, nullptr);
    EXPECT_EQ(source.WorkingCopy, &copy);
    EXPECT_EQ(source.CopySource, nullptr);
    EXPECT_EQ(copy.GetFileName(), source.GetFileName());
    EXPECT_TRUE(copy.IsSameData(*source.Data));
    EXPECT_TRUE(source.IsSameData(*copy.Data));
    // The two blocks have equal content but separate memory, so an edit to the copy stays there
    // until SetData carries it back.
    EXPECT_NE(copy.Data.get(), source.Data.get());

    copy.Data->BestLapSeconds = 61;
    EXPECT_FALSE(source.IsSameData(*copy.Data));
    source.SetData(*copy.Data);
    EXPECT_EQ(source.Data->BestLapSeconds, 61);

    CVehicle vehicle;
    CVehicle vehicleCopy(vehicle);
    EXPECT_EQ(vehicle.WorkingCopy, &vehicleCopy);
    EXPECT_TRUE(vehicleCopy.IsSameData(*vehicle.Data));
}

TEST_F(DetailsFile, DeletingMovesTheFileAwayAndKeepsTheRecord)
{
    CVehicle vehicle;
    vehicle.SetFileName(PathIn(VehicleFilesDir, QStringLiteral("Gone.VH1")));
    ASSERT_TRUE(vehicle.Save());
    ASSERT_TRUE(vehicle.DeleteFile());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(vehicle.GetFileName())));
    // The record keeps its file name after the delete, so the second attempt fails because the
    // file is gone and not for want of a name.
    EXPECT_FALSE(vehicle.HasNoFileName());
    EXPECT_FALSE(vehicle.DeleteFile()) << "nothing left to delete";
}
