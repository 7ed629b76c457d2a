/*
 * Builds a one-field form for a group's name and checks the text before the form may close with
 * IDOK. The constructor fills the field from the group; the OK handler tests for a blank text,
 * then for a clash through the manager, and writes to the group only after both tests pass. Cancel
 * closes with IDCANCEL and stores nothing. Group and manager are plain pointers that may be null,
 * and the form frees neither.
 */
#include "online/windows/frm_custom_filter_group.h"

#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/string_utils.h"
#include "online/zero_sensor_mgr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmCustomFilterGroup::TFrmCustomFilterGroup(CZeroSensorGroup* group, CZeroSensorMgr* manager, QWidget* owner)
    : QDialog(owner), m_group(group), m_manager(manager)
{
    setWindowTitle(QStringLiteral("Custom Filter Group :"));
    auto* label = new QLabel(QStringLiteral("Custom Group Name:"), this);
    EditGroupName = new QLineEdit(this);
    EditGroupName->setObjectName("EditGroupName");
    EditGroupName->setMaxLength(kMaxNameLength);
    label->setBuddy(EditGroupName);
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName("ButtonCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(EditGroupName);
    layout->addLayout(buttons);
    resize(300, sizeHint().height());
    connect(ButtonOk, &QPushButton::clicked, this, &TFrmCustomFilterGroup::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    if (m_group)
        EditGroupName->setText(QString::fromStdString(m_group->GetInfoGroup().GetName()));
}

void TFrmCustomFilterGroup::ButtonOkClick()
{
    const QString caption = QStringLiteral("Unique Group Name required");
    const std::string typed = EditGroupName->text().toStdString();
    // The trimmed text serves this test only; the name is looked up and stored as typed.
    if (TrimString(typed).empty()) {
        ShowMessageBox(QStringLiteral("Group Name must not be blank. Please supply a valid unique group name."),
                       caption, MB_OK);
        return;
    }
    const CZeroSensorGroup* found = m_manager ? m_manager->FindGroupByName(typed) : nullptr;
    // Finding the group being edited is no clash, so OK is accepted with the name unchanged or
    // with only its letter case changed. With a null group, every match is refused.
    if (found && found != m_group) {
        ShowMessageBox(QStringLiteral("Group Name must be unique. Another group with name %1 allready exists.\n"
                                      "Please supply a unique group name.")
                           .arg(EditGroupName->text()),
                       caption, MB_OK);
        return;
    }
    // Without a group the form only checks the name, which the caller can then read from
    // EditGroupName.
    if (m_group)
        m_group->GetInfoGroup().SetName(typed);
    done(IDOK);
}

void TFrmCustomFilterGroup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The flag keeps the result of the centring: a failed attempt is repeated at the next show,
    // and after a success later shows leave the window's position alone.
    if (!m_centred)
        m_centred = CenterFormOnOwner(this);
}
