/*
 * Lists the warnings of a monitoring window with a coloured state mark and lets the user add,
 * change and remove them in a working copy. Each item stores the index of its warning in that
 * copy, so the items are rebuilt when a removal shifts the indexes. A one-second timer recomputes
 * the states from the live slots and the value store, as channels can come and go while the dialog
 * is open. The caller's list changes only on OK, which asks first if that list is marked as
 * upgraded.
 */
#include "telemetry/warnings/form_warning_setup.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "online/live_values.h"
#include "telemetry/warnings/form_condition_setup_detail.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Item data in the first column: the warning's index in the working list and the state last drawn.
// kNoState lies outside the states 0 to 2, so it differs from each of them.
constexpr int kIndexRole = Qt::UserRole;
constexpr int kStateRole = Qt::UserRole + 1;
constexpr int kNoState = -1;

// Three plain 16 by 16 marks: green, amber and grey.
QIcon StateImage(const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(colour);
    painter.drawEllipse(2, 2, 12, 12);
    return QIcon(pixmap);
}

QLabel* LegendImage(const QIcon& icon, QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(icon.pixmap(16, 16));
    return label;
}

} // namespace

TFormWarningSetup::TFormWarningSetup(CTelemetryWarningList* list, const TelemetryValueStore* store,
                                     std::shared_ptr<const TelemetrySlotIds> slotIds, QWidget* owner)
    : TSetupDialog(owner), m_list(list), m_store(store), m_slotIds(slotIds)
{
    // With a null list the dialog starts empty, and OK closes it without storing anything.
    if (m_list != nullptr)
        m_working.Assign(*m_list);
    // StateOf returns the position of an image in this list, so the order must stay. The images
    // must exist before BuildControls, which draws the legend from them.
    ImageList1 = {StateImage(QColor(0, 160, 0)), StateImage(QColor(240, 170, 0)), StateImage(Qt::gray)};
    BuildControls();
    FillList();
    UpdateButtons();
    Timer1->start();
}

