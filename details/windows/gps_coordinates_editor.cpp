/*
 * Lists a venue's GPS points and lets the user add, edit, remove and reorder them and choose the
 * notation they are shown in. The helper owns the working list: changes go to it first, then the
 * rows are rebuilt from it, and OK calls its Save. Each row carries a raw pointer to its point, so
 * rows must not be used once the helper's list has changed until RefreshList has run. Rebuilding
 * drops the selection, which is why handlers take the selected point beforehand, select a row
 * again where one should stay marked, and update the buttons last.
 */
#include "details/windows/gps_coordinates_editor.h"

#include "app/controls/quarn_label.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "app/controls/list_view.h"
#include "details/details_file.h"
#include "details/windows/gps_coordinates.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace {

// addItem stores its extra value under Qt::UserRole, so findData and currentData have to ask for
// this same role to get the notation code back.
constexpr int kNotationRole = Qt::UserRole;

// The point a row stands for; the helper's list holds the reference.
CGpsCoordinates* RowPoint(const QTreeWidgetItem* item)
{
    return item == nullptr ? nullptr
                           : static_cast<CGpsCoordinates*>(item->data(0, TListView::DataRole).value<void*>());
}

} // namespace

// The helper is made in the initialiser list because FormCreate loads through it, and Build must
// come before the calls that fill labels and lists.
TFormGpsCoordinateEditor::TFormGpsCoordinateEditor(QWidget* owner, int circuitType, CVenue& venue)
    : QDialog(owner), m_helper(CreateGpsCoordinateHelper(venue, circuitType))
{
    Build();
    LabelVenueName->setText(AnsiToUnicode(venue.GetDisplayName()));
    ShowVenueType(circuitType);
    FormCreate();
}

// Member m_helper is destroyed after this body but before the QDialog base deletes its child
// widgets, so without the clear the rows would outlive the points for a while.
TFormGpsCoordinateEditor::~TFormGpsCoordinateEditor()
{
    // The rows point into the helper's points: they go first.
    ListViewGpsCoordinates->clear();
}

