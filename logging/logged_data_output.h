#pragma once

#include "platform/file_claims.h"

#include <string>

// A logged-data file while it is written. It is written under a hidden name
// of its own beside the name it is to take, and takes that name only once it
// is whole: no file is ever replaced (a name another copy took meanwhile
// gives the next free number), and a file cut short is kept under a name
// that says so. A file neither named nor kept is deleted. A name is taken
// only once the file is on the disk, and the folder's entry is put there
// too. The work file is held while it lives: one left by a program that was
// killed is removed by the next output into its folder.
class CLoggedDataOutput {
public:
    explicit CLoggedDataOutput(std::string wantedPath);
    ~CLoggedDataOutput();
    CLoggedDataOutput(const CLoggedDataOutput&) = delete;
    CLoggedDataOutput& operator=(const CLoggedDataOutput&) = delete;

    // Makes the empty work file, removing the work files no copy holds;
    // false, with errno set, when it cannot be.
    bool Create();
    const std::string& WorkPath() const { return m_work; }
    // Takes the work file of another output over as its own, under a work
    // name beside this one's; false (errno set, both as they were) when it
    // cannot move there, as onto another file system.
    bool Adopt(CLoggedDataOutput& other);

    // Gives the whole file its name: the wanted one, else the next free
    // number after it. The name taken, or "" (errno set) when none could be.
    std::string Commit();
    // Keeps a file cut short as "<name>-partial.ld" (numbered when taken).
    std::string KeepPartial();
    // The system's error code when the file, or the name it took, could not
    // be put on the disk (the name may then be taken all the same); 0: none.
    int SyncError() const { return m_syncError; }
    const std::string& WantedPath() const { return m_wanted; }

    // The names tried for a wanted name: the name itself, then the next
    // numbers of its trailing two digits ("-01" and on when it has none).
    static std::string Candidate(const std::string& wantedPath, int attempt);

private:
    std::string TakeName(const std::string& wanted);
    void Discard();

    std::string m_wanted;
    std::string m_work;
    FileHold m_hold;
    int m_syncError = 0;
};
