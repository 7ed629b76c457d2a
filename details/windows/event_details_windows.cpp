/*
 * Serves the event details interface with real dialogs: each call builds its window on the stack,
 * runs it through ExecDialog and counts nothing but Accepted as a yes. Log confirmation also
 * translates between raw data blocks and stored records, with RecordOf on the way in and BlockOf
 * on the way out.
 */
#include "details/windows/event_details_windows.h"

#include "app/dialogs/dialog_seam.h"
#include "app/controls/std_controls.h"
#include "details/event_details.h"
#include "details/windows/detail_edit.h"
#include "details/windows/form_details.h"
#include "details/windows/gps_coordinates_editor.h"
#include "details/windows/window_activation.h"

#include <QLabel>

#include <cstring>
#include <memory>
#include <utility>

namespace {

class CDetailsWindows : public IEventDetails {
public:
    bool EditVehicle(QWidget* owner, CVehicle& vehicle) override
    {
        TFormDetailEdit editor(owner, &vehicle);
        return ExecDialog(editor) == QDialog::Accepted;
    }
    bool EditVenue(QWidget* owner, CVenue& venue) override
    {
        TFormDetailEdit editor(owner, &venue);
        return ExecDialog(editor) == QDialog::Accepted;
    }
    void ShowDetails(QWidget* owner, int detailsMask) override
    {
        TFormDetails window(owner, false, detailsMask);
        ExecDialog(window);
    }
    bool EditGpsCoordinates(QWidget* owner, std::int16_t circuitType, CVenue& venue) override
    {
        TFormGpsCoordinateEditor editor(owner, circuitType, venue);
        return ExecDialog(editor) == QDialog::Accepted;
    }
    bool ConfirmDetails(QWidget* owner, int detailsMask, const ConfirmTexts& texts) override
    {
        // Asked just as a report or progress window went: the question comes
        // over its owner active again, not over nothing.
        if (owner != nullptr)
            AwaitActivationBack(*owner->window());
        TFormDetails window(owner, true, detailsMask);
        // An empty text keeps the wording the window set for itself.
        if (!texts.Caption.isEmpty())
            window.setWindowTitle(texts.Caption);
        if (!texts.Label.isEmpty())
            window.LabelConfirm->setText(texts.Label);
        if (!texts.OkCaption.isEmpty())
            window.ButtonOk->setText(texts.OkCaption);
        return ExecDialog(window) == QDialog::Accepted;
    }
    // The retrieval holds blocks: the window works on the stored records
    // that have them, and the chosen records' blocks go back.
    bool ConfirmLogDetails(QWidget* owner, const QString& caption, std::uint32_t serialNumber,
                           LogDetails& details) override
    {
        // The event block only tells whether there is an event: the current one is used whatever
        // the bytes say. Venue and vehicle are looked up by their bytes, and one that is not
        // stored goes to the window as null.
        CEvent* event = details.Event ? GetCurrentEvent() : nullptr;
        CVenue* venue = RecordOf(CVenueVect::Instance(), details.Venue);
        CVehicle* vehicle = RecordOf(CVehicleVect::Instance(), details.Vehicle);
        TFormDetails window(owner, event, venue, vehicle, serialNumber, details.LogFileName, details.Partial);
        if (!caption.isEmpty())
            window.setWindowTitle(caption);
        // Leaving without OK returns before any of the caller's blocks or the file name is
        // changed.
        if (ExecDialog(window) != QDialog::Accepted)
            return false;
        window.GetDetails(event, venue, vehicle, details.LogFileName);
        // A record that is still null after OK clears its block.
        details.Event = BlockOf(event);
        details.Venue = BlockOf(venue);
        details.Vehicle = BlockOf(vehicle);
        return true;
    }

private:
    template <class T>
    static T* RecordOf(const CDetailsFileVect<T>& records, const std::optional<std::vector<std::uint8_t>>& block)
    {
        constexpr std::size_t size = sizeof(*std::declval<T&>().Data);
        // A block that is too short would be read past its end by the comparison below. In a
        // longer one, only the first size bytes count.
        if (!block || block->size() < size)
            return nullptr;
        for (const auto& record : records.Records) {
            // The whole structure must agree byte for byte, so a record edited since the block was
            // made is not found. Of identical records the first wins.
            if (std::memcmp(record->Data.get(), block->data(), size) == 0)
                return record.get();
        }
        return nullptr;
    }
    template <class T>
    static std::optional<std::vector<std::uint8_t>> BlockOf(const T* record)
    {
        if (record == nullptr)
            return std::nullopt;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(record->Data.get());
        // The block is a copy, so later changes to the record do not reach it.
        return std::vector<std::uint8_t>(bytes, bytes + sizeof(*record->Data));
    }
};

} // namespace

void InstallEventDetailsWindows()
{
    static CDetailsWindows windows;
    SetEventDetails(&windows);
}
