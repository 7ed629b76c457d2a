/*
 * Edits groups of zero sensors and shows each sensor's live reading. LoadFromConfig fills a
 * CZeroSensorMgr from the configuration's stored groups, the buttons change the groups in that
 * manager and count each change in m_edits, and SaveToConfig writes them back. The group list and
 * the sensor list hold plain pointers to objects the manager's groups own, so whenever an object
 * is replaced or removed its line must be rebuilt or pointed at the new object before it is used
 * again. UpdateButtons derives what is enabled from the loaded configuration and the two
 * selections, and has to run after either changes.
 */
#include "online/windows/frame_kvr_zero_sensors_custom_tab.h"

#include "config/document/device_config_t.h"
#include "app/dialogs/dialog_seam.h"
#include "foundation/prompt.h"
#include "online/live_value_table.h"
#include "online/windows/form_kvr_zero_custom_sensor_select.h"
#include "online/windows/frm_custom_filter_group.h"
#include "online/zero_sensor_mgr.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The order must match the header labels set in the constructor. ChannelColumn also carries the
// row's sensor pointer as user data, which SensorOf reads.
enum Column { ChannelColumn, MethodColumn, SettingColumn, ValueColumn };

// Buttons start disabled; UpdateButtons, called at the end of the constructor and after later
// changes, decides which become usable.
QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setEnabled(false);
    return button;
}

// Null for a null configuration or one that is not the Dev_WFT kind, because dynamic_cast yields
// null in both cases. Loading then leaves the new manager without stored groups, and SaveToConfig
// returns false.
CZeroSensorPersistenceMgr* StoredGroups(CDeviceConfig* config)
{
    auto* logger = dynamic_cast<CDeviceConfigT<Dev_WFT>*>(config);
    return logger ? logger->GetZeroSensors() : nullptr;
}

} // namespace

