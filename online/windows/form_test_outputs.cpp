/*
 * Drives auxiliary outputs of the logger and its expanders with a chosen duty cycle and frequency.
 * Start reads the configuration from the logger and builds one binder per tab, which links that
 * tab's grid and editors to a device and to its records in the shared m_block. Set and Clear All
 * edit those records and write the whole block, while a timer repeats the keep-alive word as long
 * as m_keepAlive is set. Once a write has been attempted by Set, m_written makes closing the
 * window reset the logger.
 */
#include "online/windows/form_test_outputs.h"

#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "app/dialogs/read_device_config.h"
#include "comms/dash_comms.h"
#include "config/document/device_config_t.h"
#include "device/device_config.h"
#include "device/expander_seekers.h"
#include "device/first_display_device_seeker.h"
#include "device/quarn_device.h"
#include "foundation/grid_helpers.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "workflow/main_form_device_config_helper.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Test Auxiliary Outputs");

// Hands back the pointer with its own type, so a widget can be created, named and assigned in one
// expression.
template <class T>
T* Named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QTableWidget* MakeGrid(QWidget* parent, const QString& name)
{
    auto* grid = Named(new QTableWidget(CDataBinder::DataRows + 1, CDataBinder::ColumnCount, parent), name);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    SetGridFixedRows(*grid, 1);
    // Both scroll bars are off, so the height must hold every row. A font height of 14 makes rows
    // of 20; if DataRows were 8, the nine rows would need 180 plus the frame at top and bottom.
    const int rowsHeight = (CDataBinder::DataRows + 1) * grid->verticalHeader()->defaultSectionSize();
    grid->setFixedHeight(rowsHeight + 2 * grid->frameWidth());
    grid->setMinimumWidth(500);
    return grid;
}

} // namespace

// The base class receives Start as a callback. Start uses the tabs, controls and reader set up
// below, so it must not run before this constructor has finished.
TFormTestOutputs::TFormTestOutputs(QWidget* owner, CDeviceConfig* current, CMainFormDeviceConfigHelper* helper)
    : TStartOnShowDialog(owner, [this] { Start(); }),
      m_current(current), m_helper(helper), m_session(LiveDevice {}, kCaption.toStdString())
{
    setObjectName("FormTestOutputs");
    setWindowTitle(kCaption);
    // The default reader. It returns false and leaves config alone if the read fails or yields no
    // configuration; otherwise config takes ownership of the object read.
    m_reader = [](std::unique_ptr<CDeviceConfig>& config) {
        CDeviceConfigT<Dev_WFT>* read = nullptr;
        if (!ReadDeviceConfigWithProgress(read) || !read)
            return false;
        config.reset(read);
        return true;
    };

    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    TabSheetAV = MakeTab(QStringLiteral("Outputs"), "TabSheetAV", "AV", ControlsAV, nullptr);
    TabSheetExAV1 = MakeTab(QStringLiteral("Expander 1 Outputs"), "TabSheetExAV1", "Ex1AV", ControlsEx1,
                            &LabelExpander1Type);
    TabSheetExAV2 = MakeTab(QStringLiteral("Expander 2 Outputs"), "TabSheetExAV2", "Ex2AV", ControlsEx2,
                            &LabelExpander2Type);
    Named(LabelExpander1Type, "LabelExpander1Type");
    Named(LabelExpander2Type, "LabelExpander2Type");
    // MakeTab sets the duty range, which all tabs share, but the frequency limits differ between
    // the main outputs and the expanders. The initial text of 50 lies inside both ranges.
    ControlsAV.UpDownFrequency->setRange(22, 10000);
    ControlsEx1.UpDownFrequency->setRange(0, 3000);
    ControlsEx2.UpDownFrequency->setRange(0, 3000);

    ButtonClose = Named(new QPushButton(QStringLiteral("Close"), this), "ButtonClose");
    ButtonHelp = Named(new QPushButton(QStringLiteral("&Help"), this), "ButtonHelp");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonClose);
    buttons->addWidget(ButtonHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Timer1 = Named(new QTimer(this), "Timer1");
    Timer1->setInterval(kKeepAliveMs);
    connect(Timer1, &QTimer::timeout, this, &TFormTestOutputs::Timer1Timer);
    // The timer runs from the start, but its ticks do nothing while m_keepAlive is false, so the
    // keep-alive traffic is switched by that flag and not by the timer.
    Timer1->start();
    for (OutputTestControls* controls : {&ControlsAV, &ControlsEx1, &ControlsEx2}) {
        connect(controls->ButtonSet, &QPushButton::clicked, this, &TFormTestOutputs::SetActiveOutput);
        connect(controls->ButtonClear, &QPushButton::clicked, this, &TFormTestOutputs::ClearAllOutputs);
        // Clicks on the up-down controls take the same path as the Set button: validate, store in
        // the block, write.
        controls->UpDownDuty->SetClick([this] { SetActiveOutput(); });
        controls->UpDownFrequency->SetClick([this] { SetActiveOutput(); });
        // The editors show the row that has just become current.
        connect(controls->Grid, &QTableWidget::currentCellChanged, this, [this] { RefreshActiveEditors(); });
    }
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ApplicationHelpContext(kHelpTopic); });
}

