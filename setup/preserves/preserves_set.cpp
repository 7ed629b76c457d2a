/*
 * Lists the preserved channels of the connected logger with their values and writes a new value
 * back for one slot at a time. The window first reads the logger's own configuration and keeps one
 * units entry per slot, then reads the values and fills the list from all of them. Setting a value
 * runs a small modal dialog on a local copy, writes the result and reads the values back. Reads
 * and writes share one comms object, made on first use.
 */
#include "setup/preserves/preserves_set.h"

#include "app/channels/dialog_buttons.h"
#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "app/dialogs/read_device_config.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_exceptions.h"
#include "comms/commsexception.h"
#include "comms/dash_comms.h"
#include "comms/dash_comms_exception_handler.h"
#include "comms/memory_areas.h"
#include "foundation/form_placement.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "setup/preserves/preserve_records.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

// The three ranges of area 11 that hold the values, by first slot.
struct ValueRange {
    int first;
    int count;
    std::uint32_t base32; // offset of slot 0's 32-bit value in this range's numbering
    std::uint32_t base16;
};
// Both bases are reckoned back to slot 0, so the whole slot number is added, not slot - first.
// Slot 8 has its 32-bit value at 244 + 4 * 8 = 276, and the 22 values of that range end at 364,
// where its 16-bit values start: 348 + 2 * 8.
constexpr ValueRange kRanges[] = {{0, 8, 3716, 3748}, {8, 22, 244, 348}, {30, 6, 7780, 7864}};

// Takes the first range that ends after the slot, so kRanges must stay in slot order: 7 gives the
// first, 8 and 29 the second, 30 the third. A slot outside 0 to 35 is not refused here.
const ValueRange& RangeOf(int slot)
{
    for (const ValueRange& range : kRanges)
        if (slot < range.first + range.count)
            return range;
    return kRanges[2];
}

// Packs the slot number into the item's data pointer, which is never dereferenced. Empty slots get
// no row, so row and slot numbers differ and the slot has to travel with the row; -1 marks the
// placeholder row.
void* RowData(int slot)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(slot));
}

DisplayUnits NoUnits()
{
    return DisplayUnits(22, 0, 0, 0);
}

} // namespace

namespace preserves {

std::uint32_t Value32Offset(int slot)
{
    return RangeOf(slot).base32 + 4u * static_cast<std::uint32_t>(slot);
}

std::uint32_t Value16Offset(int slot)
{
    return RangeOf(slot).base16 + 2u * static_cast<std::uint32_t>(slot);
}

// The result is also what the edit window starts from: 0 and -5 give -5, 40000 and -25536 give
// 40000.
std::int32_t SlotValue(std::int32_t value32, std::int16_t value16)
{
    return value32 != 0 ? value32 : value16;
}

// 40000 is stored as itself, -5 as 0, and -32768 as itself, since the limit is on the magnitude.
// The 0 for a small value matters: a leftover nonzero 32-bit value would win over the 16-bit word
// in SlotValue.
std::int32_t StoredValue32(std::int32_t value)
{
    // In 64 bits, so that the most negative value has a magnitude.
    return std::llabs(static_cast<long long>(value)) > 32767 ? value : 0;
}

} // namespace preserves

TFormPreservesSet::TFormPreservesSet(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TFormPreservesSet"));
    setWindowTitle(QStringLiteral("Set Preserved Channels"));
    ListView1 = new TListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setAccessibleName(QStringLiteral("Preserved Channels"));
    ListView1->setColumnCount(3);
    ListView1->setHeaderLabels({QStringLiteral("Channel"), QStringLiteral("Condition"), QStringLiteral("Initial Value")});
    ListView1->setColumnWidth(0, 160);
    ListView1->setColumnWidth(1, 200);
    ListView1->header()->setStretchLastSection(true);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setMinimumSize(520, 240);
    ButtonSet = MakeDialogButton(QStringLiteral("&Set Value..."), "ButtonSet", this);
    ButtonClose = MakeDialogButton(QStringLiteral("&Close"), "ButtonClose", this);
    ButtonClose->setDefault(true);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonSet);
    buttons->addStretch();
    buttons->addWidget(ButtonClose);
    buttons->addWidget(ButtonHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);

    connect(ButtonSet, &QPushButton::clicked, this, [this] { ButtonSetClick(); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ButtonSetClick(); });
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { ListView1SelectItem(); });
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    ButtonSet->setEnabled(false);
    // The device work needs the shown window behind its progress and retry dialogs.
    QMetaObject::invokeMethod(this, [this] { LoadFromDevice(); }, Qt::QueuedConnection);
}