void TFormGpsCoordinateEditor::Build()
{
    setObjectName(QStringLiteral("FormGpsCoordinateEditor"));
    setWindowTitle(QStringLiteral("GPS Coordinates Editor"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(560, 360);

    auto* group = new QGroupBox(QStringLiteral("GPS Coordinates"), this);
    group->setGeometry(8, 8, 544, 308);
    auto* nameCaption = new QLabel(QStringLiteral("Venue Name :"), group);
    nameCaption->setGeometry(12, 22, 110, 21);
    LabelVenueName = new TQuarnLabel(group);
    LabelVenueName->setObjectName(QStringLiteral("LabelVenueName"));
    LabelVenueName->setGeometry(126, 22, 404, 21);
    auto* typeCaption = new QLabel(QStringLiteral("Venue Type :"), group);
    typeCaption->setGeometry(12, 46, 110, 21);
    LabelVenueType = new TQuarnLabel(group);
    LabelVenueType->setObjectName(QStringLiteral("LabelVenueType"));
    LabelVenueType->setGeometry(126, 46, 404, 21);
    auto* formatCaption = new QLabel(QStringLiteral("&Coordinate Format :"), group);
    formatCaption->setGeometry(12, 72, 120, 21);
    ComboBoxFormat = new TStdComboBox(group);
    ComboBoxFormat->setObjectName(QStringLiteral("ComboBoxFormat"));
    ComboBoxFormat->setGeometry(136, 72, 200, 22);
    formatCaption->setBuddy(ComboBoxFormat);

    ListViewGpsCoordinates = new TListView(group);
    ListViewGpsCoordinates->setObjectName(QStringLiteral("ListViewGpsCoordinates"));
    ListViewGpsCoordinates->setGeometry(12, 102, 430, 194);
    ListViewGpsCoordinates->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Latitude"),
                                             QStringLiteral("Longitude")});
    ListViewGpsCoordinates->setRootIsDecorated(false);
    ListViewGpsCoordinates->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewGpsCoordinates->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewGpsCoordinates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Last-section stretching is turned off so that only the name column takes the spare width and
    // the two coordinate columns keep their 110 pixels.
    ListViewGpsCoordinates->header()->setStretchLastSection(false);
    ListViewGpsCoordinates->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListViewGpsCoordinates->setColumnWidth(1, 110);
    ListViewGpsCoordinates->setColumnWidth(2, 110);
    ListViewGpsCoordinates->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    ListViewGpsCoordinates->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);

    // These buttons share one column with a step of 29 pixels: 102, 131, 160, 189 and 218.
    // Auto-default is off so that Enter goes to OK and not to a focused list button.
    const auto button = [group](const char* caption, const char* name, int top) {
        auto* b = new TStdButton(QString::fromLatin1(caption), group);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(452, top, 80, 23);
        b->setAutoDefault(false);
        return b;
    };
    ButtonAdd = button("&Add...", "ButtonAdd", 102);
    ButtonEdit = button("&Edit...", "ButtonEdit", 131);
    ButtonRemove = button("&Remove", "ButtonRemove", 160);
    ButtonMoveDown3D = new QToolButton(group);
    ButtonMoveDown3D->setObjectName(QStringLiteral("ButtonMoveDown3D"));
    ButtonMoveDown3D->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    ButtonMoveDown3D->setToolTip(QStringLiteral("Move Down"));
    // The two arrows split one button's width: 452 to 490 and 494 to 532, ending where the
    // 80-pixel buttons end.
    ButtonMoveDown3D->setGeometry(452, 189, 38, 23);
    ButtonMoveUp3D = new QToolButton(group);
    ButtonMoveUp3D->setObjectName(QStringLiteral("ButtonMoveUp3D"));
    ButtonMoveUp3D->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    ButtonMoveUp3D->setToolTip(QStringLiteral("Move Up"));
    ButtonMoveUp3D->setGeometry(494, 189, 38, 23);
    ButtonRemoveAll = button("R&emove All", "ButtonRemoveAll", 218);
    setTabOrder(ComboBoxFormat, ListViewGpsCoordinates);
    setTabOrder(ListViewGpsCoordinates, ButtonAdd);
    setTabOrder(ButtonAdd, ButtonEdit);
    setTabOrder(ButtonEdit, ButtonRemove);
    setTabOrder(ButtonRemove, ButtonMoveDown3D);
    setTabOrder(ButtonMoveDown3D, ButtonMoveUp3D);
    setTabOrder(ButtonMoveUp3D, ButtonRemoveAll);

    ButtonOk = new TStdButton(QStringLiteral("&OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setGeometry(311, 328, 75, 23);
    ButtonOk->setDefault(true);
    ButtonCancel = new TStdButton(QStringLiteral("&Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(394, 328, 75, 23);
    ButtonCancel->setAutoDefault(false);
    ButtonHelp = new TStdButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    ButtonHelp->setGeometry(477, 328, 75, 23);
    ButtonHelp->setAutoDefault(false);

    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // filling the combo does not run the change handler.
    connect(ComboBoxFormat, qOverload<int>(&QComboBox::activated), this,
            [this](int) { ComboBoxFormatChange(); });
    connect(ListViewGpsCoordinates, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem*, int) { ListViewGpsCoordinatesClick(); });
    connect(ListViewGpsCoordinates, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { ListViewGpsCoordinatesDblClick(); });
    connect(ButtonAdd, &QPushButton::clicked, this, &TFormGpsCoordinateEditor::ButtonAddClick);
    connect(ButtonEdit, &QPushButton::clicked, this, &TFormGpsCoordinateEditor::ButtonEditClick);
    connect(ButtonRemove, &QPushButton::clicked, this, &TFormGpsCoordinateEditor::ButtonRemoveClick);
    connect(ButtonMoveDown3D, &QToolButton::clicked, this, &TFormGpsCoordinateEditor::ButtonMoveDown3DClick);
    connect(ButtonMoveUp3D, &QToolButton::clicked, this, &TFormGpsCoordinateEditor::ButtonMoveUp3DClick);
    connect(ButtonRemoveAll, &QPushButton::clicked, this, &TFormGpsCoordinateEditor::ButtonRemoveAllClick);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormGpsCoordinateEditor::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, &TFormGpsCoordinateEditor::ButtonHelpClick);
}

// Type 0 is a loop and 1 a cross over; any other value is shown as open.
void TFormGpsCoordinateEditor::ShowVenueType(int circuitType)
{
    LabelVenueType->setText(circuitType == 0   ? QStringLiteral("Loop")
                            : circuitType == 1 ? QStringLiteral("Cross Over")
                                               : QStringLiteral("Open"));
}

// Load comes first, since the combo reads the helper's notation and the list its points. The
// buttons come last because they depend on both the points and the selection.
void TFormGpsCoordinateEditor::FormCreate()
{
    m_helper->Load();
    FillFormatCombo();
    RefreshList();
    UpdateButtons();
}

void TFormGpsCoordinateEditor::FillFormatCombo()
{
    ComboBoxFormat->clear();
    for (int notation = 0; notation <= 2; ++notation)
        ComboBoxFormat->addItem(AnsiToUnicode(GetGpsNotationName(notation)), notation);
    // If the helper's notation is not among codes 0 to 2, findData gives -1 and the combo shows no
    // choice.
    ComboBoxFormat->setCurrentIndex(ComboBoxFormat->findData(m_helper->GetNotation(), kNotationRole));
    m_helper->SetNotation(m_helper->GetNotation());
}

// Rebuilds all rows in the helper's order, one per point, so row index and point index agree. The
// texts are formatted now and do not follow later changes to a point or the notation. It ends with
// nothing selected.
void TFormGpsCoordinateEditor::RefreshList()
{
    ListViewGpsCoordinates->clear();
    for (const GpsPointPtr& point : m_helper->GetPoints()) {
        auto* item = new QTreeWidgetItem(ListViewGpsCoordinates);
        item->setText(0, AnsiToUnicode(point->Name));
        item->setText(1, AnsiToUnicode(point->GetLatitudeText()));
        item->setText(2, AnsiToUnicode(point->GetLongitudeText()));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // The row holds no reference of its own; the pointer is good only while the helper, or a
        // caller's counted pointer, keeps the point alive.
        item->setData(0, TListView::DataRole, QVariant::fromValue(static_cast<void*>(point.get())));
    }
    ListViewGpsCoordinates->setCurrentItem(nullptr);
    ListViewGpsCoordinates->clearSelection();
}

// Finds the row by the point's identity and not by its name or values, so two points with equal
// coordinates are told apart. When no row matches, the selection stays as it was.
void TFormGpsCoordinateEditor::SelectCoordinate(const GpsPointPtr& point)
{
    for (int i = 0; i < ListViewGpsCoordinates->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListViewGpsCoordinates->topLevelItem(i);
        if (RowPoint(item) == point.get()) {
            ListViewGpsCoordinates->setCurrentItem(item);
            item->setSelected(true);
            return;
        }
    }
}

// Wraps the row's raw pointer in a counted one, so the point survives its removal from the helper
// until the caller lets go. Gives a null pointer when nothing is selected.
GpsPointPtr TFormGpsCoordinateEditor::SelectedPoint() const
{
    const QList<QTreeWidgetItem*> selected = ListViewGpsCoordinates->selectedItems();
    return selected.isEmpty() ? GpsPointPtr() : GpsPointPtr(RowPoint(selected.front()));
}

bool TFormGpsCoordinateEditor::IsFirstRowSelected() const
{
    const QList<QTreeWidgetItem*> selected = ListViewGpsCoordinates->selectedItems();
    return !selected.isEmpty() && ListViewGpsCoordinates->indexOfTopLevelItem(selected.front()) == 0;
}

// With 3 rows the last index is 2, so only a selection at index 2 gives true; with no selection
// the answer is false.
bool TFormGpsCoordinateEditor::IsLastRowSelected() const
{
    const QList<QTreeWidgetItem*> selected = ListViewGpsCoordinates->selectedItems();
    return !selected.isEmpty()
        && ListViewGpsCoordinates->indexOfTopLevelItem(selected.front())
        == ListViewGpsCoordinates->topLevelItemCount() - 1;
}

// The arrows need only a selection, even on the first or last row, because MoveCoordinate ignores
// a step past either end. Call this after the list and the selection have settled.
void TFormGpsCoordinateEditor::UpdateButtons()
{
    const bool selected = !ListViewGpsCoordinates->selectedItems().isEmpty();
    ButtonAdd->setEnabled(!m_helper->IsFull());
    ButtonEdit->setEnabled(m_helper->HasPoints() && selected);
    ButtonRemove->setEnabled(m_helper->HasPoints() && selected);
    ButtonRemoveAll->setEnabled(m_helper->HasPoints());
    ButtonMoveUp3D->setEnabled(selected);
    ButtonMoveDown3D->setEnabled(selected);
}

// The dialog writes straight into the point passed in, so true means that the point already holds
// the new values; on false it is unchanged.
bool TFormGpsCoordinateEditor::EditPoint(const GpsPointPtr& point)
{
    TGPSCoordinatesModificationDlg dialog(this, point);
    return ExecDialog(dialog) == QDialog::Accepted;
}

void TFormGpsCoordinateEditor::AddCoordinate()
{
    // Rows stand one to one for points, so the row count serves as the point count here.
    if (ListViewGpsCoordinates->topLevelItemCount() >= MaxGpsCoordinates) {
        PromptRequest request;
        request.Text = QStringLiteral("The maximum number of GPS coordinates allowed is  %1.").arg(MaxGpsCoordinates);
        request.Caption = QStringLiteral(" Maximum GPS Coordinates");
        request.Flags = MB_OK;
        GetPromptSeam().Ask(request);
        return;
    }
    GpsPointPtr point(new CGpsCoordinates);
    // The name it takes when appended.
    point->Name = m_helper->GetPointName(m_helper->GetCount());
    // A cancelled dialog, or a point still counted as zero after OK, adds nothing, and the new
    // point is freed when its pointer goes out of scope.
    if (!EditPoint(point) || point->IsZero())
        return;
    // Has to be read before RefreshList clears the selection. A selected row decides where the new
    // point goes; without one it is appended.
    const GpsPointPtr selected = SelectedPoint();
    if (selected)
        m_helper->InsertPoint(selected, point);
    else
        m_helper->AddPoint(point);
    RefreshList();
    SelectCoordinate(point);
    UpdateButtons();
}

// Serves both the Edit button and a double click, so it checks for a selection itself instead of
// relying on the button state. After Cancel the rows are still right and keep their selection.
void TFormGpsCoordinateEditor::EditCoordinate()
{
    const GpsPointPtr selected = SelectedPoint();
    if (!m_helper->HasPoints() || !selected)
        return;
    if (!EditPoint(selected))
        return;
    RefreshList();
    SelectCoordinate(selected);
    UpdateButtons();
}

void TFormGpsCoordinateEditor::RemoveCoordinate()
{
    const GpsPointPtr selected = SelectedPoint();
    if (!m_helper->HasPoints() || !selected)
        return;
    // The old row still points at the removed point until RefreshList runs; the local counted
    // pointer keeps that point alive in between.
    m_helper->RemovePoint(selected);
    RefreshList();
}

void TFormGpsCoordinateEditor::RemoveAllCoordinates()
{
    if (!m_helper->HasPoints())
        return;
    // No reference is held here, so the rows may point at freed points until the refresh; nothing
    // that reads rows may come between these two calls.
    m_helper->RemoveAllPoints();
    RefreshList();
}

void TFormGpsCoordinateEditor::MoveCoordinate(bool up)
{
    const GpsPointPtr selected = SelectedPoint();
    // With 3 points, moving up from row 0 or down from row 2 stops here, as does a list with fewer
    // than two points.
    if (m_helper->GetCount() < 2 || !selected || (up && IsFirstRowSelected()) || (!up && IsLastRowSelected()))
        return;
    // The helper returns the point to mark after the move, and that one, not the earlier
    // selection, is looked up in the new rows.
    const GpsPointPtr moved = m_helper->MovePoint(selected, up);
    RefreshList();
    SelectCoordinate(moved);
    UpdateButtons();
}

void TFormGpsCoordinateEditor::ComboBoxFormatChange()
{
    const QVariant code = ComboBoxFormat->currentData(kNotationRole);
    // An invalid code means that no entry is chosen. The rows are rebuilt only when SetNotation
    // returns true, because their texts were formatted under the earlier notation.
    if (code.isValid() && m_helper->SetNotation(code.toInt()))
        RefreshList();
}

void TFormGpsCoordinateEditor::ListViewGpsCoordinatesClick()
{
    UpdateButtons();
}

void TFormGpsCoordinateEditor::ListViewGpsCoordinatesDblClick()
{
    EditCoordinate();
}

void TFormGpsCoordinateEditor::ButtonAddClick()
{
    AddCoordinate();
}

void TFormGpsCoordinateEditor::ButtonEditClick()
{
    EditCoordinate();
}

void TFormGpsCoordinateEditor::ButtonRemoveClick()
{
    RemoveCoordinate();
    // Removal leaves no row selected, so this turns Edit, Remove and the arrows off, and may turn
    // Add back on if the list was full.
    UpdateButtons();
}

void TFormGpsCoordinateEditor::ButtonMoveDown3DClick()
{
    MoveCoordinate(false);
}

void TFormGpsCoordinateEditor::ButtonMoveUp3DClick()
{
    MoveCoordinate(true);
}

void TFormGpsCoordinateEditor::ButtonRemoveAllClick()
{
    RemoveAllCoordinates();
    UpdateButtons();
}

// This is the one place in the dialog that calls Save; Cancel goes to reject without it.
void TFormGpsCoordinateEditor::ButtonOkClick()
{
    m_helper->Save();
    accept();
}

void TFormGpsCoordinateEditor::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

void TFormGpsCoordinateEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres only when the program shows the dialog, not when the window system restores it, so a
    // position chosen by the user is kept.
    if (!event->spontaneous())
        CenterFormOnOwner(this);
}