// The timer is a child object and is deleted by the base class destructor, after the members of
// this class are gone. It is stopped here while they still exist.
TFormTestOutputs::~TFormTestOutputs()
{
    Timer1->stop();
}

// The suffix keeps object names distinct between tabs: "Ex1AV" gives StringGridEx1AVOutputs and
// EditDutyCycleEx1AV. A null typeLabel leaves out the expander type row; otherwise the new label
// is returned through it, and the constructor names it afterwards. PageControl1 must already
// exist.
QWidget* TFormTestOutputs::MakeTab(const QString& caption, const char* name, const char* suffix,
                                   OutputTestControls& controls, QLabel** typeLabel)
{
    const QString tail = QString::fromLatin1(suffix);
    auto* sheet = Named(new QWidget(PageControl1), QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(sheet);
    if (typeLabel) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Expander Type :"), sheet));
        *typeLabel = new QLabel(sheet);
        row->addWidget(*typeLabel, 1);
        layout->addLayout(row);
    }
    auto* output = new QGroupBox(QStringLiteral("Output"), sheet);
    const QString gridName = tail == QStringLiteral("AV") ? QStringLiteral("StringGridAVOutputs")
                                                           : QStringLiteral("StringGrid%1Outputs").arg(tail);
    controls.Grid = MakeGrid(output, gridName);
    controls.Grid->setAccessibleName(output->title());
    (new QVBoxLayout(output))->addWidget(controls.Grid);
    layout->addWidget(output);

    auto* parameters = new QGroupBox(QStringLiteral("Aux Output Test Parameters"), sheet);
    controls.EditDuty = Named(new QLineEdit(QStringLiteral("50"), parameters), "EditDutyCycle" + tail);
    controls.EditFrequency = Named(new QLineEdit(QStringLiteral("50"), parameters), "EditFrequency" + tail);
    controls.UpDownDuty = Named(new TTestUpDown(controls.EditDuty, parameters), "UpDownDutyCycle" + tail);
    controls.UpDownFrequency = Named(new TTestUpDown(controls.EditFrequency, parameters), "UpDownFrequency" + tail);
    controls.UpDownDuty->setRange(0, 100);
    for (QLineEdit* edit : {controls.EditDuty, controls.EditFrequency})
        edit->setFixedWidth(60);
    controls.ButtonSet = Named(new QPushButton(QStringLiteral("&Set"), parameters), "ButtonSet" + tail);
    controls.ButtonClear = Named(new QPushButton(QStringLiteral("Clear All"), parameters), "ButtonStop" + tail);
    auto* dutyLabel = new QLabel(QStringLiteral("&Duty Cycle :"), parameters);
    dutyLabel->setBuddy(controls.EditDuty);
    auto* frequencyLabel = new QLabel(QStringLiteral("&Frequency :"), parameters);
    frequencyLabel->setBuddy(controls.EditFrequency);
    auto* grid = new QGridLayout(parameters);
    grid->addWidget(dutyLabel, 0, 0);
    grid->addWidget(controls.EditDuty, 0, 1);
    grid->addWidget(controls.UpDownDuty, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("%"), parameters), 0, 3);
    grid->addWidget(frequencyLabel, 1, 0);
    grid->addWidget(controls.EditFrequency, 1, 1);
    grid->addWidget(controls.UpDownFrequency, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Hz"), parameters), 1, 3);
    grid->setColumnStretch(4, 1);
    grid->addWidget(controls.ButtonSet, 0, 5);
    grid->addWidget(controls.ButtonClear, 1, 5);
    layout->addWidget(parameters);
    layout->addStretch();

    controls.Sheet = sheet;
    PageControl1->addTab(sheet, caption);
    // The page pointer is also the key of m_binders, which is how the current tab leads to its
    // binder.
    return sheet;
}

