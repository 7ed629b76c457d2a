#include "app/dialogs/request_filename.h"

#include "app/dialogs/dialog_seam.h"
#include "foundation/form_placement.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

bool ContainsInvalidFileNameChar(const QString& name)
{
    static const QString invalid = QStringLiteral("\\/:*?\"<>|") + QChar(0);
    for (const QChar c : name) {
        if (invalid.contains(c))
            return true;
    }
    return false;
}

QString InvalidFileNameCharsWarning()
{
    return QStringLiteral("The following characters cannot be used: \\ / : * ? \" < > |");
}

TFormRequestFilename::TFormRequestFilename(QWidget* owner, const QString& caption, const QString& prompt,
                                           const QString& text)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormRequestFilename"));
    LabelPrompt = new QLabel(QStringLiteral("Enter a name for the new template :"), this);
    LabelPrompt->setObjectName(QStringLiteral("LabelPrompt"));
    EditFilename = new QLineEdit(this);
    EditFilename->setObjectName(QStringLiteral("EditFilename"));
    ImageWarning = new QLabel(this);
    ImageWarning->setObjectName(QStringLiteral("ImageWarning"));
    ImageWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    ImageWarning->setFixedSize(16, 16);
    ImageWarning->hide();
    LabelWarning = new QLabel(this);
    LabelWarning->setObjectName(QStringLiteral("LabelWarning"));
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonHelp = new QPushButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));

    auto* warning = new QHBoxLayout;
    warning->addWidget(ImageWarning);
    warning->addWidget(LabelWarning, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelPrompt);
    layout->addWidget(EditFilename);
    layout->addLayout(warning);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(420, 150);

    connect(EditFilename, &QLineEdit::textChanged, this, &TFormRequestFilename::EditFilenameChange);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormRequestFilename::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    setWindowTitle(caption);
    LabelPrompt->setText(prompt);
    EditFilename->setText(text);
    EditFilenameChange();
}

bool TFormRequestFilename::IsNameValid(const QString& name)
{
    return !ContainsInvalidFileNameChar(name);
}

void TFormRequestFilename::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormRequestFilename::FormShow()
{
    CenterFormOnOwner(this);
}

void TFormRequestFilename::EditFilenameChange()
{
    const QString name = EditFilename->text().trimmed();
    if (IsNameValid(name)) {
        ImageWarning->hide();
        LabelWarning->clear();
        ButtonOk->setEnabled(!name.isEmpty());
    } else {
        ImageWarning->show();
        LabelWarning->setText(InvalidFileNameCharsWarning());
        ButtonOk->setEnabled(false);
    }
}

void TFormRequestFilename::ButtonOkClick()
{
    m_name = EditFilename->text().trimmed();
    accept();
}

QString CRequestFilename::NameWithoutCopyNumber(const QString& name)
{
    if (!name.endsWith(QLatin1Char(')')))
        return name;
    const qsizetype close = name.size() - 1;
    const qsizetype open = name.lastIndexOf(QStringLiteral(" ("), close - 1);
    if (open < 0)
        return name;
    // The number is read from its leading digits, as a C library would.
    const QString inside = name.mid(open + 2, close - open - 2);
    qsizetype end = 0;
    while (end < inside.size() && inside.at(end).isSpace())
        ++end;
    if (end < inside.size() && (inside.at(end) == QLatin1Char('+') || inside.at(end) == QLatin1Char('-')))
        ++end;
    while (end < inside.size() && inside.at(end) >= QLatin1Char('0') && inside.at(end) <= QLatin1Char('9'))
        ++end;
    bool ok = false;
    const qlonglong number = inside.left(end).trimmed().toLongLong(&ok);
    if (!ok || number <= 0)
        return name;
    return name.left(open);
}

bool CRequestFilename::RequestNewName(const QString& typeName)
{
    return Request(QStringLiteral("New ") + typeName,
                   QStringLiteral("Enter a name for the new ") + typeName.toLower() + QStringLiteral(" :"), QString());
}

bool CRequestFilename::RequestRename(const QString& typeName, const QString& currentName)
{
    return Request(QStringLiteral("Rename ") + typeName,
                   QStringLiteral("Enter the new name for the ") + typeName.toLower() + QStringLiteral(" :"),
                   currentName);
}

bool CRequestFilename::RequestDuplicateName(const QString& typeName, const QString& currentName)
{
    return Request(QStringLiteral("Duplicate ") + typeName,
                   QStringLiteral("Enter a name for the new ") + typeName.toLower() + QStringLiteral(" :"),
                   NameWithoutCopyNumber(currentName));
}

bool CRequestFilename::Request(const QString& caption, const QString& prompt, const QString& firstText)
{
    TFormRequestFilename form(m_owner, caption, prompt, firstText);
    if (ExecDialog(form) != QDialog::Accepted)
        return false;
    m_name = form.GetName();
    return true;
}
