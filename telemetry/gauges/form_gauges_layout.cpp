/*
 * Saves and loads a form's gauge layout as one binary stream: a header with an item count, then
 * items that each begin with an integer tag followed by a streamed component. SaveLayout and
 * SaveLayoutAs go through WriteLayout to LayoutBytes, which builds the stream in memory;
 * OpenLayout goes through ReadLayout, which takes items from ReadGauge and places them with
 * AdoptGauge. Gauges, background picture and default font share the item format and are told apart
 * by the tag. Both directions scroll home first, and a load that upgraded gauges makes the next
 * save ask for confirmation.
 */
#include "telemetry/gauges/form_gauges.h"

#include "app/dialogs/dialog_seam.h"
#include "app/files/file_dialogs.h"
#include "config/config_file_save.h"
#include "foundation/file_open.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/component_stream.h"
#include "telemetry/gauges/gauge_image.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_layout_file.h"
#include "telemetry/gauges/gauge_picture.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "telemetry/gauges/gauge_window_items.h"
#include "telemetry/gauges/stream_properties.h"

#include <QFileInfo>
#include <QMenu>
#include <QScrollBar>

#include <istream>
#include <memory>
#include <ostream>

namespace {

// Each call uses its own writer, so the result is exactly one component that can be appended after
// its tag. The trailing callback lets a gauge add data through the same writer; the background and
// font items pass none.
std::string ComponentBytes(const QObject& object, const CStreamClass& streamClass,
                           const std::function<void(CComponentWriter&)>& trailing = {})
{
    CComponentWriter writer;
    WriteComponent(writer, object, streamClass, trailing);
    return writer.Bytes();
}

QString Title(const std::string& fileName)
{
    return AnsiToUnicode(ExtractFileTitle(fileName));
}

} // namespace

// Scrolling moves the child widgets of an area, so their positions match the stored ones only at
// scroll value 0.
void TFormGauges::ScrollHome()
{
    // Positions are written as they are on the unscrolled area.
    auto home = [](QAbstractScrollArea* box) {
        if (box != nullptr) {
            box->horizontalScrollBar()->setValue(0);
            box->verticalScrollBar()->setValue(0);
        }
    };
    home(OutputScrollBox);
    // Input gauges may sit on the output box's client, which is home by now. A parent that is not
    // a scroll area casts to null and is skipped.
    if (InputGaugeParent != OutputScrollBox->Client())
        home(qobject_cast<QAbstractScrollArea*>(InputGaugeParent));
}

// A gauge whose stream class has tag 0 is not stored: nothing is appended and the result is false,
// which keeps the caller's count equal to the items in bytes.
bool TFormGauges::WriteGauge(std::string& bytes, const TTelemetryGauge& gauge) const
{
    const CStreamClass& streamClass = gauge.StreamClass();
    if (streamClass.Tag == 0)
        return false;
    AppendItemTag(bytes, streamClass.Tag);
    // The trailing data must follow the component, because ReadGauge calls ReadComponent first and
    // ReadTrailing after it.
    bytes += ComponentBytes(gauge, streamClass, [&gauge](CComponentWriter& writer) { gauge.WriteTrailing(writer); });
    return true;
}

std::string TFormGauges::LayoutBytes()
{
    ScrollHome();
    std::string items;
    std::int32_t count = 0;
    for (const TTelemetryGauge* gauge : AllGauges())
        count += WriteGauge(items, *gauge) ? 1 : 0;
    if (!m_backgroundImageFile.empty()) {
        TPersistBackgroundImage background;
        background.FileName = m_backgroundImageFile;
        background.Stretch = ImageBackground->Stretch;
        AppendItemTag(items, kTagBackgroundPicture);
        items += ComponentBytes(background, TPersistBackgroundImage::StreamClass());
        ++count;
    }
    if (m_customFontSet) {
        TPersistFont font;
        font.Font = m_defaultFontRecord;
        AppendItemTag(items, kTagDefaultFont);
        items += ComponentBytes(font, TPersistFont::StreamClass());
        ++count;
    }
    // The header is made last because the count is known only now. Five gauges, one of them with
    // tag 0, plus a background and a custom font give 4 + 1 + 1 = 6.
    return LayoutHeaderBytes(count) + items;
}

