/*
 * Runs the preserved-values window against a simulated logger and checks the bytes it leaves
 * there. A test marks slots in section, puts starting values in the Records area and calls Open,
 * which stores the configuration on the logger, shows the window and waits for its document. A
 * value then goes from ValueEntry, which stands in for the user, through the window to the logger,
 * and the list is filled from a fresh read. Slots and starting bytes have to be in place before
 * Open, as the window reads them while opening.
 */
#include "setup/preserves/preserves_set.h"

#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "app/shell/program_services.h"
#include "setup/preserves/preserve_records.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"
#include "tests/workflow/transfer_test_support.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr std::uint8_t kWrite = 3;

// Answers the value dialog with the text given, through its own OK.
class ValueEntry : public IDialogSeam {
public:
    // Holds the dialog seam for this object's lifetime; the destructor hands the former one back
    // even when an assertion leaves the test early.
    ValueEntry() : m_previous(SetDialogSeam(this)) {}
    ~ValueEntry() override { SetDialogSeam(m_previous); }
    int Exec(QDialog& dialog) override
    {
        // Counted before the type check, so a Shown of 0 means that no dialog of any type came
        // through the seam.
        ++Shown;
        auto* value = qobject_cast<TFormPreservesSetValue*>(&dialog);
        if (value == nullptr || Text.isEmpty())
            return QDialog::Rejected;
        Offered = value->EditVal->text();
        value->EditVal->setText(Text);
        value->ButtonOKClick();
        return dialog.result();
    }
    QString Text;
    QString Offered;
    int Shown = 0;

private:
    IDialogSeam* m_previous;
};

// The window against a simulated logger behind the USB-to-CAN interface,
// whose configuration holds preserved channels.
class PreservesSetWindow : public ::testing::Test {
protected:
    static simlogger::SimLoggerOptions Options()
    {
        simlogger::SimLoggerOptions options;
        options.usbToCan = true;
        options.restartSilenceMs = 0;
        return options;
    }
    // Before the fixture's fakes, which it would replace.
    static void SetUpTestSuite() { InstallProgramServices(); }
    PreservesSetWindow() : logger(Options())
    {
        SetFilerQuietMode([] { return true; }, [](const QString&) {});
        // The fake USB layer keeps a pointer to logger, which is declared first and so is
        // destroyed after usb and connections.
        usb.Devices = {{"56536", "KVR Gateway", &logger}};
        connections.Use(std::make_unique<CCANDeviceConnectionInfo>(true));
        std::memset(static_cast<void*>(&section), 0, sizeof section);
        // Values never set are 0 on the logger.
        std::fill(logger.Area(MemoryArea::Records).begin(), logger.Area(MemoryArea::Records).end(), 0);
    }
    ~PreservesSetWindow() override
    {
        // This body runs before the members are destroyed, so the driver is unloaded while the
        // fake USB device and the logger still exist.
        CGatewayDriver_FT_Win32_Persist().UnloadDriverLibrary();
    }

    void Use(int slot)
    {
        section.Slots[slot].Channel = {static_cast<std::int16_t>(7200 + slot), 0};
        // Count is one past the highest slot marked, not the number in use: slots 0, 5, 10 and 33
        // give 34, and the gaps keep channel 0.
        section.Count = static_cast<std::int16_t>(std::max<int>(section.Count, slot + 1));
    }
    // The logger's configuration carries the section.
    void StoreConfiguration()
    {
        CDeviceConfigT<Dev_WFT> source;
        preserves::Write(&source, section);
        // Has to follow the section write, or the checksum would be that of an image without the
        // preserved channels.
        source.UpdateImageCrc();
        transfertest::StoreSwapped(logger, 0,
                                   transfertest::Bytes(source.GetImage(), source.GetImage() + source.GetImageSize()));
    }
    transfertest::Bytes At(std::uint32_t offset, std::size_t count)
    {
        const transfertest::Bytes& area = logger.Area(MemoryArea::Records);
        return transfertest::Bytes(area.begin() + offset, area.begin() + offset + static_cast<long>(count));
    }
    void Put(std::uint32_t offset, const transfertest::Bytes& bytes)
    {
        std::copy(bytes.begin(), bytes.end(), logger.Area(MemoryArea::Records).begin() + offset);
    }
    // Area 11 requests of the kind fail with a status while failing is set.
    void FailRecords(bool writes, std::uint32_t length)
    {
        // The hook reads failing on each request, so a test can install it first and switch the
        // failures on and off later.
        logger.CanDevice(0).beforeMemory = [this, writes, length](simlogger::SimCanDevice&,
                                                                  const simlogger::Bytes& h, const simlogger::Bytes&) {
            if (!failing || h.size() < 12 || h[10] != MemoryArea::Records)
                return -1;
            const bool write = (h[1] & 0x0F) == kWrite;
            // The length is big-endian, so 0x00 0x04 is 4. A length argument of 0 matches requests
            // of any size, and -1 leaves a request alone.
            const auto count = static_cast<std::uint32_t>((h[8] << 8) | h[9]);
            return write == writes && (length == 0 || count == length) ? 2 : -1;
        };
    }
    std::unique_ptr<TFormPreservesSet> Open()
    {
        StoreConfiguration();
        auto form = std::make_unique<TFormPreservesSet>(nullptr);
        form->show();
        // Ends on either outcome, a loaded document or a closed window. A failed expectation here
        // does not stop the test, so callers check the form again.
        EXPECT_TRUE(kvrtest::WaitFor([&] { return form->Document() != nullptr || !form->isVisible(); },
                                     std::chrono::seconds(120)));
        return form;
    }
    QString Value(TFormPreservesSet& form, int row) { return ListViewCellText(form.ListView1, row, 2); }
    void Select(TFormPreservesSet& form, int row)
    {
        ListViewSelectIndex(form.ListView1, row);
        form.ListView1SelectItem();
    }
    int RecordReads() const
    {
        int reads = 0;
        for (const simlogger::RequestRecord& request : logger.Requests())
            reads += request.area == MemoryArea::Records && (request.command & 0x0F) != kWrite ? 1 : 0;
        return reads;
    }

