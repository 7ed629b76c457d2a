#include "app/dialogs/new_config.h"

#include "app/controls/std_controls.h"
#include "app/help/html_help.h"
#include "foundation/file_utils.h"
#include "foundation/form_placement.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"

#include <QLabel>
#include <QListWidget>

namespace {

// The entry's file name (without folder); absent for the blank configuration.
constexpr int kFileNameRole = Qt::UserRole;

} // namespace

TFormNewConfig::TFormNewConfig(QWidget* owner, const std::string& searchPattern)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint)
    , m_searchPattern(searchPattern)
{
    setObjectName(QStringLiteral("FormNewConfig"));
    setWindowTitle(QStringLiteral("New"));
    setFixedSize(360, 300);

    Label1 = new QLabel(QStringLiteral("Select a template to base the new configuration on :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 344, 16);
    ListBoxFiles = new QListWidget(this);
    ListBoxFiles->setObjectName(QStringLiteral("ListBoxFiles"));
    ListBoxFiles->setGeometry(8, 28, 344, 226);
    ButtonOk = new TStdButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setGeometry(111, 266, 75, 23);
    ButtonOk->setDefault(true);
    ButtonHelp = new TStdButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    ButtonHelp->setGeometry(277, 266, 75, 23);
    ButtonCancel = new TStdButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(194, 266, 75, 23);
    ButtonHelp->setAutoDefault(false);
    ButtonCancel->setAutoDefault(false);

    connect(ButtonOk, &QPushButton::clicked, this, &TFormNewConfig::ButtonOkClick);
    connect(ListBoxFiles, &QListWidget::itemDoubleClicked, this, &TFormNewConfig::ListBoxFilesDblClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, &TFormNewConfig::ButtonHelpClick);

    SortedFileMap files;
    FindFilesSorted(files, m_searchPattern, PlainFilesMask);
    for (const auto& [name, record] : files) {
        auto* item = new QListWidgetItem(AnsiToUnicode(ExtractFileTitle(name)), ListBoxFiles);
        item->setData(kFileNameRole, AnsiToUnicode(name));
    }
    if (files.empty())
        new QListWidgetItem(QStringLiteral("Blank Configuration"), ListBoxFiles);
    ListBoxFiles->setCurrentRow(0);
}

void TFormNewConfig::ButtonOkClick()
{
    QListWidgetItem* item = ListBoxFiles->currentItem();
    if (item == nullptr || !item->isSelected()) {
        ShowMessageBox(QStringLiteral("Please select a template to continue."), windowTitle(),
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    const QVariant fileName = item->data(kFileNameRole);
    m_templateFileName = fileName.isValid()
                             ? AppendPathName(GetNamedDirectory(ConfigurationTemplatesDir, true),
                                              UnicodeToAnsi(fileName.toString()))
                             : std::string();
    accept();
}

void TFormNewConfig::ListBoxFilesDblClick()
{
    ButtonOkClick();
}

void TFormNewConfig::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

void TFormNewConfig::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        CenterFormOnOwner(this);
}
