/*
 * Installing the calibration services comes down to installing the calibration model.
 */
#include "app/shell/calibration_services.h"

#include "calibration/calibration_model.h"

void InstallCalibrationServices()
{
    InstallCalibrationModel();
}
