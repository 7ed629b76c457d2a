#pragma once

#include <QDateTime>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace configtest {

// A fresh folder for one test, with helpers to lay out files in it.
class CTestFolder {
public:
    CTestFolder();

    std::string Path() const;
    std::string File(const std::string& name) const;
    // Writes the bytes; the time stamp is set when one is given.
    void Put(const std::string& name, const std::string& bytes, const QDateTime& stamp = QDateTime()) const;
    // Moves the file's time stamp that many seconds into the past, as a file
    // an earlier run of the program left.
    void Backdate(const std::string& name, int seconds) const;
    void SetReadOnly(const std::string& name, bool readOnly) const;
    bool IsReadOnly(const std::string& name) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
    // Names of the files and folders in it, in byte order.
    std::vector<std::string> Names() const;

private:
    QTemporaryDir m_dir;
};

} // namespace configtest