TFrameKVRZeroSensorsCustomTab::TFrameKVRZeroSensorsCustomTab(QWidget* owner)
    : QWidget(owner), m_owner(owner)
{
    setObjectName("FrameKVRZeroSensorsCustomTab");
    auto* groupLabel = new QLabel(QStringLiteral("&Group :"), this);
    groupLabel->setObjectName("Label2");
    ListBxFilterGroup = new QListWidget(this);
    ListBxFilterGroup->setObjectName("ListBxFilterGroup");
    groupLabel->setBuddy(ListBxFilterGroup);
    BttnAddGroup = Button(this, "BttnAddGroup", QStringLiteral("&Add..."));
    BttnChangeGroup = Button(this, "BttnChangeGroup", QStringLiteral("&Change..."));
    BttnDeleteGroup = Button(this, "BttnDeleteGroup", QStringLiteral("&Remove"));

    auto* sensorLabel = new QLabel(QStringLiteral("Analog and Temperature &Inputs :"), this);
    sensorLabel->setObjectName("Label1");
    ListView = new QTreeWidget(this);
    ListView->setObjectName("ListView");
    ListView->setRootIsDecorated(false);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setHeaderLabels({QStringLiteral("Channel"), QStringLiteral("Method"), QStringLiteral("Setting"),
                               QStringLiteral("Current Value")});
    ListView->setColumnWidth(ChannelColumn, 130);
    ListView->setColumnWidth(MethodColumn, 62);
    ListView->setColumnWidth(SettingColumn, 80);
    ListView->header()->setStretchLastSection(true);
    sensorLabel->setBuddy(ListView);
    ButtonAdd = Button(this, "ButtonAdd", QStringLiteral("&Add..."));
    ButtonChange = Button(this, "ButtonChange", QStringLiteral("&Change..."));
    ButtonRemove = Button(this, "ButtonRemove", QStringLiteral("&Remove"));
    ButtonZero = Button(this, "ButtonZero", QStringLiteral("&Zero"));
    ButtonZeroAll = Button(this, "ButtonZeroAll", QStringLiteral("Zero &All"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(groupLabel, 0, 0);
    layout->addWidget(ListBxFilterGroup, 1, 0);
    auto* groupButtons = new QHBoxLayout;
    for (QPushButton* button : {BttnAddGroup, BttnChangeGroup, BttnDeleteGroup})
        groupButtons->addWidget(button);
    layout->addLayout(groupButtons, 2, 0);
    layout->addWidget(sensorLabel, 0, 1);
    layout->addWidget(ListView, 1, 1);
    auto* sensorButtons = new QHBoxLayout;
    for (QPushButton* button : {ButtonAdd, ButtonChange, ButtonRemove})
        sensorButtons->addWidget(button);
    sensorButtons->addStretch();
    layout->addLayout(sensorButtons, 2, 1);
    auto* zeroButtons = new QVBoxLayout;
    zeroButtons->addWidget(ButtonZero);
    zeroButtons->addWidget(ButtonZeroAll);
    zeroButtons->addStretch();
    layout->addLayout(zeroButtons, 1, 2);
    ListBxFilterGroup->setMaximumWidth(260);
    layout->setColumnStretch(1, 1);

    connect(ButtonAdd, &QPushButton::clicked, this, &TFrameKVRZeroSensorsCustomTab::ButtonAddClick);
    connect(ButtonChange, &QPushButton::clicked, this, &TFrameKVRZeroSensorsCustomTab::ButtonChangeClick);
    connect(ButtonRemove, &QPushButton::clicked, this, &TFrameKVRZeroSensorsCustomTab::ButtonRemoveClick);
    connect(ButtonZero, &QPushButton::clicked, this, &TFrameKVRZeroSensorsCustomTab::ButtonZeroClick);
    connect(ButtonZeroAll, &QPushButton::clicked, this, &TFrameKVRZeroSensorsCustomTab::ButtonZeroAllClick);
    connect(BttnAddGroup, &QPushButton::clicked, this, &TFrameKVRZeroSensorsCustomTab::BttnAddGroupClick);
    connect(BttnChangeGroup, &QPushButton::clicked, this, &TFrameKVRZeroSensorsCustomTab::BttnChangeGroupClick);
    connect(BttnDeleteGroup, &QPushButton::clicked, this, &TFrameKVRZeroSensorsCustomTab::BttnDeleteGroupClick);
    // itemClicked comes from the user's clicks and not from setCurrentRow, which is why
    // RefreshGroups calls the handler itself after selecting a line.
    connect(ListBxFilterGroup, &QListWidget::itemClicked, this, [this] { ListBxFilterGroupClick(); });
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // A double click opens the same editing path as a change of the selected sensor; ChangeSensor
    // checks for itself that a row and a group are selected.
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] { ChangeSensor(); });
    UpdateButtons();
}

TFrameKVRZeroSensorsCustomTab::~TFrameKVRZeroSensorsCustomTab() = default;

// Dialogs are parented to the owner, or to this frame when there is none. The const_cast is needed
// because a parent must be a non-const widget while this method is const.
QWidget* TFrameKVRZeroSensorsCustomTab::DialogOwner() const
{
    return m_owner ? m_owner : const_cast<TFrameKVRZeroSensorsCustomTab*>(this);
}

void TFrameKVRZeroSensorsCustomTab::LoadFromConfig(CDeviceConfig* config)
{
    // The lists go first: their lines point into the old manager's groups, which are destroyed
    // when m_manager is assigned below.
    ClearLists();
    m_config = config;
    m_manager = std::make_unique<CZeroSensorMgr>(config);
    // A fresh load counts as unedited.
    m_edits = 0;
    if (const CZeroSensorPersistenceMgr* stored = StoredGroups(config))
        m_manager->Load(*stored);
    RefreshGroups(false);
    UpdateButtons();
}

