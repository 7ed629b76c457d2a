#include "conversion/config_upgrade.h"

#include "comms/comms_messages.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "conversion/converter_chains.h"
#include "conversion/form_upgrade_status.h"
#include "device/kvr/dev_wft.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/registry_keys.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "platform/paths.h"
#include "platform/registry.h"

#include <QApplication>
#include <QCollator>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

const QString kDirectoriesKey = QStringLiteral("Directories");
const QString kConfigFolderValue = QStringLiteral("KVR Config Files");

std::string ExtensionOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string BaseNameOf(const std::string& name)
{
    return name.substr(0, name.rfind('.'));
}

bool SameText(const std::string& a, const std::string& b)
{
    return AnsiToUnicode(a).compare(AnsiToUnicode(b), Qt::CaseInsensitive) == 0;
}

// The folder value under the program's key of the settings version, user
// then machine; "" when neither gives one. Registry errors try the next.
std::string ReadConfigFolder(const QString& version)
{
    for (const bool user : {true, false}) {
        try {
            TRegistry reg;
            if (user)
                OpenAppUserSubKey(reg, version);
            else
                OpenAppMachineSubKey(reg, version);
            if (reg.OpenKeyReadOnly(kDirectoriesKey) && reg.ValueExists(kConfigFolderValue)) {
                const std::string folder = UnicodeToAnsi(reg.ReadString(kConfigFolderValue));
                if (!folder.empty())
                    return folder;
            }
        } catch (const std::exception&) {
        }
    }
    return {};
}

} // namespace

CUpgradeRoutine::CUpgradeRoutine(std::string flagName, std::string folder)
    : m_document(std::make_unique<CDeviceConfigT<Dev_WFT>>()),
      m_flagName(std::move(flagName)),
      m_folder(std::move(folder))
{
    AddRQVConverters(m_commsSetupRunner);
}

CUpgradeRoutine::~CUpgradeRoutine() = default;

CConfigUpgradeRoutine::CConfigUpgradeRoutine(std::string flagName, std::string folder)
    : CUpgradeRoutine(std::move(flagName), std::move(folder))
{
}

void CConfigUpgradeRoutine::Run()
{
    ResolveFolder();
    if (!m_flagName.empty() && HasRun(m_flagName))
        return;
    if (!CollectFiles())
        return;
    TFormUpgradeStatus window(QApplication::activeWindow());
    window.ProgressBar1->setMaximum(static_cast<int>(m_files.size()));
    window.StartHandler = [this](TFormUpgradeStatus& form) { UpgradeAll(form); };
    window.exec();
}

void CConfigUpgradeRoutine::ResolveFolder()
{
    if (!m_folder.empty())
        return;
    m_folder = ReadConfigFolder(GetSettingsVersion());
    if (m_folder.empty()) {
        const QString installed = FindInstalledVersionKey();
        if (!installed.isEmpty())
            m_folder = ReadConfigFolder(installed);
    }
    if (m_folder.empty())
        m_folder = GetDefaultDirectory(KvrConfigFilesDir);
    try {
        RelocateConfigDirectory(m_folder);
    } catch (const std::exception&) {
    }
}

bool CConfigUpgradeRoutine::HasRun(const std::string& flagName)
{
    const QString name = AnsiToUnicode(flagName);
    TRegistry reg;
    try {
        OpenAppMachineKey(reg);
        if (reg.ValueExists(name))
            return true;
    } catch (const std::exception&) {
    }
    reg.CloseKey();
    OpenAppUserKey(reg);
    if (reg.ValueExists(name))
        return true;
    reg.WriteInteger(name, 1);
    return false;
}

bool CConfigUpgradeRoutine::CollectFiles()
{
    m_files.clear();
    const DeviceFamilyInfo* family = m_document->GetFamilyInfo();
    CDeviceConfigFiler* filer = m_document->GetFiler();
    if (!family || !filer || m_folder.empty())
        return false;

    // "*.K??" whatever the case of the letters, as names are compared.
    const std::string prefix = "." + filer->GetExtensionLetter();
    std::vector<QString> names;
    for (const FileSearchRecord& entry : FindFiles(AppendPathName(m_folder, "*"), PlainFilesMask)) {
        const std::string extension = ExtensionOf(UnicodeToAnsi(entry.Name));
        if (extension.size() == prefix.size() + 2 && SameText(extension.substr(0, prefix.size()), prefix))
            names.push_back(entry.Name);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });

    const std::int32_t current = family->ConfigVersion * 10;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string name = UnicodeToAnsi(names[i]);
        std::int32_t version = 0;
        if (!filer->ParseVersionFromExtension(ExtensionOf(name), &version) || version < 0 || version >= current)
            continue;
        if (i + 1 < names.size() && SameText(BaseNameOf(name), BaseNameOf(UnicodeToAnsi(names[i + 1]))))
            continue;
        m_files.push_back(name);
    }
    return !m_files.empty();
}

void CConfigUpgradeRoutine::UpgradeAll(TFormUpgradeStatus& window)
{
    int errors = 0;
    for (const std::string& name : m_files) {
        const QString operation = QStringLiteral("Upgrading file ") + AnsiToUnicode(name);
        window.Memo1->appendPlainText(operation);
        window.LabelOperation->setText(operation);
        QApplication::processEvents();
        QString failure;
        try {
            UpgradeFile(name);
            window.Memo1->appendPlainText(QStringLiteral("File upgraded ok."));
        } catch (const Exception& error) {
            failure = QStringLiteral("** Error ** :") + error.Message();
        } catch (const std::exception& error) {
            failure = QStringLiteral("** Error ** :") + QString::fromUtf8(error.what());
        }
        if (!failure.isEmpty()) {
            window.Memo1->appendPlainText(failure);
            if (IsCommsQuiet())
                AddCommsQuietMessage(operation + QLatin1Char(' ') + failure);
            ++errors;
        }
        window.ProgressBar1->setValue(window.ProgressBar1->value() + 1);
        QApplication::processEvents();
    }
    window.LabelProgress->setText(QStringLiteral("Done."));
    if (errors == 0) {
        window.accept();
        return;
    }
    window.LabelProgress->setText(QStringLiteral("%1 error%2 occurred during upgrade.")
                                      .arg(errors)
                                      .arg(errors == 1 ? QString() : QStringLiteral("s")));
    // Nobody to read the window and close it: the reasons are collected.
    if (IsCommsQuiet()) {
        AddCommsQuietMessage(window.LabelProgress->text());
        window.accept();
        return;
    }
    window.ProgressBar1->hide();
    window.LabelOperation->hide();
    window.LabelOperationTitle->hide();
    window.ButtonClose->show();
    window.ButtonDetails->show();
}

void CConfigUpgradeRoutine::UpgradeFile(const std::string& name)
{
    const std::unique_ptr<CDeviceConfig> document = m_document->CreateNew();
    CDeviceConfigFiler* filer = document ? document->GetFiler() : nullptr;
    const std::string path = AppendPathName(m_folder, name);
    if (!filer)
        throw Exception("The file " + path + " was not converted ?");
    bool converted = false;
    std::string upgradedName;
    filer->Load(path, &converted, &upgradedName);
    if (!converted)
        throw Exception("The file " + path + " was not converted ?");
    if (upgradedName.empty())
        throw Exception("Can't create upgraded file when upgrading " + path + " - upgraded file already exists.");
    filer->Save(upgradedName);
}