    simlogger::SimLogger logger;
    simlogger::FakeD2xx usb;
    kvrtest::InstalledConnections connections;
    PRESERVES_SECTION section;
    bool failing = false;
};

TEST(PreservedValueLayout, RangesAndTheValueRule)
{
    // The slots fall into three ranges, starting at 0, 8 and 30, with the 16-bit words right
    // behind the 32-bit ones. For slot 7, 3716 plus 8 times 4 bytes is 3748, and 7 times 2 more
    // gives 3762.
    EXPECT_EQ(preserves::Value32Offset(0), 3716u);
    EXPECT_EQ(preserves::Value16Offset(7), 3762u);
    EXPECT_EQ(preserves::Value32Offset(8), 276u);
    EXPECT_EQ(preserves::Value16Offset(29), 406u);
    EXPECT_EQ(preserves::Value32Offset(30), 7900u);
    EXPECT_EQ(preserves::Value16Offset(35), 7934u);
    // The 32-bit word wins unless it is 0; then the 16-bit word is the value.
    EXPECT_EQ(preserves::SlotValue(0, -5), -5);
    EXPECT_EQ(preserves::SlotValue(100000, 7), 100000);
    // 32767 and -32767 leave the 32-bit word at 0 and rely on the 16-bit one. -32768 would fit 16
    // bits as well, yet it is kept in the 32-bit word.
    EXPECT_EQ(preserves::StoredValue32(32767), 0);
    EXPECT_EQ(preserves::StoredValue32(-32767), 0);
    EXPECT_EQ(preserves::StoredValue32(-32768), -32768);
    EXPECT_EQ(preserves::StoredValue32(INT32_MIN), INT32_MIN);
}

TEST_F(PreservesSetWindow, WritesEachRangeAndShowsTheValuesReadBack)
{
    for (int slot : {0, 5, 10, 33})
        Use(slot);
    Put(3736, {0x00, 0x05, 0x00, 0x00}); // slot 5 holds 0x50000
    // Slot 5 also gets 7 in its 16-bit word, which has to stay hidden: the row shows 0x50000, or
    // 327680.
    Put(3758, {0x00, 0x07});
    auto form = Open();
    ASSERT_NE(form->Document(), nullptr);
    ASSERT_TRUE(form->ValuesRead());
    ASSERT_EQ(ListViewItemCount(form->ListView1), 4);
    EXPECT_EQ(ListViewCellText(form->ListView1, 0, 1), QString());
    EXPECT_EQ(Value(*form, 1), QStringLiteral("327680")) << "the 32-bit value when not 0";
    EXPECT_EQ(Value(*form, 0), QStringLiteral("0"));
    EXPECT_TRUE(form->ButtonSet->isEnabled());
    form->grab().toImage().save(kvrtest::ArtefactPath("preserves_set.png"));

    // Rows follow slot order, so rows 0 to 3 are slots 0, 5, 10 and 33. Setting 1000 on slot 5
    // must also clear the old 0x50000, which would otherwise hide the new value. The 16-bit word
    // gets the low half of larger numbers: 100000 is 0x000186A0, so 0x86A0. Slot 0 comes last,
    // which leaves its old value in entry.Offered after the loop.
    const struct {
        int row;
        const char* text;
        std::uint32_t at16;
        transfertest::Bytes bytes16;
        std::uint32_t at32;
        transfertest::Bytes bytes32;
        const char* shown;
    } cases[] = {
        {1, "1000", 3758, {0x03, 0xE8}, 3736, {0, 0, 0, 0}, "1000"},
        {2, "100000", 368, {0x86, 0xA0}, 284, {0x00, 0x01, 0x86, 0xA0}, "100000"},
        {3, "-32768", 7930, {0x80, 0x00}, 7912, {0xFF, 0xFF, 0x80, 0x00}, "-32768"},
        {0, "-2147483648", 3748, {0x00, 0x00}, 3716, {0x80, 0x00, 0x00, 0x00}, "-2147483648"},
    };
    ValueEntry entry;
    for (const auto& c : cases) {
        Select(*form, c.row);
        entry.Text = QString::fromLatin1(c.text);
        // Cleared in each pass, so the six reads expected below belong to one click.
        logger.ClearRequests();
        form->ButtonSetClick();
        EXPECT_EQ(At(c.at16, 2), c.bytes16) << c.text;
        EXPECT_EQ(At(c.at32, 4), c.bytes32) << c.text;
        EXPECT_EQ(RecordReads(), 6) << "all values read again after " << c.text;
        EXPECT_EQ(Value(*form, c.row), QString::fromLatin1(c.shown));
        EXPECT_EQ(ListViewSelectedIndex(form->ListView1), c.row) << "the selection stays";
    }
    EXPECT_EQ(entry.Offered, QStringLiteral("0")) << "slot 0's value before the write";
}

