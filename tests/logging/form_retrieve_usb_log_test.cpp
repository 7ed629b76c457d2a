/*
 * Exercises the USB log retrieval form against temporary directories that stand in for removable
 * drives. The fixture puts test keys into scoped registry hives, registers a fake source of
 * vehicle records and holds a list of volumes. Each form gets a callback that reads this list, so
 * a test changes the list and calls PollVolumes to imitate drives coming and going. Checks then go
 * through the form's public widgets and result getters.
 */
#include "logging/windows/form_retrieve_usb_log.h"

#include "app/controls/quarn_label.h"
#include "app/controls/std_controls.h"
#include "config/checks/details_records.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"
#include "tests/logging/usb_drive_builder.h"
#include "tests/support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace fs = std::filesystem;

// Vehicles of the details, each a data block with its name and logger serial.
class FakeVehicles : public IDetailsRecords {
public:
    // Registers itself for its whole lifetime and keeps the records it displaced, so the
    // destructor can put them back.
    FakeVehicles() : m_previous(SetDetailsRecords(this)) {}
    ~FakeVehicles() override { SetDetailsRecords(m_previous); }
    // A copy would also restore m_previous when destroyed, ending the registration while the first
    // object is still in use.
    FakeVehicles(const FakeVehicles&) = delete;
    FakeVehicles& operator=(const FakeVehicles&) = delete;

    std::optional<std::vector<std::uint8_t>> GetCurrentVehicleData() const override { return std::nullopt; }
    std::optional<std::vector<std::uint8_t>> GetCurrentVenueData() const override { return std::nullopt; }
    std::vector<std::vector<std::uint8_t>> GetVehicleDataList() const override { return vehicles; }
    std::vector<std::vector<std::uint8_t>> GetVenueDataList() const override { return {}; }
    CVehicle* FindVehicleByDashSerial(std::uint32_t) const override { return nullptr; }
    std::optional<std::vector<std::uint8_t>> GetCurrentEventData() const override { return std::nullopt; }

    // The name starts at offset 0 and the serial sits at offset 144 in host byte order. The zero
    // fill terminates the name, which must stay under 144 bytes or the serial overwrites part of
    // it.
    void Add(const char* name, std::int32_t serial)
    {
        std::vector<std::uint8_t> block(4096, 0);
        std::memcpy(block.data(), name, std::strlen(name));
        std::memcpy(block.data() + 144, &serial, 4);
        vehicles.push_back(block);
    }

    std::vector<std::vector<std::uint8_t>> vehicles;

private:
    IDetailsRecords* m_previous;
};

struct RetrieveUsbLogFormTest : ::testing::Test {
    RetrieveUsbLogFormTest() : hives({dir.filePath("user.db"), dir.filePath("machine.db")})
    {
        const FileSystemLog::UsbLogKeys keys = usbtest::TestKeys();
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.WriteBinaryData("UsbLogKeyMaterial", QByteArray(reinterpret_cast<const char*>(keys.fixedMaterial.data()), 12));
        reg.WriteBinaryData("UsbLogCheck", QByteArray(reinterpret_cast<const char*>(keys.check.data()), 16));
        reg.WriteInteger("UsbLogSerialOffset", static_cast<int>(keys.serialOffset));
    }

    // What the windows list: the volumes the test made.
    RemovableVolumeSource Listed()
    {
        // Captures the fixture, not the list, so every call returns a copy of the volumes as they
        // are then. The form must not outlive the fixture.
        return [this] { return volumes; };
    }

    // Without a log the directory stays empty, which the form reports as "No log data". Volumes
    // are appended, so call order sets their order in the combo box.
    QString Volume(const QString& name, const QString& label, bool withLog, std::uint32_t serial = 12345)
    {
        const QString path = dir.filePath(name);
        fs::create_directories(path.toStdString());
        if (withLog)
            usbtest::Drive(path.toStdString(), serial);
        volumes.push_back({path, "/dev/sd" + name, label});
        return path;
    }

    // Must stay ahead of hives, whose initialiser builds its database paths from this directory;
    // members are constructed in declaration order.
    QTemporaryDir dir;
    CScopedRegistryHives hives;
    FakeVehicles details;
    std::vector<MountedVolume> volumes;
};