void TFormTestOutputs::FormClose(bool)
{
    // Stopping the timer first keeps a keep-alive write from coming in during the reset, which may
    // wait on a retry question.
    Timer1->stop();
    EndDeviceWork();
}

void TFormTestOutputs::Start()
{
    // Binders are built with device pointers taken from m_config, so they go before the
    // configuration does.
    m_binders.clear();
    m_config.reset();
    std::unique_ptr<CDeviceConfig> read;
    // A missing reader, a failed read and a configuration of another type all end the same way.
    // The binder map is then empty, so the button handlers find no binder and return.
    if (!m_reader || !m_reader(read) || !dynamic_cast<CDeviceConfigT<Dev_WFT>*>(read.get())) {
        reject();
        return;
    }
    m_config = std::move(read);
    // The answer is held until the binders and grids are complete, so a cancelled check still
    // leaves the tabs filled when reject runs at the end.
    const bool goOn = CheckConfiguration();
    CreateBinders();
    PageControl1->setCurrentWidget(TabSheetAV);
    for (auto& [sheet, binder] : m_binders)
        binder->FillGrid();
    for (auto& [sheet, binder] : m_binders)
        binder->UpdateEditors(m_block);
    if (!goOn)
        reject();
}

bool TFormTestOutputs::CheckConfiguration()
{
    // Without an image the logger's CRC counts as 0, which leads to the mismatch dialog unless the
    // PC's CRC is 0 too.
    const std::uint32_t inDevice = m_config->GetConstImage() ? m_config->GetImageCrc() : 0;
    if (!m_current)
        return true;
    const std::uint32_t onPc = m_current->ComputeImageCrc();
    // The comparison also updates the PC configuration: its newly computed CRC is stored in it,
    // whether or not the two match.
    m_current->SetImageCrc(onPc);
    if (onPc == inDevice)
        return true;
    TFormTestOutputsConfigMismatch mismatch(this, m_helper);
    // Cancel is the one answer that stops the test. With any other, the test goes on with the
    // configuration read from the logger.
    return ExecDialog(mismatch) != IDCANCEL;
}