// Defined here because the header only forward-declares CDashComms, and the unique_ptr needs the
// full type to delete it.
TFormPreservesSet::~TFormPreservesSet() = default;

int TFormPreservesSet::SlotCount() const
{
    if (!m_document)
        return 0;
    return std::clamp<int>(preserves::Read(m_document.get()).Count, 0, preserves::kSlots);
}

void TFormPreservesSet::LoadFromDevice()
{
    m_document.reset();
    m_units.clear();
    CDeviceConfigT<Dev_WFT>* read = nullptr;
    if (!ReadDeviceConfigWithProgress(read) || read == nullptr) {
        reject();
        return;
    }
    m_document.reset(read);
    const PRESERVES_SECTION section = preserves::Read(m_document.get());
    const ChannelList* channels = m_document->GetChannelList();
    for (int slot = 0; slot < SlotCount(); ++slot) {
        const std::int16_t id = section.Slots[slot].Channel.ID;
        if (id == 0 || channels == nullptr) {
            // An empty slot still gets an entry; skipping it would shift the units of the slots
            // after it.
            m_units.push_back(NoUnits());
            continue;
        }
        try {
            m_units.push_back(channels->GetDisplayUnits(id));
        } catch (const EChannelNotFound&) {
            // A channel the logger's dictionary does not list has no units to show in.
            m_units.push_back(NoUnits());
        }
    }
    FillList();
    // FillList blocks the list's signals, so the button state has to be brought up to date by
    // hand.
    ListView1SelectItem();
}

// Called inside the caller's try, so that a CCommsException raised here gets the same retry
// handling as one from the transfer. The device type is checked on first use and again after a
// failure, because the catch blocks clear m_deviceChecked.
void TFormPreservesSet::Connect()
{
    if (!m_comms) {
        m_comms = std::make_unique<CDashComms>(kDashCommsInteractive | kDashCommsRememberIdentity, nullptr,
                                               std::set<eHALT_REASON> {});
        m_deviceChecked = false;
    }
    if (!m_deviceChecked) {
        if (!m_comms->IsExpectedDeviceType())
            throw CCommsBadDeviceException();
        m_deviceChecked = true;
    }
}

// Gets all 36 slots in six block reads, a 32-bit and a 16-bit one for each range, and starts over
// when the handler allows a retry. The caller's arrays are filled only after the last read, so on
// false they keep their contents.
bool TFormPreservesSet::ReadPreservedValues(std::array<std::int32_t, 36>& values32,
                                            std::array<std::int16_t, 36>& values16)
{
    CPWCommsExceptionHandler handler(UnicodeToAnsi(windowTitle()), 4);
    for (;;) {
        try {
            Connect();
            // Read swapped, every word is in host order; 32-bit values high word first.
            std::array<std::uint16_t, 2 * preserves::kSlots> words32 {};
            std::array<std::uint16_t, preserves::kSlots> words16 {};
            for (const ValueRange& range : kRanges)
                m_comms->ReadSwapped(reinterpret_cast<std::uint8_t*>(&words32[2 * range.first]), 4 * range.count,
                                     MemoryArea::Records, preserves::Value32Offset(range.first));
            for (const ValueRange& range : kRanges)
                m_comms->ReadSwapped(reinterpret_cast<std::uint8_t*>(&words16[range.first]), 2 * range.count,
                                     MemoryArea::Records, preserves::Value16Offset(range.first));
            for (int slot = 0; slot < preserves::kSlots; ++slot) {
                const auto i = static_cast<std::size_t>(slot);
                // The high word comes first: 0x0001 and 0x0000 give 65536, 0xFFFF and 0xFFFB give
                // -5. The shift is done unsigned so that a set top bit does not overflow.
                values32[i] = static_cast<std::int32_t>((std::uint32_t(words32[2 * i]) << 16) | words32[2 * i + 1]);
                values16[i] = static_cast<std::int16_t>(words16[i]);
            }
            return true;
        } catch (const CCommsException& e) {
            m_deviceChecked = false;
            if (!handler.HandleForDevice(e, m_comms.get()))
                return false;
        }
    }
}