TEST_F(RetrieveUsbLogFormTest, WithoutRemovableVolumesNothingCanBeChosen)
{
    TFormRetrieveUSBLog form(nullptr, Listed());
    EXPECT_EQ(form.windowTitle(), "Retrieve USB Log");
    EXPECT_EQ(form.ComboBoxUSBDevices->count(), 0);
    EXPECT_EQ(form.LabelInfo->text(), "");
    EXPECT_FALSE(form.ButtonOK->isEnabled());
    EXPECT_TRUE(form.CheckBoxEraseLog->isChecked());
}

TEST_F(RetrieveUsbLogFormTest, DriveWithALogOfAKnownVehicleIsPreselectedAndNamed)
{
    // Matches the default serial of Volume, so the form can add the name to the device number.
    details.Add("Car A", 12345);
    const QString plain = Volume("a", "", false);
    const QString stick = Volume("b", "STICK", true);
    TFormRetrieveUSBLog form(nullptr, Listed());
    ASSERT_EQ(form.ComboBoxUSBDevices->count(), 2);
    EXPECT_EQ(form.ComboBoxUSBDevices->itemText(0), "Removable Disk (" + plain + ")");
    EXPECT_EQ(form.ComboBoxUSBDevices->itemText(1), "STICK (" + stick + ")");
    // Index 0 holds no log, so the preselection skips it and lands on the second drive.
    EXPECT_EQ(form.ComboBoxUSBDevices->currentIndex(), 1);
    EXPECT_EQ(form.LabelInfo->text(), "Log data from device 12345 (Car A)");
    EXPECT_TRUE(form.ButtonOK->isEnabled());
    form.resize(form.sizeHint());
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("retrieve-usb-log.png"))));

    form.ComboBoxUSBDevices->setCurrentIndex(0);
    EXPECT_EQ(form.LabelInfo->text(), "No log data");
    EXPECT_FALSE(form.ButtonOK->isEnabled());

    // Going back to the drive with a log enables the button again; click() does nothing on a
    // disabled button.
    form.ComboBoxUSBDevices->setCurrentIndex(1);
    // The box starts checked, so clearing it shows that EraseAfterRetrieve follows the user's
    // choice and not the default.
    form.CheckBoxEraseLog->setChecked(false);
    form.ButtonOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.DrivePath(), stick);
    EXPECT_FALSE(form.EraseAfterRetrieve());
}

TEST_F(RetrieveUsbLogFormTest, LogOfAnUnknownLoggerShowsItsSerialAlone)
{
    // Serial 999 differs from the drive's 4321, so no vehicle name follows the number.
    details.Add("Car A", 999);
    Volume("a", "", true, 4321);
    TFormRetrieveUSBLog form(nullptr, Listed());
    EXPECT_EQ(form.LabelInfo->text(), "Log data from device 4321");
}

TEST_F(RetrieveUsbLogFormTest, ListFollowsVolumesAndKeepsTheSelectedDrive)
{
    Volume("a", "A", true);
    TFormRetrieveUSBLog form(nullptr, Listed());
    ASSERT_EQ(form.ComboBoxUSBDevices->currentIndex(), 0);

    // Another drive with a log arrives before it: the selection stays.
    volumes.insert(volumes.begin(), {dir.filePath("z"), "/dev/sdz", "Z"});
    usbtest::Drive(dir.filePath("z").toStdString(), 7);
    form.PollVolumes();
    ASSERT_EQ(form.ComboBoxUSBDevices->count(), 2);
    // The selection follows the drive, not the row: "a" moved from index 0 to 1 when "z" was
    // inserted in front.
    EXPECT_EQ(form.ComboBoxUSBDevices->currentIndex(), 1);

    // The selected drive goes: the first drive with a log is chosen.
    volumes.pop_back();
    // pop_back removed "a", the last entry, leaving "z" with serial 7 as the only candidate.
    form.PollVolumes();
    ASSERT_EQ(form.ComboBoxUSBDevices->count(), 1);
    EXPECT_EQ(form.ComboBoxUSBDevices->currentIndex(), 0);
    EXPECT_EQ(form.LabelInfo->text(), "Log data from device 7");

    volumes.clear();
    form.PollVolumes();
    EXPECT_EQ(form.ComboBoxUSBDevices->count(), 0);
    EXPECT_FALSE(form.ButtonOK->isEnabled());
}

} // namespace