// Returns false only when the user declines the question about upgraded gauges; the file, the flag
// and the modified state are then left as they were.
bool TFormGauges::WriteLayout(const std::string& fileName)
{
    if (m_upgradedGaugesLoaded) {
        const QString question = QStringLiteral("The layout file \"") + Title(fileName)
            + QStringLiteral("\" contains gauges that have been automatically upgraded.\nThis file will be saved in a "
                             "new format. Older versions of this program will not be able to read the file.\n\nAre "
                             "you sure you want to save the layout file ?");
        if (ShowMessageBox(question, QStringLiteral("Save layout file"), MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
    }
    // All bytes are collected before the save starts, so an exception while streaming a gauge
    // leaves the existing file untouched.
    const std::string bytes = LayoutBytes();
    SaveConfigFileAtomically(
        fileName,
        [&bytes](std::ostream& out) { out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())); },
        LayoutFileLayer != nullptr ? *LayoutFileLayer : SystemConfigFileLayer());
    // Reached only when the save has not thrown. From here the file is in the new format, so the
    // next save has no need to ask again.
    m_upgradedGaugesLoaded = false;
    ClearModified();
    return true;
}

bool TFormGauges::ReadLayout(const std::string& fileName)
{
    const QString title = Title(fileName);
    // Focus is dropped before the gauges are deleted, so a focused gauge handles the loss while it
    // is still a whole object.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    for (TTelemetryGauge* gauge : Gauges())
        delete gauge;
    SetBackgroundImage(std::string());
    // New gauges take their stored positions on an area that must not be scrolled, or they would
    // land off by the scroll offset.
    ScrollHome();

    const std::unique_ptr<std::istream> in = OpenFileForRead(fileName);
    CComponentReader reader(*in);
    const CLayoutHeader header = ReadLayoutHeader(reader);
    // Only a higher version asks; the current one and older ones load directly. The second button
    // is the default, so pressing Enter declines.
    if (header.Version > kLayoutVersion) {
        const QString question = QStringLiteral("The layout file \"") + title
            + QStringLiteral("\" has been saved by a newer version\nof this program.  This layout file may not load "
                             "correctly.\n\nAttempt to load the file anyway ?");
        if (ShowMessageBox(question, QStringLiteral("Loading ") + title, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
            != IDYES)
            return false;
    }
    bool anyUpgraded = false;
    // The count is only a bound: reading stops with the bytes.
    for (std::uint32_t item = 0; item < header.Count; ++item) {
        bool upgraded = false;
        std::unique_ptr<TTelemetryGauge> gauge = ReadGauge(reader, InputGaugeParent, OutputScrollBox->Client(), upgraded);
        anyUpgraded = anyUpgraded || upgraded;
        // Null is a normal result: a background, a font or an unknown tag uses up one item of the
        // count without yielding a gauge.
        if (gauge)
            AdoptGauge(std::move(gauge), true);
    }
    ClearModified();
    // Only a layout that holds upgraded gauges asks before it is saved.
    m_upgradedGaugesLoaded = anyUpgraded;
    return true;
}

// Takes the gauge out of the unique_ptr and leaves its lifetime to the Qt parent, which deletes it
// with its other children. Input gauges belong on InputGaugeParent, all others on the output box's
// client.
void TFormGauges::AdoptGauge(std::unique_ptr<TTelemetryGauge> gauge, bool withFocusEvent)
{
    TTelemetryGauge* adopted = gauge.release();
    adopted->PopupMenu = GaugePopupMenu;
    if (withFocusEvent)
        adopted->OnFocus = OnGaugeFocus;
    if (adopted->GetIsInputGauge()) {
        if (adopted->parentWidget() != InputGaugeParent)
            adopted->setParent(InputGaugeParent);
        if (OnInputGaugeAdded)
            OnInputGaugeAdded(adopted);
    } else if (adopted->parentWidget() != OutputScrollBox->Client()) {
        adopted->setParent(OutputScrollBox->Client());
    }
    // Qt hides a widget when its parent changes, and a child added to a visible parent stays
    // hidden until shown, so this must come after the reparenting.
    adopted->show();
}

// Reads one item, trying the tag as an output gauge first and as an input gauge second. The caller
// owns the result.
std::unique_ptr<TTelemetryGauge> TFormGauges::ReadGauge(CComponentReader& reader, QWidget* inputParent, QWidget* owner,
                                                        bool& upgraded)
{
    upgraded = false;
    const std::int32_t tag = reader.ReadInt32();
    std::unique_ptr<TTelemetryGauge> gauge = CreateGaugeByTag(tag, owner, m_slotIds);
    if (!gauge)
        gauge = CreateInputGaugeByTag(tag, inputParent, m_remoteController, m_slotIds);
    if (!gauge) {
        // Other tags have nothing more: what follows is the next item.
        if (tag == kTagBackgroundPicture)
            ReadBackgroundItem(reader);
        else if (tag == kTagDefaultFont)
            ReadFontItem(reader);
        return nullptr;
    }
    ReadComponent(reader, *gauge, gauge->StreamClass());
    gauge->ReadTrailing(reader);
    // UpgradeGauge looks up its upgrader by this tag, so it has to be set before the call.
    gauge->Tag = tag;
    // The old gauge is read to its end before it is replaced, which leaves the reader at the next
    // item. The old object is destroyed on return.
    if (std::unique_ptr<TTelemetryGauge> newer = UpgradeGauge(*gauge, inputParent, owner)) {
        upgraded = true;
        return newer;
    }
    return gauge;
}

// Null tells the caller to keep the gauge it has; ownership of the gauge passed in stays with the
// caller.
std::unique_ptr<TTelemetryGauge> TFormGauges::UpgradeGauge(TTelemetryGauge& gauge, QWidget* inputParent,
                                                           QWidget* owner)
{
    const GaugeUpgrader upgrader = GaugeUpgraderOf(gauge.Tag);
    if (!upgrader)
        return nullptr;
    return upgrader(gauge, inputParent, owner, m_remoteController, m_slotIds);
}

void TFormGauges::ReadBackgroundItem(CComponentReader& reader)
{
    TPersistBackgroundImage background;
    ReadComponent(reader, background, TPersistBackgroundImage::StreamClass());
    // Since the name is kept even if the picture fails to load, a later save still writes the
    // background item.
    m_backgroundImageFile = background.FileName;
    ImageBackground->Stretch = background.Stretch;
    ImageBackground->SetPicture(QPixmap());
    if (background.FileName.empty())
        return;
    // A picture that cannot be shown leaves the background empty; the name stays.
    try {
        ImageBackground->SetPicture(QPixmap::fromImage(LoadGaugePicture(background.FileName)));
    } catch (const std::exception&) {
    }
}

void TFormGauges::ReadFontItem(CComponentReader& reader)
{
    // A font that cannot be read leaves the default font as it was.
    try {
        TPersistFont font;
        ReadComponent(reader, font, TPersistFont::StreamClass());
        SetDefaultFontRecord(font.Font);
        // Set last, so a font that failed to read does not make the next save write a font item.
        m_customFontSet = true;
    } catch (const std::exception&) {
    }
}

bool TFormGauges::SaveLayout()
{
    if (m_layoutFileName.empty())
        return SaveLayoutAs(std::string());
    return Guarded([&] { WriteLayout(m_layoutFileName); });
}

// An empty name means ask the user. A name passed in is written to directly and does not become
// the form's current file; only a choice in the dialog changes that and the window title.
bool TFormGauges::SaveLayoutAs(const std::string& fileName)
{
    std::string name = fileName;
    if (name.empty()) {
        CQrnSaveDialog dialog(this, QString::fromLatin1(kLayoutFileType), QuarnTelemetryViewFilesDir,
                              TelemetryViewFilesDir, kLayoutFileExtension);
        dialog.SetInitialSelection(Title(m_layoutFileName), -1);
        if (ExecDialog(dialog) == QDialog::Accepted && !dialog.FileName.empty()) {
            name = dialog.FileName;
            m_layoutFileName = name;
            setWindowTitle(Title(name));
        }
    }
    if (name.empty())
        return false;
    return Guarded([&] { WriteLayout(name); });
}

bool TFormGauges::OpenLayout(const std::string& fileName)
{
    if (fileName.empty() || !QFileInfo::exists(AnsiToUnicode(fileName)))
        return false;
    bool read = false;
    // ReadLayout's own answer is carried out through read, because the lambda returns nothing. If
    // the user declines a newer file, the current file name and title therefore stay.
    if (!Guarded([&] { read = ReadLayout(fileName); }) || !read)
        return false;
    m_layoutFileName = fileName;
    setWindowTitle(Title(fileName));
    return true;
}
