#include "app/channels/channel_summary_print_options.h"

#include "app/channels/channel_report.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "foundation/canvas_helpers.h"
#include "foundation/form_placement.h"

#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFormChannelSummaryPrintOptions::TFormChannelSummaryPrintOptions(QWidget* owner, QFont* font,
                                                                 std::array<bool, 6>& sections)
    : QDialog(owner)
    , m_sections(sections)
    , m_font(font)
    , m_workingFont(font != nullptr ? *font : QFont(QStringLiteral("Courier New"), 10))
{
    setObjectName(QStringLiteral("FormChannelSummaryPrintOptions"));
    setWindowTitle(QStringLiteral("Print Options"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);

    GroupBoxOptions = new QGroupBox(QStringLiteral("Include these sections in the printout"), this);
    GroupBoxOptions->setObjectName(QStringLiteral("GroupBoxOptions"));
    GroupBoxOptions->setFixedSize(260, 24 + 25 * 6);
    for (int i = 0; i < 6; ++i) {
        auto* box = new TStdCheckBox(GroupBoxOptions);
        box->setObjectName(QStringLiteral("CheckBoxOption%1").arg(i));
        box->move(8, 20 + 25 * i);
    }
    layout->addWidget(GroupBoxOptions);

    GroupBoxFont = new QGroupBox(QStringLiteral("Font"), this);
    GroupBoxFont->setObjectName(QStringLiteral("GroupBoxFont"));
    auto* fontRow = new QHBoxLayout(GroupBoxFont);
    EditFontName = new TStdEdit(GroupBoxFont);
    EditFontName->setObjectName(QStringLiteral("EditFontName"));
    EditFontName->setReadOnly(true);
    EditFontName->setFocusPolicy(Qt::NoFocus);
    QPalette palette = EditFontName->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    EditFontName->setPalette(palette);
    fontRow->addWidget(EditFontName);
    ButtonSelectFont = new TStdButton(QStringLiteral("&Select..."), GroupBoxFont);
    ButtonSelectFont->setObjectName(QStringLiteral("ButtonSelectFont"));
    fontRow->addWidget(ButtonSelectFont);
    layout->addWidget(GroupBoxFont);
    FontDialog1 = new QFontDialog(this);
    FontDialog1->setObjectName(QStringLiteral("FontDialog1"));

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    auto* buttons = new QHBoxLayout(ButtonPanel);
    buttons->addStretch();
    ButtonOK = new QPushButton(QStringLiteral("OK"), ButtonPanel);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), ButtonPanel);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addWidget(ButtonPanel);

    connect(ButtonOK, &QPushButton::clicked, this, [this] {
        ButtonOKClick();
        accept();
    });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonSelectFont, &QPushButton::clicked, this, [this] { ButtonSelectFontClick(); });
    FormCreate();
}

void TFormChannelSummaryPrintOptions::FormCreate()
{
    for (int i = 0; i < 6; ++i) {
        auto* box = GroupBoxOptions->findChild<TStdCheckBox*>(QStringLiteral("CheckBoxOption%1").arg(i));
        if (box == nullptr)
            continue;
        box->setText(QString::fromLatin1(CChannelReportPrintGenerator::SectionName(i)));
        box->setChecked(m_sections[static_cast<std::size_t>(i)]);
        box->setFixedWidth(GroupBoxOptions->width() - 16);
    }
    EditFontName->setText(QString::fromStdString(FontToText(m_workingFont)));
}

void TFormChannelSummaryPrintOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormChannelSummaryPrintOptions::FormShow()
{
    CenterFormOnOwner(this);
}

void TFormChannelSummaryPrintOptions::ButtonOKClick()
{
    for (int i = 0; i < 6; ++i) {
        if (auto* box = GroupBoxOptions->findChild<TStdCheckBox*>(QStringLiteral("CheckBoxOption%1").arg(i)))
            m_sections[static_cast<std::size_t>(i)] = box->isChecked();
    }
    if (m_font != nullptr)
        *m_font = m_workingFont;
}

void TFormChannelSummaryPrintOptions::ButtonSelectFontClick()
{
    FontDialog1->setCurrentFont(m_workingFont);
    if (ExecDialog(*FontDialog1) == QDialog::Accepted) {
        m_workingFont = FontDialog1->selectedFont();
        EditFontName->setText(QString::fromStdString(FontToText(m_workingFont)));
    }
}