void TFormTestOutputs::CreateBinders()
{
    IQuarnDevice* root = m_config->GetRootDevice();
    IQuarnDevice* display = nullptr;
    IQuarnDevice* first = nullptr;
    IQuarnDevice* second = nullptr;
    if (root) {
        CDeviceSeeker<CFirstDisplayDeviceSearchCriteria> displaySeeker;
        root->Accept(displaySeeker);
        display = displaySeeker.GetFoundDevice();
        CDeviceSeeker<CFirstExpanderDeviceSearchCriteria> firstSeeker;
        root->Accept(firstSeeker);
        first = firstSeeker.GetFoundDevice();
        if (first) {
            // The second search is given the first expander found, so it can run only after a
            // successful first search. Without a first expander, the second stays null.
            CDeviceSeeker<CSecondExpanderDeviceSearchCriteria> secondSeeker(&first);
            root->Accept(secondSeeker);
            second = secondSeeker.GetFoundDevice();
        }
    }
    // Each tab gets a binder even if its device was not found or there is no root device; the
    // device pointer is then null.
    m_binders[TabSheetAV] = std::make_unique<CDataBinder>(display, ControlsAV);
    m_binders[TabSheetExAV1] = std::make_unique<CExpanderDataBinder>(first, ControlsEx1, LabelExpander1Type);
    m_binders[TabSheetExAV2] = std::make_unique<CExpanderDataBinder>(second, ControlsEx2, LabelExpander2Type);
    // Changing the current cell triggers RefreshActiveEditors, which looks up the active tab's
    // binder. This loop therefore comes after all three are in the map.
    for (auto& [sheet, binder] : m_binders)
        binder->Controls().Grid->setCurrentCell(GetGridFixedRows(*binder->Controls().Grid), 0);
}

// Gives null for a page with no binder, as is the case until Start has built them. Callers have to
// check.
CDataBinder* TFormTestOutputs::BinderOf(QWidget* sheet) const
{
    const auto found = m_binders.find(sheet);
    return found == m_binders.end() ? nullptr : found->second.get();
}

CDataBinder* TFormTestOutputs::ActiveBinder() const
{
    return BinderOf(PageControl1->currentWidget());
}

// Looks at the binders of all tabs, not just the visible one, because they share one block and one
// keep-alive.
bool TFormTestOutputs::HasActiveOutputs() const
{
    for (const auto& [sheet, binder] : m_binders) {
        if (binder->HasActiveOutputs(m_block))
            return true;
    }
    return false;
}

void TFormTestOutputs::RefreshActiveEditors()
{
    if (CDataBinder* binder = ActiveBinder())
        binder->UpdateEditors(m_block);
}

// Makes a single attempt with no retry of its own. WriteBlock and ClearAllOutputs wrap it in
// Retry, while EndDeviceWork calls it directly as a last attempt.
void TFormTestOutputs::WriteWholeBlock()
{
    m_access.Comms().WriteSwapped(m_block.Bytes(), static_cast<int>(TestControl::BlockBytes), TestControl::Area,
                                  0);
}

bool TFormTestOutputs::WriteBlock()
{
    return m_access.Retry([this] { WriteWholeBlock(); });
}

