/*
 * Opens the venue, vehicle and GPS coordinate editors as dialogs that report true only when
 * accepted, and passes ShowDetails on to the event details that were in place before the
 * installation.
 */
#include "details/windows/details_windows.h"

#include "app/dialog_seam.h"
#include "details/event_details.h"
#include "details/windows/detail_edit.h"
#include "details/windows/gps_coordinates_editor.h"

namespace {

class CDetailsWindows : public IEventDetails {
public:
    explicit CDetailsWindows(IEventDetails& detailsWindow) : m_detailsWindow(detailsWindow) {}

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
    void ShowDetails(QWidget* owner, int detailsMask) override { m_detailsWindow.ShowDetails(owner, detailsMask); }
    bool EditGpsCoordinates(QWidget* owner, std::int16_t circuitType, CVenue& venue) override
    {
        TFormGpsCoordinateEditor editor(owner, circuitType, venue);
        return ExecDialog(editor) == QDialog::Accepted;
    }

private:
    IEventDetails& m_detailsWindow; // the stand-in, until the details window is built
};

} // namespace

void InstallDetailsWindows()
{
    // Being static, the object is built on the first call only, around the event details installed
    // then. A later call installs the same object again instead of wrapping it around itself.
    static CDetailsWindows windows(GetEventDetails());
    SetEventDetails(&windows);
}
