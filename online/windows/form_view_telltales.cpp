/*
 * Shows the tell-tale items of the logger's configuration in a grid, one row per item, with the
 * value recorded for each. Start reads the configuration first, then the values, then fills the
 * grid in two passes: FillItems creates the rows and tags them with channel and item numbers, and
 * FillValues uses those tags to place the values. The configuration in m_config and the values in
 * m_values are kept between calls, so clearing can re-read the values and run both passes again
 * without reading the configuration a second time. Printing works from the text in the grid, not
 * from the device.
 */
#include "online/windows/form_view_telltales.h"

#include "app/help/html_help.h"
#include "app/printing/report_printer.h"
#include "app/dialogs/select_printer.h"
#include "comms/command_words.h"
#include "comms/dash_comms.h"
#include "comms/memory_areas.h"
#include "config/tree/calc_item_sections.h"
#include "device/device_config.h"
#include "foundation/grid_helpers.h"
#include "foundation/prompt.h"
#include "online/telltale_rows.h"
#include "platform/ansi_text.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

constexpr int kColumns = 4;
// Tag for body cells that carry no channel or item number. FillValues skips a row whose tags are
// negative, so a row that was set up but never filled gets no value.
constexpr int kNoObject = -1;

} // namespace

// The base class receives Start as a callback before the members below it exist, so it must not be
// run during base construction. The reader set here is a default that SetConfigReader can replace,
// which has to happen before the dialog is shown to have any effect on Start.
TFormViewTelltales::TFormViewTelltales(QWidget* owner)
    : TStartOnShowDialog(owner, [this] { Start(); }), m_reader(LoggerConfigReader()), m_access("View Tell-tale Values")
{
    setObjectName("FormViewTelltales");
    setWindowTitle(QStringLiteral("View Tell-tale Values"));
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setAccessibleName(QStringLiteral("Tell-tale Values"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setMinimumSize(520, 260);

    ButtonClose = new QPushButton(QStringLiteral("Close"), this);
    ButtonClose->setObjectName("ButtonClose");
    ButtonClose->setDefault(true);
    ButtonHelp = new QPushButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName("ButtonHelp");
    ButtonClear = new QPushButton(QStringLiteral("Cl&ear"), this);
    ButtonClear->setObjectName("ButtonClear");
    ButtonPrint = new QPushButton(QStringLiteral("&Print"), this);
    ButtonPrint->setObjectName("ButtonPrint");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ButtonClose);
    buttons->addWidget(ButtonHelp);
    buttons->addSpacing(12);
    buttons->addWidget(ButtonClear);
    buttons->addWidget(ButtonPrint);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(buttons);

    connect(ButtonClose, &QPushButton::clicked, this, [this] { done(1); });
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ApplicationHelpContext(kHelpTopic); });
    connect(ButtonClear, &QPushButton::clicked, this, &TFormViewTelltales::ButtonClearClick);
    connect(ButtonPrint, &QPushButton::clicked, this, &TFormViewTelltales::ButtonPrintClick);

    ScaleAndFitGrid(*StringGrid1, false);
    InitGrid();
    // There is nothing to print yet; FillItems enables the button once the grid has at least one
    // item row.
    ButtonPrint->setEnabled(false);
}

// Defined here because the header only forward-declares CDeviceConfig, and the unique_ptr member
// needs the complete type to delete it.
TFormViewTelltales::~TFormViewTelltales() = default;

// Puts the grid into its state before any data: a single blank, disabled cell without a header
// row. Start later tests the enabled flag, which FillItems sets.
void TFormViewTelltales::InitGrid()
{
    StringGrid1->setColumnCount(1);
    StringGrid1->setRowCount(1);
    SetGridFixedRows(*StringGrid1, 0);
    SetGridCell(*StringGrid1, 0, 0, QString());
    StringGrid1->setShowGrid(true);
    StringGrid1->setEnabled(false);
    ClearGridSelection(*StringGrid1);
}

// Gives null when no configuration has been read or when its image yields no min/max settings.
// FillItems treats null as zero items and FillValues returns at once.
const std::uint8_t* TFormViewTelltales::Section() const
{
    const std::uint8_t* block = nullptr;
    if (!m_config || !GetMinMaxSettings(m_config->GetConstImage(), block))
        return nullptr;
    return block;
}

