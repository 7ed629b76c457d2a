#pragma once

#include <string>

// Files that several copies of the program reach in one folder at once (log
// images, logged-data files): each is made new, never over an existing name
// or through a link, and a copy that works on one holds it so that no other
// copy deletes it meanwhile. Names are 8-bit path texts (platform/paths.h).

// One file this process holds. While held, DeleteUnlessHeld of any copy
// leaves it alone; holders do not exclude each other.
class FileHold {
public:
    FileHold() = default;
    ~FileHold();
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;

    // Makes the file and holds it: a new name only (EEXIST when it is taken,
    // also by a link), readable and writable by the owner alone. False with
    // the system's error code.
    bool Create(const std::string& path);
    // Holds a file that is there (links are not followed).
    bool Hold(const std::string& path);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }
    int LastError() const { return m_error; }

private:
    bool Lock();

    int m_fd = -1;
    int m_error = 0;
    std::string m_path;
};

// Deletes the plain file unless some copy holds it; false when it is held,
// is not a plain file, or cannot be deleted.
bool DeleteUnlessHeld(const std::string& path);

// Gives the file a second name, never replacing what is there; false with
// the system's error code (EEXIST when the name is taken).
bool LinkWithoutReplacing(const std::string& from, const std::string& to, int& error);

// Gives the file another name in its place, never replacing what is there;
// false with the system's error code (EEXIST when the name is taken).
bool RenameWithoutReplacing(const std::string& from, const std::string& to, int& error);

// Makes the folder, with its missing parents, and leaves it to its owner
// alone (mode 0700); false when it cannot be made or is not the user's.
bool MakePrivateFolder(const std::string& path);