// Writes the 16-bit word, then the 32-bit value; both have to change for the slot to read back
// right. For 70000 they are 4464 and 70000; for 12 they are 12 and 0, which also clears a large
// value held before. A retry repeats both writes.
bool TFormPreservesSet::WritePreservedValue(std::int32_t value, int slot)
{
    if (slot < 0 || slot >= preserves::kSlots)
        return false;
    const auto low = static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
    const auto stored = static_cast<std::uint32_t>(preserves::StoredValue32(value));
    const std::uint16_t words32[2] = {static_cast<std::uint16_t>(stored >> 16),
                                      static_cast<std::uint16_t>(stored & 0xFFFFu)};
    // Stays true over retries: once a first word has reached the logger, giving up at a later
    // attempt has to undo it.
    bool lowWritten = false;
    CPWCommsExceptionHandler handler(UnicodeToAnsi(windowTitle()), 4);
    for (;;) {
        try {
            Connect();
            m_comms->WriteSwapped(reinterpret_cast<const std::uint8_t*>(&low), 2, MemoryArea::Records,
                                  preserves::Value16Offset(slot));
            lowWritten = true;
            m_comms->WriteSwapped(reinterpret_cast<const std::uint8_t*>(words32), 4, MemoryArea::Records,
                                  preserves::Value32Offset(slot));
            return true;
        } catch (const CCommsException& e) {
            m_deviceChecked = false;
            if (!handler.HandleForDevice(e, m_comms.get()))
                break;
        }
    }
    if (lowWritten) {
        // Half a write leaves a value that is neither old nor new: put the
        // old 16-bit word back, once, and show what the logger now holds.
        try {
            // m_values16 still holds the word from the last read, since the refill comes after
            // this. The comms object exists, because the first write went through it.
            const auto old = static_cast<std::uint16_t>(m_values16[static_cast<std::size_t>(slot)]);
            m_comms->WriteSwapped(reinterpret_cast<const std::uint8_t*>(&old), 2, MemoryArea::Records,
                                  preserves::Value16Offset(slot));
        } catch (const CCommsException&) {
        }
        FillList();
    }
    return false;
}

int TFormPreservesSet::SelectedSlot() const
{
    const int row = ListViewSelectedIndex(ListView1);
    if (row < 0)
        return -1;
    return static_cast<int>(reinterpret_cast<std::intptr_t>(ListViewItemData(ListView1, row)));
}

// Reads the values afresh, overwrites the rows in place, drops surplus ones from the end and
// restores the selection by slot. When the read fails the rows still appear, with N/A as their
// value.
void TFormPreservesSet::FillList()
{
    if (!m_document)
        return;
    m_valuesRead = ReadPreservedValues(m_values32, m_values16);
    const PRESERVES_SECTION section = preserves::Read(m_document.get());
    // Taken before the rows are rewritten, as their slot data may change below.
    const int remembered = SelectedSlot();
    const QSignalBlocker blocker(ListView1);
    const ChannelList* channels = m_document->GetChannelList();
    const int count = std::min<int>(SlotCount(), static_cast<int>(m_units.size()));
    int rows = 0;
    int select = 0;
    for (int slot = 0; slot < count; ++slot) {
        const PRESERVE_ENTRY& entry = section.Slots[slot];
        if (entry.Channel.ID == 0)
            continue;
        const auto i = static_cast<std::size_t>(slot);
        const std::string name = channels != nullptr ? channels->GetChannelName(entry.Channel.ID, "Channel Not Found", "")
                                                     : std::string("Channel Not Found");
        const std::string condition = FormatConditionsText(
            *m_document, entry.Comparisons, std::clamp<int>(entry.Count, 0, preserves::kComparisons), false);
        QString value = QStringLiteral("N/A");
        // The same choice as in SlotValue, but each value goes to the text routine of its own
        // width.
        if (m_valuesRead)
            value = AnsiToUnicode(m_values32[i] != 0 ? m_units[i].Raw32ToText(m_values32[i], true)
                                                     : m_units[i].Raw16ToText(m_values16[i], true));
        if (slot == remembered)
            select = rows;
        ListViewSetCell(ListView1, rows, 0, AnsiToUnicode(name), RowData(slot));
        ListViewSetCell(ListView1, rows, 1, AnsiToUnicode(condition), nullptr);
        ListViewSetCell(ListView1, rows, 2, value, nullptr);
        ++rows;
    }
    while (ListViewItemCount(ListView1) > rows)
        ListViewDeleteItem(ListView1, ListViewItemCount(ListView1) - 1);
    if (rows == 0) {
        ListViewClear(ListView1);
        // The -1 keeps ButtonSet disabled even when the user selects this row.
        ListViewSetCell(ListView1, 0, 0, QStringLiteral("No preserves configured"), RowData(-1));
        ListView1->clearSelection();
        ListView1->setCurrentItem(nullptr);
        return;
    }
    ListViewSelectIndex(ListView1, select);
}

