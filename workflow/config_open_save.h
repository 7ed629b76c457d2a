#pragma once

#include <QString>

#include <memory>
#include <string>

class CCurrentConfiguration;
class CDeviceConfig;

// New (blank or from a template), Open and the recent files, Save and Save
// As, and the save-or-discard prompts the other operations ask first.
class CConfigOpenSave {
public:
    explicit CConfigOpenSave(CCurrentConfiguration& current) : m_current(current) {}

    void NewConfiguration();
    // Replaces the document by an empty one, unnamed and not modified.
    void NewBlankConfiguration();
    void OpenConfigurationDialog();
    // converted tells whether the file was upgraded from an older version and
    // newFileName then gives the name in the current version.
    bool OpenConfigFile(const std::string& fileName, bool* converted, std::string* newFileName);
    void OpenHistoryItem(int index);
    // Reads the file into the new document through its filer; only a file
    // read whole replaces the current document, else the filer's exception
    // leaves everything as it was.
    void LoadConfiguration(std::unique_ptr<CDeviceConfig> document, const std::string& fileName,
                           bool* converted = nullptr, std::string* newFileName = nullptr);

    bool Save();
    bool SaveAs();
    bool SaveToFile(const std::string& fileName);

    // The save-or-discard prompts; false cancels the operation.
    bool QueryNewConfiguration();
    bool QueryOpenConfiguration();
    bool QueryCloseConfiguration();
    // Before a file handed over by a second copy is opened: File › Open's
    // questions, but changes to a named file are saved to that file, as on
    // exit.
    bool QueryOpenHandedOverFile();
    // The Save/Discard/Cancel box; IDYES for Save, IDNO for Discard.
    int AskSaveOrDiscard(const QString& text);
    // A file the user has no write permission bit for, which the program
    // treats as read-only even where the system would let it write.
    static bool IsProtectedFile(const std::string& fileName);
    // Whether the document holds no more than File › New's blank one.
    static bool IsBlankConfiguration(const CDeviceConfig& document);

private:
    enum class QueryKind { New, Open, Close, HandedOverOpen };
    bool QuerySaveConfiguration(QueryKind kind);
    // LoadConfiguration with its failure shown as "Error Opening File"; false then.
    bool LoadReportingErrors(std::unique_ptr<CDeviceConfig> document, const std::string& fileName, bool* converted,
                             std::string* newFileName);
    void KeepSaveBackup(const std::string& fileName);
    void MergeUserChannels();

    CCurrentConfiguration& m_current;
};
