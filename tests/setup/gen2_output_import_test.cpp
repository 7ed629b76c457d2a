// The outputs of second-generation KVR files reach their output pins through
// the output mode factory.
#include "calibration/calibration_model.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "config/file/cfg_convert_vect.h"
#include "config/file/device_config_filer.h"
#include "conversion/converter_chains.h"
#include "conversion/gen2_output_modes.h"
#include "setup/outputs/gen2_output_import.h"
#include "setup/setup_services.h"
#include "tests/conversion/kvr16_file.h"
#include "tests/setup/gen2_output_checks.h"
#include "tests/setup/output_mode_test_support.h"
#include "tests/support/scripted_prompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>

namespace {

using KvrDocument = CDeviceConfigT<Dev_WFT>;

// Opens older files as the program does, the setup's services installed.
class Gen2Outputs : public ::testing::Test {
protected:
    Gen2Outputs()
    {
        SetFilerQuietMode([] { return true; }, [](const QString&) {});
        InstallCalibrationModel();
        InstallConverterChains();
        InstallSetupServices();
    }
    ~Gen2Outputs() override
    {
        SetGen2OutputModeLoader({});
        SetAuxiliaryModeMaker(nullptr);
        SetCfgConvertVectFactory(nullptr);
        SetFilerQuietMode(nullptr, nullptr);
    }

    std::string Path(const char* name) const { return QDir(m_folder.path()).filePath(QString::fromLatin1(name)).toStdString(); }

    QTemporaryDir m_folder;
};

TEST_F(Gen2Outputs, AVersion16FileOpensWithEveryOutputsModeAndSettingsAndSavesThem)
{
    ASSERT_TRUE(kvr16::Write(Path("car.K16"), kvr16::Image(kvr16::EveryMode(), kvr16::EveryModeSync())));
    KvrDocument document;
    {
        kvrtest::ScriptedPrompts prompts; // no script: any message fails the test
        bool converted = false;
        ASSERT_TRUE(document.GetFiler()->Load(Path("car.K16"), &converted, nullptr));
        EXPECT_TRUE(converted);
    }
    setuptest::ExpectEveryGen2Mode(document.GetRootDevice());

    // Saved in the current version, the outputs come back from the file.
    document.GetFiler()->Save(Path("car.K17"));
    KvrDocument reopened;
    ASSERT_TRUE(reopened.GetFiler()->Load(Path("car.K17"), nullptr, nullptr));
    setuptest::ExpectEveryGen2Mode(reopened.GetRootDevice());
}

TEST_F(Gen2Outputs, AnOutputOfAModeNoFactoryMakesIsNamedAndTheOthersAreKept)
{
    std::vector<kvr16::Output> outputs(3);
    outputs[0] = {.Mode = 3, .DutyChannel = 303};
    outputs[1] = {.Mode = 9, .DutyChannel = 309};
    outputs[2] = {.Mode = -1, .DutyChannel = 310};
    ASSERT_TRUE(kvr16::Write(Path("odd.K16"), kvr16::Image(outputs)));
    KvrDocument document;
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    ASSERT_TRUE(document.GetFiler()->Load(Path("odd.K16"), nullptr, nullptr));

    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Import Configuration"));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    const std::vector<IQuarnDevice*>& slaves = InterfaceOf<ISlaveDevicesMgr>(document.GetRootDevice())->GetSlaves();
    ASSERT_EQ(slaves.size(), 1u);
    std::vector<IOutputPin*> pins;
    InterfaceOf<IPinsManager>(slaves[0])->GetOutputPins(pins);
    ASSERT_GE(pins.size(), 3u);
    const QString owner = QStringLiteral("Primary");
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The following outputs could not be imported: their output mode is not known.\n\n")
                  + QString::fromStdString(pins[1]->GetPinName()) + QStringLiteral(" of ") + owner + QLatin1Char('\n')
                  + QString::fromStdString(pins[2]->GetPinName()) + QStringLiteral(" of ") + owner
                  + QStringLiteral("\n\nYou will need to configure these outputs manually."));
    ASSERT_NE(pins[0]->GetAuxiliaryMode(), nullptr);
    EXPECT_EQ(pins[0]->GetAuxiliaryMode()->GetMode(), 3);
    EXPECT_EQ(pins[1]->GetAuxiliaryMode(), nullptr);
    EXPECT_EQ(pins[2]->GetAuxiliaryMode(), nullptr);
}

TEST(Gen2OutputMode, ALoadedModeReplacesTheOldOneAndAnUnknownOneRemovesIt)
{
    setuptest::OutputModeTree tree;
    IOutputPin& pin = *tree.Outputs.at(0);
    std::vector<std::uint8_t> record(40, 0);
    std::vector<std::uint8_t> sync(200, 0);
    kvr16::Put16(record, 20, 4);
    kvr16::Put16(record, 10, 321);
    ASSERT_TRUE(LoadGen2OutputMode(pin, record, sync));
    ASSERT_NE(pin.GetAuxiliaryMode(), nullptr);
    EXPECT_EQ(pin.GetAuxiliaryMode()->GetMode(), 4);
    EXPECT_EQ(InterfaceOf<IFrequencyAuxiliaryMode>(pin.GetAuxiliaryMode())->GetFreqChannel().ID, 321);

    kvr16::Put16(record, 20, 0);
    EXPECT_FALSE(LoadGen2OutputMode(pin, record, sync));
    EXPECT_EQ(pin.GetAuxiliaryMode(), nullptr);
}

} // namespace
