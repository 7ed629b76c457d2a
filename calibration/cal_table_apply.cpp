/*
 * Loads a calibration table, held as real engineering values, into a pin. ApplyToPin first refuses
 * a table the pin cannot take, then picks the gain and the method, converts the points and stores
 * them as rows. The gain and method come before the input conversion, which learns of them only
 * through the pin. No row is written until every point has converted. Unusable tables throw, while
 * limited values and gain mismatches are only reported through the flags and the warnings text.
 */
#include "calibration/cal_table_file.h"

#include "calibration/measurement_methods.h"
#include "channels/dictionary/channel_list_entry.h"
#include "device/calibration_interfaces.h"
#include "device/device_pin.h"
#include "device/hardware_checks.h"
#include "device/interface_id.h"
#include "device/pin_calibration_check.h"
#include "foundation/clamped_rounding.h"
#include "platform/conversion_errors.h"

#include <cmath>

namespace {

constexpr int kMethodListEnd = 14;
constexpr int kLambdaMethod = 7;
constexpr int kLambdaInputType = 3;

// Walks the pin type's list of offered methods up to its end marker. The marker is tested first,
// so a method equal to 14 never matches.
bool PinMeasuresMethod(const IInputPin& pin, std::int32_t method)
{
    const int inputType = pin.GetInputType();
    // This one pairing is accepted without consulting the list.
    if (method == kLambdaMethod && inputType == kLambdaInputType)
        return true;
    for (int index = 0;; ++index) {
        const int offered = PinTypeMeasurementKind(inputType, index);
        if (offered == kMethodListEnd)
            return false;
        if (offered == method)
            return true;
    }
}

} // namespace

void CKvrCalTable::ApplyToPin(IInputPin* pin, bool& clipped, bool& truncated, std::string& warnings) const
{
    clipped = false;
    truncated = false;
    CHANNEL_LIST_ENTRY entry {};
    if (!pin || !pin->GetChannelEntry(&entry))
        throw EConvertError("The pin has no channel to load the calibration into.");
    if (!PinMeasuresMethod(*pin, MeasurementMethod))
        throw EInvalidTableMethod();
    if (OutputUnits.GetDataType() != entry.DataType)
        throw EInvalidTableDataType();

    // A pin without a calibration gets a default one, so that there is a table to fill below.
    if (!IsPinCalibrated(pin))
        CreateDefaultCalibrationForPin(*pin);

    if (auto* table = InterfaceOf<ICalTableStyleCalibration>(pin->GetCalibration())) {
        // Checked before the range or method is touched, so an oversized table leaves both as they
        // were.
        if (static_cast<int>(Points.size()) > table->GetMaxRows())
            throw EConvertError("Calibration table contains too many rows.");
        if (HasGain) {
            // The first range stays selected when no listed gain matches.
            pin->SetRange(0);
            CGexnetAVPinParameters parameters;
            const bool hasRanges = GetInputPinRange(pin, parameters) && !parameters.Gains.empty();
            if (hasRanges) {
                bool found = false;
                for (std::size_t i = 0; i < parameters.Gains.size() && !found; ++i) {
                    // The gain's position in the list is the range number: with gains 1, 2 and 4,
                    // a table gain of 2 selects range 1. The tolerance allows for inexact doubles.
                    if (std::fabs(parameters.Gains[i] - Gain) < 0.001) {
                        pin->SetRange(static_cast<std::int16_t>(i));
                        found = true;
                    }
                }
                // A gain of about 1 needs no adjustable range, so a pin without ranges gets a
                // warning only for other gains.
                if (!found)
                    warnings += "This calibration was designed with an input range not supported by this pin.";
            } else if (std::fabs(Gain - 1.0) > 0.001) {
                warnings += "This calibration was designed for a pin with an adjustable input range. "
                            "The selected pin does not support input range adjustment.";
            }
        }

        // With exponent -2 the scale is 100: an output of 12.34 becomes raw 1234, while 400
        // becomes 40000 and is limited to 32767, which sets truncated.
        const double scale = std::pow(10.0, -entry.DecimalExponent);
        std::vector<double> outputs;
        outputs.reserve(Points.size());
        for (const CalPoint& point : Points) {
            double raw = point.second * scale;
            std::int16_t limited = 0;
            if (DoubleToInt16Clamped(raw, limited)) {
                raw = limited;
                truncated = true;
            }
            outputs.push_back(raw);
        }

        pin->SetMethod(static_cast<std::int16_t>(MeasurementMethod));

        std::vector<std::int32_t> devices;
        devices.reserve(Points.size());
        for (const CalPoint& point : Points) {
            std::int32_t device = 0;
            bool limited = false;
            if (!EngineeringToDeviceValue(pin, point.first, device, limited))
                throw EConvertError("Cannot convert all table inputs to device values.");
            clipped = clipped || limited;
            devices.push_back(device);
        }
        for (std::size_t j = 0; j < Points.size(); ++j) {
            table->SetDeviceValue(static_cast<int>(j), devices[j]);
            table->SetChannelValue(static_cast<int>(j), static_cast<std::int32_t>(RoundToNearest(outputs[j])));
        }
        table->SetRowCount(static_cast<std::int16_t>(Points.size()));
    }
    // The rows now come from a loaded table, so the calibration is marked custom, where
    // SetSensorRows clears that mark for its fixed shapes.
    if (ICalibration* calibration = pin->GetCalibration())
        calibration->SetCustom(true);
}