// False before any load, when the configuration has no stored groups to write to, or when the
// manager's own Save fails. The edit count is left as it is.
bool TFrameKVRZeroSensorsCustomTab::SaveToConfig()
{
    CZeroSensorPersistenceMgr* stored = StoredGroups(m_config);
    return m_manager && stored && m_manager->Save(*stored);
}

// Fills the value column of every row from two tables, the raw readings and the channel values.
// Each sensor takes what it needs from them in GetValueText. An empty vector is passed as a null
// pointer with size 0. The other columns are not touched, so this can be called repeatedly while
// the user works in the list.
void TFrameKVRZeroSensorsCustomTab::UpdateCurrentValues(const std::vector<std::int32_t>& raw,
                                                        const std::vector<std::int16_t>& values)
{
    const LiveValueTables tables {
        LiveValueTable {raw.empty() ? nullptr : raw.data(), static_cast<std::uint32_t>(raw.size()),
                        LiveValueTable::RawReadings},
        LiveValueTable {values.empty() ? nullptr : values.data(), static_cast<std::uint32_t>(values.size()),
                        LiveValueTable::ChannelValues}};
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ListView->topLevelItem(i);
        CZeroSensor* sensor = SensorOf(row);
        if (!sensor)
            continue;
        std::string text;
        if (sensor->GetValueText(tables, text))
            row->setText(ValueColumn, QString::fromStdString(text));
        else
            row->setText(ValueColumn, sensor->IsPinSensor() ? QStringLiteral("Calibration Invalid")
                                                            : QStringLiteral("Invalid Pin"));
    }
}

void TFrameKVRZeroSensorsCustomTab::ClearLists()
{
    ListBxFilterGroup->clear();
    ListView->clear();
}

// Rebuilds the group list from the manager and selects one line: with three groups, selectLast
// picks row 2, where a newly added group sits, and otherwise row 0 is picked. With no groups both
// lists stay empty and nothing is selected. The previous selection is not kept.
void TFrameKVRZeroSensorsCustomTab::RefreshGroups(bool selectLast)
{
    if (!m_manager)
        return;
    ClearLists();
    for (const std::unique_ptr<CZeroSensorGroup>& group : m_manager->GetGroups()) {
        auto* line = new QListWidgetItem(QString::fromStdString(group->GetInfoGroup().GetName()), ListBxFilterGroup);
        // The pointer is stored as void* and must be cast back to exactly this type, as
        // SelectedGroup does. The line does not own the group.
        line->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(group.get())));
    }
    if (ListBxFilterGroup->count() > 0) {
        ListBxFilterGroup->setCurrentRow(selectLast ? ListBxFilterGroup->count() - 1 : 0);
        ListBxFilterGroupClick();
    }
    UpdateButtons();
}

CZeroSensorGroup* TFrameKVRZeroSensorsCustomTab::SelectedGroup() const
{
    const QListWidgetItem* line = ListBxFilterGroup->currentItem();
    // Qt can have a current item that is not selected, so both are checked; a merely current line
    // does not count as a chosen group.
    return line && line->isSelected() ? static_cast<CZeroSensorGroup*>(line->data(Qt::UserRole).value<void*>())
                                      : nullptr;
}

QTreeWidgetItem* TFrameKVRZeroSensorsCustomTab::SelectedRow() const
{
    const QList<QTreeWidgetItem*> rows = ListView->selectedItems();
    return rows.isEmpty() ? nullptr : rows.front();
}

CZeroSensor* TFrameKVRZeroSensorsCustomTab::SensorOf(const QTreeWidgetItem* row)
{
    return row ? static_cast<CZeroSensor*>(row->data(ChannelColumn, Qt::UserRole).value<void*>()) : nullptr;
}

// Rebuilds the rows for the selected group, or leaves the list empty without one. Since
// AddSensorItem selects each row it adds, the last sensor ends up selected: with three sensors,
// the third.
void TFrameKVRZeroSensorsCustomTab::RefreshSensors()
{
    ListView->clear();
    if (CZeroSensorGroup* group = SelectedGroup()) {
        for (const std::unique_ptr<CZeroSensor>& sensor : group->GetSensors())
            AddSensorItem(sensor.get());
    }
    UpdateButtons();
}

