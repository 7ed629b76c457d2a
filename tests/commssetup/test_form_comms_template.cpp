/*
 * Checks the Communications Setup window from both ends: what it shows for a given settings block,
 * and what OK or Cancel leaves in the document. A test first writes templates or words straight
 * into the document's block through the fixture, then constructs the window over that document and
 * works its controls or calls its handlers. The order matters, because the window takes in the
 * block when it is constructed. Results are read back through the fixture or by comparing the
 * document with a snapshot taken before the window opened.
 */
#include "commssetup/windows/form_comms_template.h"

#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "commssetup/windows/frame_comms_template.h"
#include "config/document/device_config_helper.h"
#include "tests/commssetup/test_form_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace commstest;

class FormCommsTemplate : public ::testing::Test {
protected:
    // Looks the block up in the document image on every call instead of keeping a pointer, so a
    // read after the window has closed sees the block as it is then.
    std::uint8_t* Block()
    {
        std::uint8_t* block = nullptr;
        Document.WriteImage().Edit([&](std::span<std::uint8_t> image) {
            CDeviceConfigT<Dev_WFT>::GetCommsSettings(image, block);
        });
        return block;
    }
    void SetVideoSync(std::int16_t word) { comms_bytes::SetInt16(Block() + TFormCommsTemplate::kVideoSyncOffset, word); }
    std::int16_t VideoSync() { return comms_bytes::Int16(Block() + TFormCommsTemplate::kVideoSyncOffset); }
    // A receiving template on CAN bus 0 in slot 0.
    void AddTemplate()
    {
        CAN_COMMS_SETUP setup;
        setup.SetDeviceType(kCanReceive);
        setup.SetName("Engine");
        DATA_INFO entry;
        entry.SetReceivedChannel(kEngineSpeed);
        setup.SetEntry(0, entry);
        setup.SetChannelCount(0, 1);
        // The CAN templates start behind the room of four serial setups, so this offset is CAN
        // slot 0.
        setup.WriteTo(Block() + 4 * RS232_COMMS_SETUP::kBytes);
    }

    // Declared before the document, so the device type lists are filled before it is built and
    // emptied after it is gone.
    DeviceTypesScope Types;
    CommsDocument Comms;
    setuptest::OverloadedDocument& Document = Comms.Document;
};

TEST_F(FormCommsTemplate, OpensOnTheFirstCanBusWithItsPagesAndAllOfTheBlock)
{
    AddTemplate();
    // Each bus has a two-byte rate word, so 2 * 1 is bus 1; its value 3 must show as 250K below.
    comms_bytes::SetInt16(Block() + TFormCommsTemplate::kBusRatesOffset + 2 * 1, 3);
    // The last bytes of the block lie beyond the templates.
    Block()[TFormCommsTemplate::kSettingsBytes - 1] = 0x5A;
    TFormCommsTemplate form(nullptr, &Document);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Communications Setup"));
    EXPECT_EQ(form.Settings().size(), 556772u);
    EXPECT_EQ(form.Settings().back(), 0x5A);
    const QStringList captions = {QStringLiteral("CAN 0"),   QStringLiteral("CAN 1"),   QStringLiteral("CAN 2-X"),
                                  QStringLiteral("CAN 3-X"), QStringLiteral("CAN 4-X"), QStringLiteral("CAN 5-X"),
                                  QStringLiteral("RS232-1"), QStringLiteral("RS422/485"), QStringLiteral("LIN")};
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(form.PageControl->tabText(i), captions[i]);
    EXPECT_FALSE(form.PageControl->isTabVisible(form.PageControl->indexOf(form.TabSheetDisplay)));
    EXPECT_EQ(form.PageControl->currentWidget(), form.TabSheetInterface[0]);
    EXPECT_EQ(ListViewCellText(form.FrameInterface[0]->ListViewSelector, 0, 1), QStringLiteral("Engine"));
    EXPECT_EQ(form.FrameInterface[1]->ComboBoxCANRate->currentText(), QStringLiteral("250K"));
    // All buses draw on one pool of 64 slots: the template on bus 0 lowers the count shown for bus
    // 1 to 63.
    EXPECT_EQ(form.FrameInterface[1]->LabelAvailable->text(), QStringLiteral("63 available"));
    // The window is never shown, so isVisible() would be false here whatever the page does;
    // isVisibleTo() asks about the control's own state.
    EXPECT_TRUE(form.FrameRS232->ComboBoxRS232BaudRate->isVisibleTo(form.FrameRS232));
    form.resize(760, 520);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("comms-templates-can.png"))));
    form.PageControl->setCurrentWidget(form.TabSheetRS232);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("comms-templates-rs232.png"))));
    form.PageControl->setCurrentWidget(form.TabSheetVideoCapture);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("comms-templates-video.png"))));
    form.ButtonCancel->click();
}