void TFormViewTelltales::Start()
{
    if (!ReadOnlineConfig(m_reader, m_config)) {
        reject();
        return;
    }
    if (telltale_view::ItemCount(Section()) == 0) {
        ShowMessageBox(QStringLiteral("The configuration read from the KVR contains no tell-tale items"),
                       windowTitle(), MB_OK | MB_ICONINFORMATION);
        reject();
        return;
    }
    const bool done = m_access.Retry([this] { m_valuesRead = ReadValues(); });
    // Released before the result is looked at, so the device access is given up on the failure
    // path as well.
    m_access.Release();
    if (!done) {
        reject();
        return;
    }
    FillItems();
    FillValues();
    if (StringGrid1->isEnabled())
        StringGrid1->setFocus();
}

// Reads two areas of equal size and joins them: the first fills the front of m_values, the second
// starts at index kValuesPerArea. m_values has room for 40, so kValuesPerArea must not exceed 20.
// Both reads go to local vectors first, so m_values changes only after both have returned and
// never holds a mix of old and new halves.
bool TFormViewTelltales::ReadValues()
{
    std::vector<std::int16_t> first(telltale_view::kValuesPerArea), more(telltale_view::kValuesPerArea);
    m_access.Read16(LoggingArea::TellTales, 0, first);
    m_access.Read16(LoggingArea::TellTalesMore, 0, more);
    std::copy(first.begin(), first.end(), m_values.begin());
    std::copy(more.begin(), more.end(), m_values.begin() + telltale_view::kValuesPerArea);
    return true;
}

// The row count includes the header, so 5 items need rows = 6. Body cells are reset to a blank and
// to kNoObject, which removes tags left from an earlier fill.
void TFormViewTelltales::SetupGridColumns(int rows)
{
    StringGrid1->setColumnCount(kColumns);
    StringGrid1->setRowCount(rows);
    SetGridFixedRows(*StringGrid1, 1);
    const char* headers[kColumns] = {"Name", "Abbreviation", "Min./Max.", "Value"};
    for (int column = 0; column < kColumns; ++column)
        SetGridCell(*StringGrid1, column, 0, QString::fromLatin1(headers[column]));
    // Three widths for four columns: the last column gets its width from StretchLastGridColumn in
    // FillItems. If the caption "Abbreviation" measured 75 pixels, its column would become 75 + 12
    // = 87 instead of 80.
    const int widths[] = {195, 80, 120};
    // A header never narrower than its caption.
    for (int column = 0; column < 3; ++column)
        StringGrid1->setColumnWidth(column, std::max(widths[column], StringGrid1->fontMetrics().horizontalAdvance(
                                                                         QString::fromLatin1(headers[column])) + 12));
    for (int row = 1; row < rows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            SetGridCell(*StringGrid1, column, row, QStringLiteral(" "));
            SetGridObject(*StringGrid1, column, row, kNoObject);
        }
    }
    StringGrid1->setShowGrid(true);
}

void TFormViewTelltales::FillItems()
{
    ClearStringGrid(*StringGrid1);
    const std::uint8_t* section = Section();
    const int count = section ? telltale_view::ItemCount(section) : 0;
    if (count > 0) {
        SetupGridColumns(count + 1);
        // Passing null for the values builds the rows for their names and kinds; FillValues builds
        // them again with the values.
        const std::vector<telltale_view::TelltaleRow> rows =
            telltale_view::BuildTelltaleRows(section, m_config->GetChannelList(), nullptr);
        int row = 1;
        for (const telltale_view::TelltaleRow& item : rows) {
            SetGridCell(*StringGrid1, 0, row, AnsiToUnicode(item.Name));
            SetGridCell(*StringGrid1, 1, row, AnsiToUnicode(item.Abbreviation));
            SetGridCell(*StringGrid1, 2, row, QString::fromLatin1(item.Kind.c_str()));
            // These two tags are what FillValues reads back: the channel sits in column 0 and the
            // item number in column 3. Moving either one means changing both methods.
            SetGridObject(*StringGrid1, 0, row, static_cast<int>(item.Channel));
            SetGridObject(*StringGrid1, 3, row, item.Item);
            ++row;
        }
        StringGrid1->setCurrentCell(1, 0);
        ButtonPrint->setEnabled(true);
    }
    StretchLastGridColumn(*StringGrid1);
    StringGrid1->setEnabled(true);
}