void TFormTestOutputs::SetActiveOutput()
{
    CDataBinder* binder = ActiveBinder();
    if (!m_config || !binder)
        return;
    if (!binder->ValidateEditors(this))
        return;
    const int r = binder->SelectedOutput();
    if (r < 0) {
        ShowMessageBox(QStringLiteral("You should select an output to test."), windowTitle(),
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Only the selected record changes. Records from earlier Sets stay in m_block and go out again
    // with this write, so several outputs can be under test together.
    OutputTestRecord& record = binder->GetOutputRecords(m_block)[r];
    record.Duty = static_cast<std::uint16_t>(binder->Controls().EditDuty->text().trimmed().toInt());
    record.Frequency = static_cast<std::uint16_t>(binder->Controls().EditFrequency->text().trimmed().toInt());
    record.Active = 1;
    m_block.OutputEnable = TestControl::OutputTestEnable;
    m_block.KeepAlive = TestControl::KeepAlive;
    // Set before the write, so closing resets the logger even if the user gives up on this one.
    m_written = true;
    // Keep-alives begin once the block has been written. Giving up leaves m_keepAlive as it was.
    if (WriteBlock())
        m_keepAlive = true;
    binder->UpdateGridValues(m_block);
}

void TFormTestOutputs::ClearAllOutputs()
{
    CDataBinder* binder = ActiveBinder();
    if (!m_config || !binder)
        return;
    OutputTestRecord* records = binder->GetOutputRecords(m_block);
    // The smaller of the pin count and the region size keeps both loops inside this device's
    // records.
    const std::size_t count = std::min<std::size_t>(binder->OutputPins().size(), TestBlock::RecordsPerRegion);
    for (std::size_t i = 0; i < count; ++i) {
        if (records[i].Active) {
            // Active stays set for the next write, so the logger receives zero duty as a test
            // value before the record is emptied.
            records[i].Duty = 0;
            records[i].Frequency = kClearFrequency;
        }
    }
    m_access.Retry([&] {
        WriteWholeBlock();
        for (std::size_t i = 0; i < count; ++i)
            records[i] = OutputTestRecord {};
        // Decides whether the whole test ends. If outputs on the main tab and on Expander 1 are
        // active, Clear All on the main tab leaves the test and its keep-alives running for
        // Expander 1.
        if (!HasActiveOutputs()) {
            // The outputs settle at their cleared values before the test ends.
            m_access.Wait(kEndPauseMs);
            m_block = TestBlock {};
            // The flag drops only after this write has succeeded; a throw here leaves the
            // keep-alives on.
            WriteWholeBlock();
            m_keepAlive = false;
        }
    });
    binder->UpdateEditors(m_block);
    binder->UpdateGridValues(m_block);
}

// Refreshes just the two-byte keep-alive word at its own offset, so the output records in the
// logger are not rewritten on every tick.
void TFormTestOutputs::Timer1Timer()
{
    if (!m_keepAlive)
        return;
    // Ticks that come while a retry question is up write nothing.
    m_keepAlive = false;
    const std::uint16_t count = TestControl::KeepAlive;
    const bool written = m_access.Retry([&] {
        m_session.TransferOnWorker([&] {
            m_access.Comms().WriteSwapped(reinterpret_cast<const std::uint8_t*>(&count), 2, TestControl::Area,
                                          TestControl::KeepAliveOffset);
        });
    });
    // Giving up leaves the flag down, and no more keep-alives are sent until a later Set succeeds.
    if (written) {
        m_written = true;
        m_keepAlive = true;
    }
}

void TFormTestOutputs::EndDeviceWork()
{
    // If nothing was written, the logger is left alone and not reset.
    if (!m_written)
        return;
    AppWaitCursor wait;
    try {
        if (m_access.Retry([this] { m_access.Comms().ResetDevice(); }))
            return;
        // Given up: at least withdraw the test from the outputs.
        try {
            // One attempt without a retry. Its failure is swallowed so that the warning below
            // appears either way.
            m_block = TestBlock {};
            WriteWholeBlock();
        } catch (const std::exception&) {
        }
        ShowMessageBox(
            QStringLiteral("The logger could not be reset. Auxiliary outputs may still be driven by the test."),
            windowTitle(), MB_OK | MB_ICONWARNING);
    } catch (const std::exception&) {
        // The window closes whatever happens here.
    }
}

TFormTestOutputsConfigMismatch::TFormTestOutputsConfigMismatch(QWidget* owner, CMainFormDeviceConfigHelper* helper)
    : TFormConfigMismatch(owner), m_helper(helper)
{
    // Called from this constructor, FormCreate runs with m_helper already set and with virtual
    // calls resolving to this class, which would not be so in the base constructor.
    FormCreate();
}

void TFormTestOutputsConfigMismatch::SetupTexts()
{
    LabelFunctionAlwaysUses1->setText(
        QStringLiteral("Test Auxiliary Outputs always uses the configuration that is in the ") + "KVR" + ".");
    LabelFunctionAlwaysUses1->show();
    LabelFunctionAlwaysUses2->hide();
    // This choice leaves the PC's current configuration in place; the test itself uses the
    // logger's configuration regardless.
    IgnoreRadioButton->setText(QStringLiteral("Use the configuration in the ") + "KVR"
                               + " but do not load it as the current configuration file");
    ShowChoicePanel(0);
}

int TFormTestOutputsConfigMismatch::ApplyChoice()
{
    return ApplyChoiceWith(m_helper);
}