TEST_F(PreservesSetWindow, AFailureBetweenTheTwoWritesPutsTheOldValueBack)
{
    Use(5);
    Put(3758, {0x03, 0xE8});
    auto form = Open();
    ASSERT_TRUE(form->ValuesRead());
    // Four-byte writes fail while two-byte ones pass, so the 16-bit word can be changed to 2000
    // and then put back to 1000.
    FailRecords(true, 4);
    failing = true;
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    ValueEntry entry;
    entry.Text = QStringLiteral("2000");
    logger.ClearRequests();
    form->ButtonSetClick();
    EXPECT_EQ(entry.Offered, QStringLiteral("1000"));
    ASSERT_FALSE(prompts.Asked().empty());
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Set Preserved Channels"));
    EXPECT_EQ(At(3758, 2), (transfertest::Bytes {0x03, 0xE8})) << "the old 16-bit word is back";
    EXPECT_EQ(At(3736, 4), (transfertest::Bytes {0, 0, 0, 0}));
    EXPECT_EQ(RecordReads(), 6) << "the list shows what the logger holds";
    EXPECT_EQ(Value(*form, 0), QStringLiteral("1000"));
}

TEST_F(PreservesSetWindow, CancelInTheRetryDialogShowsNoValuesAndSetDoesNothing)
{
    Use(1);
    Use(2);
    // Record reads of any length fail from the start, while the configuration still loads. The
    // hook and the scripted answer must precede Open, which already brings up the retry dialog.
    FailRecords(false, 0);
    failing = true;
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    auto form = Open();
    ASSERT_NE(form->Document(), nullptr);
    EXPECT_FALSE(prompts.Asked().empty());
    EXPECT_FALSE(form->ValuesRead());
    ASSERT_EQ(ListViewItemCount(form->ListView1), 2);
    EXPECT_EQ(Value(*form, 0), QStringLiteral("N/A"));
    EXPECT_EQ(Value(*form, 1), QStringLiteral("N/A"));
    // Requests would succeed again from here, so the empty request log shows that Set stops by
    // itself when no values were read.
    failing = false;
    ValueEntry entry;
    entry.Text = QStringLiteral("5");
    logger.ClearRequests();
    form->ButtonSetClick();
    EXPECT_EQ(entry.Shown, 0);
    EXPECT_TRUE(logger.Requests().empty());
}

TEST_F(PreservesSetWindow, NoPreservedChannelsShowTheirRowAndNoSetButton)
{
    auto form = Open();
    ASSERT_NE(form->Document(), nullptr);
    ASSERT_EQ(ListViewItemCount(form->ListView1), 1);
    EXPECT_EQ(ListViewCellText(form->ListView1, 0, 0), QStringLiteral("No preserves configured"));
    EXPECT_FALSE(form->ButtonSet->isEnabled());
}

TEST_F(PreservesSetWindow, ValueDialogRefusesAnEntryAndKeepsTheValue)
{
    std::int32_t value = 42;
    const DisplayUnits units(22, 0, 0, 0);
    TFormPreservesSetValue dialog(nullptr, units, value);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Value"));
    EXPECT_EQ(dialog.EditVal->text(), QStringLiteral("42"));
    dialog.show();
    dialog.grab().toImage().save(kvrtest::ArtefactPath("preserves_set_value.png"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // 3000000000 is above 2147483647, the largest std::int32_t, so the entry is refused with one
    // prompt and value stays 42.
    dialog.EditVal->setText(QStringLiteral("3000000000"));
    dialog.ButtonOKClick();
    EXPECT_EQ(prompts.Asked().size(), 1u);
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("Preserved Channel Value"))) << prompts.Last().Text.toStdString();
    EXPECT_EQ(value, 42);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

} // namespace
