#pragma once

class TImageList;

// Indices of the menu and tool bar images.
enum MainMenuImage : int {
    ImageOpen = 0,
    ImageSave,
    ImageEditDetails,
    ImageCheckChannels,
    ImageConfigSummary,
    ImageDevices,
    ImageLogging,
    ImageDisplay,
    ImageAlarms,
    ImageSendConfiguration,
    ImageGetLoggedData,
    ImageZeroSensors,
    ImageMonitorChannels,
    ImageSimulate,
    ImageHelpTopics,
    ImageGetConfiguration,
    MainMenuImageCount
};

// Adds the images, in index order.
void FillMainMenuImages(TImageList& images);