TEST_F(FormCommsTemplate, TheVideoSyncWordTicksItsBusAndUntickingClearsIt)
{
    // The top bit switches the sync on and the low bits hold the bus: 0x8003 is on, bus 3. The
    // cast is needed because the value exceeds the positive range of int16.
    SetVideoSync(static_cast<std::int16_t>(0x8003));
    TFormCommsTemplate form(nullptr, &Document);
    EXPECT_EQ(form.ComboBoxCANBus->count(), 6);
    EXPECT_TRUE(form.CheckBoxVideoSync->isChecked());
    EXPECT_EQ(form.ComboBoxCANBus->currentText(), QStringLiteral("3"));
    EXPECT_TRUE(form.ComboBoxCANBus->isEnabled());
    form.CheckBoxVideoSync->click();
    // Unticking clears the whole word, bus number included, not just the top bit.
    EXPECT_EQ(form.VideoSyncWord(), 0);
    EXPECT_FALSE(form.ComboBoxCANBus->isEnabled());
    form.CheckBoxVideoSync->click();
    form.ComboBoxCANBus->setCurrentIndex(5);
    form.ComboBoxCANBusChange();
    EXPECT_EQ(form.VideoSyncWord(), static_cast<std::int16_t>(0x8005));
    form.ButtonOkClick();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(VideoSync(), static_cast<std::int16_t>(0x8005));

    // The list offers buses 0 to 5, so a stored 9 has no entry and the selection falls back to 0.
    SetVideoSync(static_cast<std::int16_t>(0x8009));
    TFormCommsTemplate beyond(nullptr, &Document);
    EXPECT_EQ(beyond.ComboBoxCANBus->currentText(), QStringLiteral("0")) << "bus 9 is not there";
}

TEST_F(FormCommsTemplate, OkWithoutEditsKeepsTheBlockByteForByte)
{
    AddTemplate();
    SetVideoSync(static_cast<std::int16_t>(0x8002));
    // The channel count check gives the channels their index words; a saved
    // configuration has them already.
    ASSERT_TRUE(Document.GetHelper()->CheckChannelCount(false));
    // Taken after the channel count check; an earlier copy would lack the index words and differ
    // for a reason unrelated to the window.
    const std::vector<std::uint8_t> before(Block(), Block() + TFormCommsTemplate::kSettingsBytes);
    TFormCommsTemplate form(nullptr, &Document);
    form.ButtonOkClick();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(std::memcmp(Block(), before.data(), before.size()), 0);
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

TEST_F(FormCommsTemplate, CancelLeavesTheDocumentEqualAlsoAfterARefusedOk)
{
    AddTemplate();
    const std::unique_ptr<CDeviceConfig> saved = Document.Clone();
    {
        TFormCommsTemplate form(nullptr, &Document);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES);
        form.FrameInterface[0]->ButtonRemoveClick();
        form.CheckBoxVideoSync->click();
        // Shows that the removal took effect in the window, so the equality after Cancel means it
        // was undone.
        EXPECT_EQ(ListViewItemCount(form.FrameInterface[0]->ListViewSelector), 0);
        form.ButtonCancel->click();
    }
    EXPECT_TRUE(Document.IsEqual(*saved));
    EXPECT_EQ(Document.GetIdentLevel(), 0);

    Document.SetOverloaded(true);
    {
        TFormCommsTemplate form(nullptr, &Document);
        kvrtest::ScriptedPrompts prompts;
        // The Yes confirms the removal, the OK dismisses the message that refuses the close.
        prompts.Then(IDYES).Then(IDOK);
        form.FrameInterface[0]->ButtonRemoveClick();
        form.ButtonOkClick();
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("The maximum number of channels has been exceeded.\nYou should "
                                                      "clear some channels and try again."));
        EXPECT_NE(form.result(), QDialog::Accepted);
        // Compared before Cancel is clicked, so it is the refused OK itself that must restore the
        // block.
        EXPECT_TRUE(Document.IsEqual(*saved)) << "the refused close put the block back";
        form.ButtonCancel->click();
    }
    EXPECT_TRUE(Document.IsEqual(*saved));
    Document.SetOverloaded(false);
}

} // namespace