// Adds a row for a sensor that its group already owns and makes it the sole selection. The value
// column stays blank until the next UpdateCurrentValues.
void TFrameKVRZeroSensorsCustomTab::AddSensorItem(CZeroSensor* sensor)
{
    auto* row = new QTreeWidgetItem(ListView);
    row->setData(ChannelColumn, Qt::UserRole, QVariant::fromValue(static_cast<void*>(sensor)));
    UpdateSensorItem(row);
    ListView->setCurrentItem(row);
    ListView->clearSelection();
    row->setSelected(true);
}

// Refreshes the texts that come from the sensor's settings. The live value is left alone, so after
// a change the old reading stands until the next UpdateCurrentValues.
void TFrameKVRZeroSensorsCustomTab::UpdateSensorItem(QTreeWidgetItem* row)
{
    const CZeroSensor* sensor = SensorOf(row);
    if (!sensor)
        return;
    row->setText(ChannelColumn, QString::fromStdString(sensor->GetChannelName()));
    row->setIcon(ChannelColumn, style()->standardIcon(QStyle::SP_DialogApplyButton));
    row->setText(MethodColumn, QString::fromStdString(sensor->GetMethodText()));
    row->setText(SettingColumn, QString::fromStdString(sensor->GetZeroValueText()));
}

// With a configuration but no group, only adding a group is possible. Selecting a group adds
// changing and removing it, adding a sensor and Zero All; selecting a sensor row adds the three
// actions on that sensor.
void TFrameKVRZeroSensorsCustomTab::UpdateButtons()
{
    const bool c = m_config != nullptr;
    const bool g = SelectedGroup() != nullptr;
    const bool s = SelectedRow() != nullptr;
    BttnAddGroup->setEnabled(c);
    BttnChangeGroup->setEnabled(c && g);
    BttnDeleteGroup->setEnabled(c && g);
    ButtonAdd->setEnabled(c && g);
    ButtonZeroAll->setEnabled(c && g);
    ButtonChange->setEnabled(s);
    ButtonRemove->setEnabled(s);
    ButtonZero->setEnabled(c && s);
}

void TFrameKVRZeroSensorsCustomTab::ButtonAddClick()
{
    CZeroSensorGroup* group = SelectedGroup();
    if (!m_config || !group)
        return;
    std::unique_ptr<CZeroSensor> sensor;
    // The dialog is given an empty pointer and has to fill it; a cancel or a pointer still empty
    // leaves the group as it was.
    if (!RunZeroSensorSettings(DialogOwner(), group, sensor, m_config) || !sensor)
        return;
    // Taken before the move, which leaves the unique_ptr null. The sensor stays at the same
    // address even if the vector reallocates, so the pointers in existing rows remain good too.
    CZeroSensor* added = sensor.get();
    group->GetSensors().push_back(std::move(sensor));
    ++m_edits;
    AddSensorItem(added);
    UpdateButtons();
}

// Lets the dialog work on a clone, so cancelling leaves the group's own sensor in place. After OK
// the clone replaces the original in the group and the same row is pointed at it, which keeps the
// row's position and selection.
void TFrameKVRZeroSensorsCustomTab::ChangeSensor()
{
    QTreeWidgetItem* row = SelectedRow();
    CZeroSensorGroup* group = SelectedGroup();
    CZeroSensor* sensor = SensorOf(row);
    if (!row || !m_config || !group || !sensor)
        return;
    std::unique_ptr<CZeroSensor> clone = sensor->Clone(group);
    if (!clone)
        return;
    if (!RunZeroSensorSettings(DialogOwner(), group, clone, m_config) || !clone)
        return;
    CZeroSensor* now = clone.get();
    group->ReplaceSensor(sensor, std::move(clone));
    ++m_edits;
    // The row still held the replaced sensor's address; it has to be updated before
    // UpdateSensorItem reads it through SensorOf.
    row->setData(ChannelColumn, Qt::UserRole, QVariant::fromValue(static_cast<void*>(now)));
    UpdateSensorItem(row);
}

