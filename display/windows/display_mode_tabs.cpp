#include "display/windows/display_mode_tabs.h"

#include "app/channels/dialog_buttons.h"
#include "app/help/html_help.h"
#include "config/document/device_config_t.h"
#include "foundation/form_placement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cstring>

TFormDisplayModeTabs::TFormDisplayModeTabs(CDeviceConfig* config, QWidget* owner, int mode)
    : QDialog(owner), m_config(config), m_document(dynamic_cast<CDeviceConfigT<Dev_WFT>*>(config)), m_mode(mode)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Image = new QLabel(Panel1);
    Image->setObjectName(QStringLiteral("Image"));
    auto* picture = new QVBoxLayout(Panel1);
    picture->setContentsMargins(0, 0, 0, 0);
    picture->addWidget(Image);
    picture->addStretch();

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);

    m_itemLayout = new QVBoxLayout;
    auto* body = new QHBoxLayout;
    body->addWidget(Panel1, 0, Qt::AlignTop);
    body->addLayout(m_itemLayout, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
}

TFormDisplayModeTabs::~TFormDisplayModeTabs() = default;

CDisplayBytes TFormDisplayModeTabs::ModeRecord(std::span<std::uint8_t> image) const
{
    std::uint8_t* section = nullptr;
    if (m_mode < 0 || m_mode >= display_records::kModeCount
        || !CDeviceConfigT<Dev_WFT>::GetDisplaySettings(image, section))
        return CDisplayBytes(nullptr, 0);
    return CDisplayBytes(section, display_records::kSetupSize)
        .Part(display_records::ModeOffset(m_mode), display_records::kModeSize);
}

void TFormDisplayModeTabs::LoadPart(std::size_t offset, std::uint8_t* buffer, std::size_t bytes) const
{
    std::memset(buffer, 0, bytes);
    const std::uint8_t* section = nullptr;
    if (m_config == nullptr || m_mode < 0 || m_mode >= display_records::kModeCount
        || !CDeviceConfigT<Dev_WFT>::GetDisplaySettings(m_config->GetConstImage(), section))
        return;
    if (offset <= display_records::kModeSize && bytes <= display_records::kModeSize - offset)
        std::memcpy(buffer, section + display_records::ModeOffset(m_mode) + offset, bytes);
}

void TFormDisplayModeTabs::StorePart(std::size_t offset, const std::uint8_t* buffer, std::size_t bytes) const
{
    CImageWriteHandle written = m_config != nullptr ? m_config->WriteImage() : CImageWriteHandle();
    written.Edit([&](std::span<std::uint8_t> image) { ModeRecord(image).CopyIn(offset, buffer, bytes); });
}

void TFormDisplayModeTabs::FormShow()
{
    LoadItem();
    ShowItem();
    CenterFormOnOwner(this);
}

void TFormDisplayModeTabs::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormDisplayModeTabs::ButtonOkClick()
{
    if (!ValidateItem())
        return;
    StoreItem();
    accept();
}

void TFormDisplayModeTabs::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}