// Needs the rows and tags made by FillItems. If the values have not been read, the rows are built
// with a null value pointer.
void TFormViewTelltales::FillValues()
{
    const std::uint8_t* section = Section();
    if (!section)
        return;
    const int count = telltale_view::ItemCount(section);
    const std::vector<telltale_view::TelltaleRow> rows = telltale_view::BuildTelltaleRows(
        section, m_config->GetChannelList(), m_valuesRead ? m_values.data() : nullptr);
    for (int row = 1; row < StringGrid1->rowCount(); ++row) {
        const int channel = GetGridObject(*StringGrid1, 0, row).toInt();
        const int item = GetGridObject(*StringGrid1, 3, row).toInt();
        // Passes over rows left at kNoObject and item numbers outside the section, for example
        // item 5 when count is 5.
        if (channel <= 0 || item < 0 || item >= count)
            continue;
        for (const telltale_view::TelltaleRow& built : rows) {
            // Matched by item number, not by position, so the grid need not be in the same order
            // as the built rows.
            if (built.Item == item)
                SetGridCell(*StringGrid1, 3, row, AnsiToUnicode(built.Value));
        }
    }
}

// Writes the clear command to a control word and polls that word until it reads 0, which counts as
// the logger having carried it out. Success is reported only if the device access completed and
// the word went to 0. "No" is the default answer to the question.
void TFormViewTelltales::ButtonClearClick()
{
    if (ShowMessageBox(QStringLiteral("Are you sure you wish to clear the telltale data ?"), windowTitle(),
                       MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2)
        != IDYES)
        return;
    bool cleared = false;
    const bool done = m_access.Retry([this, &cleared] {
        const std::uint16_t command = LoggingControl::ClearTellTales;
        m_access.Comms().WriteSwapped(reinterpret_cast<const std::uint8_t*>(&command), 2, MemoryArea::Control,
                                      LoggingControl::ClearTellTalesOffset);
        // Reset inside the lambda so that a repeated attempt does not start with the result of an
        // earlier one.
        cleared = false;
        // Waits before each read: 40 polls of 250 ms give the logger about 10 seconds. The loop
        // ends early at the first 0.
        for (int poll = 0; poll < kClearPolls && !cleared; ++poll) {
            m_access.Wait(kClearPollMs);
            std::vector<std::int16_t> word(1);
            m_access.Read16(MemoryArea::Control, LoggingControl::ClearTellTalesOffset, word);
            cleared = word[0] == 0;
        }
        // Runs whether or not the command was taken, so the grid shows what the logger holds now
        // even when the failure message follows.
        m_valuesRead = ReadValues();
        FillItems();
        FillValues();
    });
    m_access.Release();
    if (done && cleared)
        ShowMessageBox(QStringLiteral("The telltale values have been cleared."), windowTitle(),
                       MB_OK | MB_ICONINFORMATION);
    else
        ShowMessageBox(QStringLiteral("The telltale values could not be cleared."), windowTitle(),
                       MB_OK | MB_ICONWARNING);
}

void TFormViewTelltales::ButtonPrintClick()
{
    // Created just to ask whether a printer exists; the dialog itself is not shown here.
    TFormSelectPrinter printers(nullptr);
    if (!printers.HasPrinters())
        return;
    ReportPrinter report(UnicodeToAnsi(QGuiApplication::applicationDisplayName()) + " - Tell-tales Report");
    std::vector<ReportRow> rows;
    // Starts at 1 to leave out the grid's header, since WriteReport prints its own.
    for (int row = 1; row < StringGrid1->rowCount(); ++row) {
        ReportRow cells;
        for (int column = 0; column < 4; ++column)
            cells[static_cast<std::size_t>(column)] = UnicodeToAnsi(GetGridCell(*StringGrid1, column, row));
        rows.push_back(cells);
    }
    const QString printed = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    WriteReport(report, rows, UnicodeToAnsi(printed));
}

void TFormViewTelltales::WriteReport(ReportCanvas& report, const std::vector<ReportRow>& rows,
                                     const std::string& printed)
{
    constexpr int kUnderline = 2;
    report.BeginDoc();
    report.WriteFormat("Date Printed : %s\n\n", printed.c_str());
    report.AddFontStyle(kUnderline);
    report.Write(telltale_view::TelltaleReportLine("Name", "Abbrev.", "Min./Max.", "Value"));
    report.RemoveFontStyle(kUnderline);
    // The underline is switched on just before the last row, which closes the table with a rule.
    // With 3 rows that is i = 2, as 2 + 1 == 3. With no rows, just the underlined header is
    // printed.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + 1 == rows.size())
            report.AddFontStyle(kUnderline);
        report.Write(telltale_view::TelltaleReportLine(rows[i][0], rows[i][1], rows[i][2], rows[i][3]));
    }
    report.RemoveFontStyle(kUnderline);
    report.EndDoc();
}