void TFormPreservesSet::ListView1SelectItem()
{
    const int slot = SelectedSlot();
    ButtonSet->setEnabled(SlotCount() > 0 && ListViewSelectedIndex(ListView1) >= 0 && slot >= 0);
}

// Also reached by a double click, which a disabled button does not stop, so the conditions are
// tested again. The values must have been read: they give the starting value and the word to
// restore after a half write.
void TFormPreservesSet::ButtonSetClick()
{
    const int slot = SelectedSlot();
    if (!m_document || !m_valuesRead || slot < 0 || slot >= SlotCount()
        || slot >= static_cast<int>(m_units.size()))
        return;
    const auto i = static_cast<std::size_t>(slot);
    std::int32_t value = preserves::SlotValue(m_values32[i], m_values16[i]);
    TFormPreservesSetValue dialog(this, m_units[i], value);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    // The refill reads from the logger, so the list shows what was really stored. After a half
    // write WritePreservedValue has refilled the list itself.
    if (WritePreservedValue(value, slot))
        FillList();
}

void TFormPreservesSet::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

void TFormPreservesSet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}

// Keeps a reference to the caller's value, so that variable has to outlive the dialog. The units
// are copied.
TFormPreservesSetValue::TFormPreservesSetValue(QWidget* owner, const DisplayUnits& units, std::int32_t& value)
    : QDialog(owner), m_units(units), m_value(value)
{
    setObjectName(QStringLiteral("TFormPreservesSetValue"));
    setWindowTitle(QStringLiteral("Set Value"));
    auto* group = new QGroupBox(QStringLiteral("Enter new initial value of Preserved Channel"), this);
    auto* label = new QLabel(QStringLiteral("&Value :"), group);
    EditVal = new QLineEdit(group);
    EditVal->setObjectName(QStringLiteral("EditVal"));
    label->setBuddy(EditVal);
    LabelUnits = new QLabel(group);
    LabelUnits->setObjectName(QStringLiteral("LabelUnits"));
    auto* row = new QHBoxLayout(group);
    row->addWidget(label);
    row->addWidget(EditVal, 1);
    row->addWidget(LabelUnits);
    ButtonOK = MakeDialogButton(QStringLiteral("OK"), "ButtonOK", this);
    ButtonOK->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    EditVal->setText(AnsiToUnicode(m_units.Raw32ToText(m_value, false)));
    LabelUnits->setText(AnsiToUnicode(m_units.GetAbbreviation()));
}

// Writes the caller's value only after the check has passed; on a bad entry the dialog stays open
// and the value is untouched.
void TFormPreservesSetValue::ButtonOKClick()
{
    if (!ValidateUnitsIntEdit(EditVal, INT32_MIN, INT32_MAX, QStringLiteral("Preserved Channel Value"), this, m_units,
                              true, true))
        return;
    m_value = m_units.TextToRaw32(UnicodeToAnsi(EditVal->text()));
    accept();
}

void TFormPreservesSetValue::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}