void TFrameKVRZeroSensorsCustomTab::ButtonRemoveClick()
{
    QTreeWidgetItem* row = SelectedRow();
    CZeroSensorGroup* group = SelectedGroup();
    CZeroSensor* sensor = SensorOf(row);
    if (!row || !m_config || !group || !sensor)
        return;
    if (ShowMessageBox(QStringLiteral("Are you sure you want to remove this sensor ?"), QStringLiteral("Remove Sensor"),
                       MB_YESNO)
        != IDYES)
        return;
    group->RemoveSensor(sensor);
    ++m_edits;
    // The row of the removed sensor still holds its pointer, so the list is rebuilt straight away,
    // before anything reads it.
    RefreshSensors();
}

// Zeroes the one selected sensor and redraws its row in place, since the sensor object stays the
// same.
void TFrameKVRZeroSensorsCustomTab::ButtonZeroClick()
{
    QTreeWidgetItem* row = SelectedRow();
    if (CZeroSensor* sensor = SensorOf(row)) {
        sensor->Zero();
        ++m_edits;
        UpdateSensorItem(row);
    }
}

void TFrameKVRZeroSensorsCustomTab::ButtonZeroAllClick()
{
    CZeroSensorGroup* group = SelectedGroup();
    if (!group)
        return;
    // Each sensor counts as its own edit: five sensors raise m_edits by 5, and an empty group
    // leaves it unchanged.
    for (const std::unique_ptr<CZeroSensor>& sensor : group->GetSensors()) {
        sensor->Zero();
        ++m_edits;
    }
    RefreshSensors();
}

// The new group stays outside the manager until the dialog returns OK; on cancel the unique_ptr
// deletes it. The dialog is declared after the group and is therefore destroyed first, and after
// the move the manager keeps the group alive at the same address.
void TFrameKVRZeroSensorsCustomTab::BttnAddGroupClick()
{
    if (!m_manager)
        return;
    auto group = std::make_unique<CZeroSensorGroup>(m_manager.get(), CZeroSensorInfoGroup());
    TFrmCustomFilterGroup dialog(group.get(), m_manager.get(), DialogOwner());
    if (ExecDialog(dialog) != IDOK)
        return;
    m_manager->GetGroups().push_back(std::move(group));
    ++m_edits;
    RefreshGroups(true);
}

// Unlike ChangeSensor this makes no clone: the dialog is handed the manager's own group. The list
// is rebuilt after OK to show the name, and the selection moves to the first group.
void TFrameKVRZeroSensorsCustomTab::BttnChangeGroupClick()
{
    CZeroSensorGroup* group = SelectedGroup();
    if (!group)
        return;
    TFrmCustomFilterGroup dialog(group, m_manager.get(), DialogOwner());
    if (ExecDialog(dialog) != IDOK)
        return;
    ++m_edits;
    RefreshGroups(false);
}

// Asks first, because the group's sensors go with it.
void TFrameKVRZeroSensorsCustomTab::BttnDeleteGroupClick()
{
    CZeroSensorGroup* group = SelectedGroup();
    if (!group)
        return;
    if (ShowMessageBox(QStringLiteral("Removing a group will also remove all the sensors affiliated with that group.\n"
                                      "Would you still like to remove this group?"),
                       QStringLiteral("Remove group"), MB_YESNO)
        != IDYES)
        return;
    m_manager->RemoveGroup(group);
    ++m_edits;
    // Clears both lists before refilling, which drops the lines that point to the removed group
    // and its sensors. If it was the last group, the lists stay empty and BttnAddGroup remains
    // enabled.
    RefreshGroups(false);
}