void TFormWarningSetup::BuildControls()
{
    setWindowTitle(QStringLiteral("Warnings Setup"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("Warnings"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* group = new QVBoxLayout(GroupBox1);
    ListViewWarnings = new QTreeWidget(GroupBox1);
    ListViewWarnings->setObjectName(QStringLiteral("ListViewWarnings"));
    ListViewWarnings->setColumnCount(2);
    ListViewWarnings->setHeaderLabels({QStringLiteral("Message"), QStringLiteral("Condition")});
    ListViewWarnings->setColumnWidth(0, 230);
    ListViewWarnings->setColumnWidth(1, 231);
    ListViewWarnings->setRootIsDecorated(false);
    ListViewWarnings->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewWarnings->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewWarnings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewWarnings->setMinimumSize(470, 180);
    group->addWidget(ListViewWarnings);

    auto* buttons = new QHBoxLayout;
    ButtonAddWarning = new QPushButton(QStringLiteral("&Add..."), GroupBox1);
    ButtonAddWarning->setObjectName(QStringLiteral("ButtonAddWarning"));
    ButtonChangeWarning = new QPushButton(QStringLiteral("&Change..."), GroupBox1);
    ButtonChangeWarning->setObjectName(QStringLiteral("ButtonChangeWarning"));
    ButtonRemoveWarning = new QPushButton(QStringLiteral("&Remove"), GroupBox1);
    ButtonRemoveWarning->setObjectName(QStringLiteral("ButtonRemoveWarning"));
    ButtonRemoveAll = new TStdButton(QStringLiteral("R&emove All"), GroupBox1);
    ButtonRemoveAll->setObjectName(QStringLiteral("ButtonRemoveAll"));
    for (QPushButton* button : {ButtonAddWarning, ButtonChangeWarning, ButtonRemoveWarning,
                                static_cast<QPushButton*>(ButtonRemoveAll)})
        buttons->addWidget(button);
    buttons->addStretch();
    group->addLayout(buttons);

    // Image is a state and so an index into ImageList1. The object names have a numbering of their
    // own: state 1 is shown by Image3 and state 2 by Image2.
    const struct {
        int Image;
        const char* ImageName;
        const char* LabelName;
        const char* Text;
    } legend[] = {
        {0, "Image1", "Label1", "= All channels required for the warning are available."},
        {1, "Image3", "Label2",
         "= One or more of the channels required for the warning are not available, or no Conditions set."},
        {2, "Image2", "Label3", "= Warning is disabled"},
    };
    for (const auto& entry : legend) {
        auto* row = new QHBoxLayout;
        row->addWidget(LegendImage(ImageList1[entry.Image], GroupBox1, entry.ImageName));
        auto* label = new QLabel(QString::fromLatin1(entry.Text), GroupBox1);
        label->setObjectName(QString::fromLatin1(entry.LabelName));
        row->addWidget(label, 1);
        group->addLayout(row);
    }
    layout->addWidget(GroupBox1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonHelp = new TStdButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    ButtonHelp->hide();
    bottom->addWidget(ButtonOk);
    bottom->addWidget(ButtonCancel);
    bottom->addWidget(ButtonHelp);
    layout->addLayout(bottom);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    connect(Timer1, &QTimer::timeout, this, &TFormWarningSetup::UpdateAllStateIcons);
    connect(ListViewWarnings, &QTreeWidget::itemSelectionChanged, this, &TFormWarningSetup::UpdateButtons);
    // A double click does not depend on the Change button being enabled, so the handler checks the
    // selection itself.
    connect(ListViewWarnings, &QTreeWidget::itemDoubleClicked, this,
            [this] { ButtonChangeWarningClick(); });
    connect(ButtonAddWarning, &QPushButton::clicked, this, &TFormWarningSetup::ButtonAddWarningClick);
    connect(ButtonChangeWarning, &QPushButton::clicked, this, &TFormWarningSetup::ButtonChangeWarningClick);
    connect(ButtonRemoveWarning, &QPushButton::clicked, this, &TFormWarningSetup::ButtonRemoveWarningClick);
    connect(ButtonRemoveAll, &QPushButton::clicked, this, &TFormWarningSetup::ButtonRemoveAllClick);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormWarningSetup::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormWarningSetup::FormClose(bool)
{
    Timer1->stop();
}

int TFormWarningSetup::StateImageOf(const QTreeWidgetItem* item)
{
    // An unset role would convert to 0, the state of a usable warning, so its validity is tested
    // first.
    return item->data(0, kStateRole).isValid() ? item->data(0, kStateRole).toInt() : kNoState;
}

// Creates the items in list order, which gives each its current index. Clearing deletes the old
// items, so pointers to them are invalid afterwards and the selection is lost.
void TFormWarningSetup::FillList()
{
    ListViewWarnings->clear();
    for (int i = 0; i < m_working.GetCount(); ++i)
        AddListItem(i);
}

void TFormWarningSetup::AddListItem(int index)
{
    auto* item = new QTreeWidgetItem(ListViewWarnings);
    SetListItem(item, index);
}

void TFormWarningSetup::SetListItem(QTreeWidgetItem* item, int index)
{
    const CTelemetryWarning& warning = m_working.GetWarning(index);
    item->setText(0, AnsiToUnicode(warning.Message));
    item->setData(0, kIndexRole, index);
    item->setText(1, AnsiToUnicode(warning.GetConditionsText()));
    // The index must be stored before this call, which reads it back to find the warning.
    UpdateStateIcon(item, true);
}

// The first test that applies decides: a disabled warning is 2 even if its channels are missing.
// With two comparisons, one on channel 5 and one on channels 7 and 9, a failed lookup of 9 gives
// 1; if all three are found the result is 0.
int TFormWarningSetup::StateOf(const CTelemetryWarning& warning) const
{
    if (!warning.Enabled)
        return 2;
    const TelemetrySlotIds* ids = m_slotIds.get();
    if (warning.Count < 1 || ids == nullptr || m_store == nullptr)
        return 1;
    // The cap keeps an oversized Count from running the loop past the end of Conditions.
    const int count = std::min(warning.Count, CTelemetryWarning::kMaxConditions);
    for (int i = 0; i < count; ++i) {
        const COMPARISON& c = warning.Conditions[i];
        std::int32_t value = 0;
        // The value found is not used; what counts is whether the lookup succeeds. A first channel
        // of 0 or less is treated as missing.
        if (c.Channel <= 0 || !CTelemetryWarning::FindSlotValue(ids, m_store, c.Channel, value))
            return 1;
        // A second channel of 0 or less means that the comparison has none, so nothing is looked
        // up for it.
        if (c.Channel2 > 0 && !CTelemetryWarning::FindSlotValue(ids, m_store, c.Channel2, value))
            return 1;
    }
    return 0;
}

void TFormWarningSetup::UpdateStateIcon(QTreeWidgetItem* item, bool force)
{
    const int index = item->data(0, kIndexRole).toInt();
    if (index < 0 || index >= m_working.GetCount())
        return;
    const int state = StateOf(m_working.GetWarning(index));
    // The timer passes false, so a mark that has not changed isn't set again every second, which
    // spares the list needless repaints.
    if (force || state != StateImageOf(item)) {
        item->setData(0, kStateRole, state);
        item->setIcon(0, ImageList1[state]);
    }
}

void TFormWarningSetup::UpdateAllStateIcons()
{
    for (int i = 0; i < ListViewWarnings->topLevelItemCount(); ++i)
        UpdateStateIcon(ListViewWarnings->topLevelItem(i), false);
}

void TFormWarningSetup::UpdateButtons()
{
    // Qt can keep a current item that is not selected, so both are tested.
    const bool selected = ListViewWarnings->currentItem() != nullptr && ListViewWarnings->currentItem()->isSelected();
    ButtonChangeWarning->setEnabled(selected);
    ButtonRemoveWarning->setEnabled(selected);
    ButtonRemoveAll->setEnabled(ListViewWarnings->topLevelItemCount() > 0);
}

void TFormWarningSetup::ButtonAddWarningClick()
{
    // The editor fills this local warning, which joins the working list only on OK; after Cancel
    // it is simply dropped.
    CTelemetryWarning warning;
    TFormConditionSetupDetail editor(&warning, this, m_slotIds);
    if (ExecDialog(editor) == QDialog::Accepted)
        AddListItem(m_working.Add(warning));
    // A changed channel list can concern the other rows as well, so their texts are rebuilt, even
    // when the editor was cancelled.
    if (editor.RowsChanged())
        FillList();
    UpdateButtons();
}

void TFormWarningSetup::ButtonChangeWarningClick()
{
    QTreeWidgetItem* item = ListViewWarnings->currentItem();
    if (item == nullptr || !item->isSelected())
        return;
    const int index = item->data(0, kIndexRole).toInt();
    if (index < 0 || index >= m_working.GetCount())
        return;
    // The editor keeps a pointer into the working list's vector, so no warning may be added or
    // removed while it is open; a reallocation or shift would leave it pointing at freed memory or
    // another warning.
    TFormConditionSetupDetail editor(&m_working.GetWarning(index), this, m_slotIds);
    if (ExecDialog(editor) == QDialog::Accepted) {
        SetListItem(item, index);
        UpdateButtons();
    }
}

void TFormWarningSetup::ButtonRemoveWarningClick()
{
    QTreeWidgetItem* item = ListViewWarnings->currentItem();
    if (item == nullptr || !item->isSelected())
        return;
    if (ShowMessageBox(QStringLiteral("Are you sure you want to remove this warning ?"),
                       QStringLiteral("Remove Warning"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    m_working.RemoveAt(item->data(0, kIndexRole).toInt());
    // Removing index 1 of three moves the warning at 2 down to 1, while its item would still hold
    // 2, so the items are rebuilt.
    FillList();
    UpdateButtons();
}

void TFormWarningSetup::ButtonRemoveAllClick()
{
    if (ListViewWarnings->topLevelItemCount() == 0)
        return;
    if (ShowMessageBox(QStringLiteral("This will remove all warnings, Proceed ?"),
                       QStringLiteral("Remove all warnings"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // This empties the working copy; the caller's list keeps its warnings until OK.
    m_working.Clear();
    ListViewWarnings->clear();
    UpdateButtons();
}

// The question depends on the flag of the caller's list, not of the copy, and comes up on each OK
// while that flag is set. An answer other than Yes returns with the dialog open and the edits
// kept.
void TFormWarningSetup::ButtonOkClick()
{
    // Asked before the copy: a refused save followed by Cancel leaves the
    // caller's list as it was.
    if (m_list != nullptr && m_list->Upgraded &&
        ShowMessageBox(QStringLiteral("The warning file has been automatically upgraded.  This file will be\n"
                                      "saved in a new format. Older versions of this program will not be able\n"
                                      "to read the file.\n\nAre you sure you want to save the warning file ?"),
                       QStringLiteral("Save warnings file"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1) != IDYES)
        return;
    if (m_list != nullptr)
        m_list->Assign(m_working);
    accept();
}
