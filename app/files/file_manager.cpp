/*
 * Builds and runs the window shared by the file dialogs: a sortable, searchable file list with
 * commands that import, export, duplicate, rename and delete. m_files owns the file records and
 * each row holds a bare pointer to one, so rows must go before their records. FormShow fills the
 * list, restores the stored layout and sort, then lets the derived dialog choose selection and
 * focus. A selection change calls the derived SelectionChanged and then refreshes the buttons,
 * whose state the menu items copy. Derived dialogs decide which folders are listed, when OK is
 * enabled and what is accepted.
 */
#include "app/files/file_manager.h"

#include "app/dialogs/dialog_seam.h"
#include "app/files/file_manager_settings.h"
#include "app/files/file_transfer.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "app/controls/list_view_states.h"
#include "app/dialogs/request_filename.h"
#include "foundation/file_utils.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/recycle_bin.h"
#include "foundation/string_utils.h"
#include "platform/ansi_text.h"
#include "platform/file_status.h"
#include "platform/paths.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeDatabase>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// Letter case is all that is ignored: a trailing delimiter on one side alone makes two paths
// differ.
bool SameFileName(const std::string& a, const std::string& b)
{
    return QString::compare(AnsiToUnicode(a), AnsiToUnicode(b), Qt::CaseInsensitive) == 0;
}

// Strips repeated delimiters but leaves at least one character, so a path made of delimiters alone
// does not end up empty.
std::string WithoutTrailingDelimiter(std::string path)
{
    while (path.size() > 1 && EndsWithPathDelimiter(path))
        path.pop_back();
    return path;
}

// A filter "description|pattern" as the platform's file dialog takes it: the
// patterns in brackets at the end, separated by blanks.
QString NameFilter(const QString& description, const QString& pattern)
{
    QString patterns = pattern;
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString tail = QStringLiteral("(") + patterns + QStringLiteral(")");
    // A description that already ends in the bracketed patterns is used as it stands, so that they
    // don't appear twice. "Plans (*.abc)" with "*.abc" comes back unchanged, while "Old plans
    // (v1)" with "*.a;*.b" becomes "Old plans (v1) (*.a *.b)".
    if (description.endsWith(tail))
        return description;
    return description + QStringLiteral(" ") + tail;
}

// Both sides are lower-cased first, so texts that differ only in case compare as equal and a
// stable sort leaves them in the order they had.
int LocaleTextCompare(const QString& a, const QString& b)
{
    const QLocale locale;
    return locale.toLower(a).localeAwareCompare(locale.toLower(b));
}

// The menu owns the new action, so callers keep the pointer but must not delete it.
QAction* NamedAction(QMenu* menu, const char* name, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QAction* NamedSeparator(QMenu* menu, const char* name)
{
    QAction* action = menu->addSeparator();
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QPushButton* NamedButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

// Creates the controls, lays them out and connects them, but lists no files: virtual calls made
// while a base class is being constructed don't reach the derived dialog, so filling the list
// waits for FormShow.
TFormFileManager::TFormFileManager(QWidget* owner, const QString& typeName, int sharedKind, int personalKind,
                                   const std::string& extension, const QString& extraPattern)
    : TSetupDialog(owner, 0, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_extraPattern(extraPattern),
      m_sharedKind(sharedKind),
      m_personalKind(personalKind),
      m_formState(nullptr),
      m_typeName(typeName),
      m_extension(extension)
{
    setObjectName(QStringLiteral("FormFileManager"));
    setSizeGripEnabled(true);

    ListView = new TListView(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setColumnCount(3);
    ListView->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Modified"), QStringLiteral("Attributes")});
    ListView->setColumnWidth(0, 265);
    ListView->setColumnWidth(1, 160);
    ListView->setColumnWidth(2, 160);
    ListView->header()->setSectionsClickable(true);
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Index 0 is the general file icon. LoadTypeIcon appends the icon of the file type behind it,
    // so this one has to be added first.
    ImageList1.append(style()->standardIcon(QStyle::SP_FileIcon));
    ListView->SetSmallImages(&ImageList1);

    LabelSearchText = new QLabel(QStringLiteral("Search :"), this);
    LabelSearchText->setObjectName(QStringLiteral("LabelSearchText"));
    EditSearchText = new QLineEdit(this);
    EditSearchText->setObjectName(QStringLiteral("EditSearchText"));
    LabelName = new QLabel(QStringLiteral("Selected :"), this);
    LabelName->setObjectName(QStringLiteral("LabelName"));
    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    ImageWarning = new QLabel(this);
    ImageWarning->setObjectName(QStringLiteral("ImageWarning"));
    ImageWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    ImageWarning->setFixedSize(16, 16);
    ImageWarning->hide();
    LabelWarning = new QLabel(this);
    LabelWarning->setObjectName(QStringLiteral("LabelWarning"));

    ButtonImport = NamedButton(this, "ButtonImport", QStringLiteral("&Import..."));
    ButtonExport = NamedButton(this, "ButtonExport", QStringLiteral("&Export..."));
    ButtonDuplicate = NamedButton(this, "ButtonDuplicate", QStringLiteral("D&uplicate..."));
    ButtonRename = NamedButton(this, "ButtonRename", QStringLiteral("Rena&me..."));
    ButtonDelete = NamedButton(this, "ButtonDelete", QStringLiteral("&Delete"));
    ButtonSettings = NamedButton(this, "ButtonSettings", QStringLiteral("&Settings"));
    ButtonOk = NamedButton(this, "ButtonOk", QStringLiteral("OK"));
    // QDialog presses the default button on Enter, for instance from the search box, as long as
    // the button is enabled.
    ButtonOk->setDefault(true);
    ButtonCancel = NamedButton(this, "ButtonCancel", QStringLiteral("Cancel"));
    ButtonHelp = NamedButton(this, "ButtonHelp", QStringLiteral("&Help"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MenuItemSelect = NamedAction(PopupMenu1, "MenuItemSelect", QStringLiteral("&Select"));
    // Marks Select as the action that a double-click on a row performs too; both end in
    // ButtonOkClick.
    PopupMenu1->setDefaultAction(MenuItemSelect);
    N1 = NamedSeparator(PopupMenu1, "N1");
    MenuItemExport = NamedAction(PopupMenu1, "MenuItemExport", QStringLiteral("&Export"));
    N2 = NamedSeparator(PopupMenu1, "N2");
    MenuItemDuplicate = NamedAction(PopupMenu1, "MenuItemDuplicate", QStringLiteral("D&uplicate"));
    MenuItemRename = NamedAction(PopupMenu1, "MenuItemRename", QStringLiteral("Rena&me"));
    MenuItemDelete = NamedAction(PopupMenu1, "MenuItemDelete", QStringLiteral("&Delete"));

    auto* search = new QHBoxLayout;
    search->addWidget(LabelSearchText);
    search->addWidget(EditSearchText, 1);
    auto* name = new QHBoxLayout;
    name->addWidget(LabelName);
    name->addWidget(EditName, 1);
    auto* warning = new QHBoxLayout;
    warning->addWidget(ImageWarning);
    warning->addWidget(LabelWarning, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(search);
    left->addWidget(ListView, 1);
    left->addLayout(name);
    left->addLayout(warning);
    auto* right = new QVBoxLayout;
    right->addWidget(ButtonOk);
    right->addWidget(ButtonCancel);
    right->addSpacing(16);
    for (QPushButton* button : {ButtonImport, ButtonExport, ButtonDuplicate, ButtonRename, ButtonDelete, ButtonSettings})
        right->addWidget(button);
    right->addStretch(1);
    right->addWidget(ButtonHelp);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    setMinimumSize(500, 400);
    resize(710, 515);

    connect(ListView->header(), &QHeaderView::sectionClicked, this, &TFormFileManager::ListViewColumnClick);
    connect(ListView, &QTreeWidget::customContextMenuRequested, this, &TFormFileManager::ListViewContextPopup);
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, &TFormFileManager::ListViewSelectItem);
    // A double-click gets to Accept without a look at whether OK is enabled, so each Accept has to
    // check its input itself.
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] { ButtonOkClick(); });
    connect(EditSearchText, &QLineEdit::textChanged, this, &TFormFileManager::EditSearchTextChange);
    // textChanged also fires for text set by code, so the OK button is brought up to date when
    // SelectionChanged fills the box.
    connect(EditName, &QLineEdit::textChanged, this, &TFormFileManager::EditNameChange);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormFileManager::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, &TFormFileManager::ButtonHelpClick);
    connect(ButtonSettings, &QPushButton::clicked, this, &TFormFileManager::ButtonSettingsClick);
    connect(ButtonImport, &QPushButton::clicked, this, &TFormFileManager::Import);
    connect(ButtonExport, &QPushButton::clicked, this, &TFormFileManager::ExportSelected);
    connect(ButtonDuplicate, &QPushButton::clicked, this, &TFormFileManager::DuplicateSelected);
    connect(ButtonRename, &QPushButton::clicked, this, &TFormFileManager::RenameSelected);
    connect(ButtonDelete, &QPushButton::clicked, this, &TFormFileManager::DeleteSelected);
    connect(MenuItemSelect, &QAction::triggered, this, &TFormFileManager::ButtonOkClick);
    connect(MenuItemExport, &QAction::triggered, this, &TFormFileManager::ExportSelected);
    connect(MenuItemDuplicate, &QAction::triggered, this, &TFormFileManager::DuplicateSelected);
    connect(MenuItemRename, &QAction::triggered, this, &TFormFileManager::RenameSelected);
    connect(MenuItemDelete, &QAction::triggered, this, &TFormFileManager::DeleteSelected);
    // The filter sees the events of these three controls before they do; eventFilter picks out the
    // key presses and focus changes it needs.
    ListView->installEventFilter(this);
    EditSearchText->installEventFilter(this);
    EditName->installEventFilter(this);

    m_sharedFolder.SetKind(sharedKind);
    m_personalFolder.SetKind(personalKind);
    // The key is the type name alone, not the kind of dialog, so an open and a save window for one
    // type ask for the same stored state.
    m_formState = CListViewFormStates::Instance().GetState(typeName);
}

TFormFileManager::~TFormFileManager()
{
    // The controls outlive this part of the window: nothing of theirs may
    // reach its handlers any more. The rows point into the file list and go
    // before it.
    for (QObject* control : findChildren<QObject*>()) {
        // Child widgets are deleted by a Qt base class after the members of this class are gone,
        // so a late signal would run a handler on destroyed data.
        control->removeEventFilter(this);
        disconnect(control, nullptr, this, nullptr);
    }
    ListView->clear();
}

void TFormFileManager::SetInitialSelection(const QString& title, int location)
{
    // Takes effect when the window is shown, so it has to be called before that. A location of -1
    // accepts the title from either folder.
    m_initialName = title;
    m_initialLocation = location;
}

void TFormFileManager::SetOldFormatFilter(const QString& description, const QString& pattern)
{
    // An empty pattern keeps this entry out of the import dialog's filter list. Several patterns
    // are separated by semicolons, which NameFilter turns into blanks.
    m_oldFormatDescription = description;
    m_oldFormatPattern = pattern;
}

void TFormFileManager::SetCompatibleFormatFilter(const QString& description, const QString& pattern)
{
    m_compatibleFormatDescription = description;
    m_compatibleFormatPattern = pattern;
}

// ---- events ---------------------------------------------------------------------

bool TFormFileManager::eventFilter(QObject* watched, QEvent* event)
{
    // Keys in the list and focus entering the name box are only observed and still go on to the
    // control. A key in the search box is swallowed when its handler returns true.
    if (watched == ListView && event->type() == QEvent::KeyPress)
        ListViewKeyDown(static_cast<QKeyEvent*>(event));
    else if (watched == EditSearchText && event->type() == QEvent::KeyPress)
        return EditSearchTextKeyDown(static_cast<QKeyEvent*>(event));
    else if (watched == EditName && event->type() == QEvent::FocusIn)
        EditNameEnter();
    return QDialog::eventFilter(watched, event);
}

void TFormFileManager::FormShow()
{
    // The order matters: rows take their icon index when they are made, they must exist before
    // RestoreState can sort them and SetInitialFocus can select one, and the button states depend
    // on that selection.
    LoadTypeIcon();
    RefreshFileList();
    RestoreState();
    SetInitialFocus();
    UpdateButtons();
}

void TFormFileManager::FormClose(bool)
{
    // The flag passed in is ignored, so the layout is stored whatever its value.
    SaveState();
}

void TFormFileManager::ListViewColumnClick(int column)
{
    // Keeps m_sortColumn a valid index into m_sortDescending, which ListViewCompare and SaveState
    // use without a check of their own.
    if (column < 0 || column >= static_cast<int>(m_sortDescending.size()))
        return;
    m_sortColumn = column;
    // Each column remembers its own direction, and a click flips it even when the list was sorted
    // by another column before: a column last sorted ascending comes back descending.
    m_sortDescending[static_cast<std::size_t>(column)] = !m_sortDescending[static_cast<std::size_t>(column)];
    SortRows();
}

void TFormFileManager::ListViewCompare(QTreeWidgetItem* Item1, QTreeWidgetItem* Item2, int& Compare) const
{
    const CFile* a = RowFile(Item1);
    const CFile* b = RowFile(Item2);
    // A row without a record compares as equal to any other, so it gives the sort no reason to
    // move it.
    Compare = 0;
    if (!a || !b)
        return;
    switch (m_sortColumn) {
    case 0:
        Compare = LocaleTextCompare(AnsiToUnicode(a->GetTitle()), AnsiToUnicode(b->GetTitle()));
        break;
    case 1:
        // Built from less-than alone: -1 when the first file is older, 1 when it is newer and 0
        // when the times are equal.
        Compare = a->GetModified() < b->GetModified() ? -1 : (b->GetModified() < a->GetModified() ? 1 : 0);
        break;
    case 2:
        Compare = LocaleTextCompare(a->GetLocationText(), b->GetLocationText());
        break;
    default:
        break;
    }
    // Negating turns the order round but leaves 0 as it is, so equal rows keep their relative
    // order in descending sorts too.
    if (m_sortDescending[static_cast<std::size_t>(m_sortColumn)])
        Compare = -Compare;
}

void TFormFileManager::ListViewContextPopup(const QPoint& pos)
{
    // A click on empty space opens no menu. On a row, the row is made current before the menu
    // appears, so that the commands act on the file that was clicked.
    QTreeWidgetItem* item = ListView->itemAt(pos);
    if (!item)
        return;
    ListView->setCurrentItem(item);
    PopupMenu1->popup(ListView->viewport()->mapToGlobal(pos));
}

void TFormFileManager::ListViewKeyDown(QKeyEvent* event)
{
    // The button's state carries the rule about which files may be deleted, so the key does
    // nothing while the button is disabled.
    if (event->key() == Qt::Key_Delete && ButtonDelete->isEnabled())
        DeleteSelected();
}

void TFormFileManager::ListViewSelectItem()
{
    // Has to come before the buttons are refreshed: it may change the name box, and the save
    // dialog's OK rule reads that box.
    SelectionChanged();
    UpdateButtons();
}

void TFormFileManager::EditSearchTextChange()
{
    // Rebuilds all rows, so the earlier selection is lost; selecting the first row afterwards
    // gives the name box and the buttons a file to follow.
    FilterFileList(EditSearchText->text());
    if (ListView->topLevelItemCount() > 0) {
        ListViewSelectIndex(ListView, 0);
    } else {
        // Without rows there is nothing to select, so the box and the buttons are reset here
        // instead of through a selection change.
        EditName->clear();
        UpdateButtons();
    }
}

bool TFormFileManager::EditSearchTextKeyDown(QKeyEvent* event)
{
    // False lets the search box handle the key as usual; with an empty list the focus stays where
    // it is.
    if (event->key() != Qt::Key_Down || ListView->topLevelItemCount() == 0)
        return false;
    ListView->setFocus();
    // A copy of the key goes to the list, so one press both moves the focus and steps down: with
    // the first row current, the second follows. The copy passes eventFilter again as a key of the
    // list, where only Delete has an effect.
    QKeyEvent down(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   static_cast<ushort>(event->count()));
    QApplication::sendEvent(ListView, &down);
    return true;
}

void TFormFileManager::EditNameEnter()
{
    NameEditEntered();
}

void TFormFileManager::EditNameChange()
{
    UpdateOkButton();
}

void TFormFileManager::ButtonOkClick()
{
    Accept();
}

// ---- list -----------------------------------------------------------------------

void TFormFileManager::LoadTypeIcon()
{
    // The desktop's icon for files of the extension stands in for the icon the
    // file type is registered with; it is looked up once per window.
    if (m_iconIndex != 0)
        return;
    const QMimeDatabase mimes;
    const QMimeType type =
        mimes.mimeTypeForFile(QStringLiteral("file.") + AnsiToUnicode(m_extension), QMimeDatabase::MatchExtension);
    // Qt answers with its default type when it doesn't know the extension; the rows then keep the
    // general icon at index 0.
    if (!type.isValid() || type.isDefault())
        return;
    // An icon theme need not have an icon for each type, so the broader icon of the type's group
    // is tried before giving up.
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        return;
    ImageList1.append(icon);
    // At least 1, because the constructor has already added an icon, so a non-zero index also
    // tells the check at the top that the search succeeded.
    m_iconIndex = static_cast<int>(ImageList1.size()) - 1;
}

void TFormFileManager::RefreshFileList()
{
    // The rows point into the file list, so they go before the files.
    ListView->clear();
    m_files.clear();
    // The derived dialog decides which folders are read. The rows made from them are not sorted
    // yet; both callers run RestoreState next, which sorts them.
    FillFileList();
    for (const auto& file : m_files)
        AddFileRow(file.get(), -1);
}

void TFormFileManager::AddFileRow(CFile* file, int rowIndex)
{
    // Made without a parent; the list takes ownership when the item is added below.
    auto* item = new QTreeWidgetItem;
    item->setText(0, AnsiToUnicode(file->GetTitle()));
    item->setText(1, file->GetModifiedText());
    item->setText(2, file->GetLocationText());
    item->setData(0, TListView::DataRole, QVariant::fromValue(static_cast<void*>(file)));
    item->setData(0, TListView::ImageIndexRole, m_iconIndex);
    // value() gives an empty icon for an index outside the list instead of failing.
    item->setIcon(0, ImageList1.value(m_iconIndex));
    // A negative index or one past the end appends. With 3 rows, 0 to 3 insert at that place, 3
    // being the end, and 4 or -1 append.
    if (rowIndex < 0 || rowIndex > ListView->topLevelItemCount())
        ListView->addTopLevelItem(item);
    else
        ListView->insertTopLevelItem(rowIndex, item);
}

TFormFileManager::CFile* TFormFileManager::RowFile(const QTreeWidgetItem* item)
{
    return item ? static_cast<CFile*>(item->data(0, TListView::DataRole).value<void*>()) : nullptr;
}

int TFormFileManager::SelectedRow() const
{
    return ListViewSelectedIndex(ListView);
}

TFormFileManager::CFile* TFormFileManager::SelectedFile() const
{
    // Goes from row to item to record. RowFile turns a missing item into null, which the commands
    // take to mean that nothing is selected.
    return RowFile(ListViewItemAt(ListView, SelectedRow()));
}

void TFormFileManager::SortRows()
{
    // Taking the rows out and back changes nothing the handlers need to see.
    const QSignalBlocker blocker(ListView);
    // Taking the rows out loses the current row and the selection, so both are noted first. The
    // same item objects go back in, so these pointers stay good.
    QTreeWidgetItem* current = ListView->currentItem();
    const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
    QList<QTreeWidgetItem*> rows;
    while (ListView->topLevelItemCount() > 0)
        rows.append(ListView->takeTopLevelItem(0));
    // A stable sort keeps the earlier order among equal rows: sorting by name and then by
    // attributes leaves the names in order within each attribute.
    std::stable_sort(rows.begin(), rows.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        int compare = 0;
        ListViewCompare(a, b, compare);
        return compare < 0;
    });
    ListView->addTopLevelItems(rows);
    if (current)
        ListView->setCurrentItem(current);
    // Setting the current item may have selected its row as well, so the selection is cleared
    // before the noted one is put back.
    ListView->clearSelection();
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
}

void TFormFileManager::FilterFileList(const QString& searchText)
{
    ListView->clear();
    StringList source;
    source.reserve(m_files.size());
    // The record's pointer travels with the title, so a kept entry leads back to its own file even
    // when both folders hold the same title.
    for (const auto& file : m_files)
        source.push_back({AnsiToUnicode(file->GetTitle()), file.get()});
    StringList kept;
    // A result of 0 brings back the whole list, so a search without a hit shows all files rather
    // than none.
    if (FilterListByWords(source, UnicodeToAnsi(searchText), kept) == 0)
        kept = source;
    for (const StringListItem& item : kept)
        AddFileRow(static_cast<CFile*>(item.Object), -1);
}

void TFormFileManager::SelectInitialFile()
{
    // Without a name the selection stays as it is. Otherwise the first row that fits is taken,
    // letter case aside: "plan" with location 1 passes over a shared "Plan" and takes the personal
    // one.
    if (m_initialName.isEmpty())
        return;
    for (int row = 0; row < ListView->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = ListView->topLevelItem(row);
        const CFile* file = RowFile(item);
        if (QString::compare(AnsiToUnicode(file->GetTitle()), m_initialName, Qt::CaseInsensitive) != 0)
            continue;
        if (m_initialLocation != -1 && file->GetLocation() != m_initialLocation)
            continue;
        ListView->clearSelection();
        ListView->setCurrentItem(item);
        ListView->scrollToItem(item);
        ListView->setFocus();
        return;
    }
}

// ---- state ----------------------------------------------------------------------

void TFormFileManager::RestoreState()
{
    if (!m_formState->RestoreWindowRect(this))
        CenterFormOnOwner(this);
    m_formState->RestoreColumnWidths(ListView);
    std::int32_t column = 0;
    bool descending = false;
    // The stored column becomes an index into m_sortDescending, so one outside the array is
    // ignored and the present sort stays.
    if (m_formState->GetSort(column, descending) && column >= 0
        && column < static_cast<std::int32_t>(m_sortDescending.size())) {
        m_sortColumn = column;
        m_sortDescending[static_cast<std::size_t>(column)] = descending;
    }
    // Needed even when no sort was stored, because RefreshFileList adds the rows in the order the
    // files were read.
    SortRows();
}

void TFormFileManager::SaveState()
{
    m_formState->SaveWindowRect(this);
    m_formState->SaveColumnWidths(ListView);
    // One column and its direction are stored; the directions of the other columns last only as
    // long as the window.
    m_formState->SetSort(m_sortColumn, m_sortDescending[static_cast<std::size_t>(m_sortColumn)]);
    // Closing never fails: settings that cannot be stored last for the run.
    try {
        m_formState->Save();
    } catch (const std::exception&) {
    }
}

void TFormFileManager::UpdateButtons()
{
    const CFile* file = SelectedFile();
    // Location 1 marks a file of the personal folder. Delete and rename would change the file and
    // are kept to that folder, while export and duplicate read it and are open to shared files
    // too.
    const bool personal = file && file->GetLocation() == 1;
    ButtonExport->setEnabled(file != nullptr);
    ButtonDuplicate->setEnabled(file != nullptr);
    ButtonDelete->setEnabled(personal);
    ButtonRename->setEnabled(personal);
    // Must run before the menu items are set, because Select copies the state of the OK button.
    UpdateOkButton();
    MenuItemExport->setEnabled(ButtonExport->isEnabled());
    MenuItemDelete->setEnabled(ButtonDelete->isEnabled());
    MenuItemRename->setEnabled(ButtonRename->isEnabled());
    MenuItemDuplicate->setEnabled(ButtonDuplicate->isEnabled());
    MenuItemSelect->setEnabled(ButtonOk->isEnabled());
}

bool TFormFileManager::IsNameValid(const QString& name)
{
    // Looks at the characters only; whether the name is empty is for the caller to test.
    return !ContainsInvalidFileNameChar(name);
}

int TFormFileManager::AskUser(const QString& text, const QString& caption, unsigned flags)
{
    return ShowMessageBox(text, caption, flags);
}

void TFormFileManager::ShowFileError(const QString& caption, const QString& verb)
{
    // The verb has to fit after "could not be": the type name "Comms Setup" with "renamed" gives
    // "The comms setup could not be renamed."
    AskUser(QStringLiteral("The ") + m_typeName.toLower() + QStringLiteral(" could not be ") + verb
                + QStringLiteral(".\r\n\r\nPlease check that you have the appropriate privileges to perform this task."),
            caption, MB_OK | MB_ICONWARNING);
}

// ---- commands -------------------------------------------------------------------

std::string TFormFileManager::GetImportFolder() const
{
    // Three places are tried in turn: the folder last imported from, the folder of this file type
    // and the program's installed one. The first that exists wins, and an empty result leaves the
    // starting folder to the dialog.
    QString stored;
    if (m_formState->GetImportPath(stored) && DirectoryExists(UnicodeToAnsi(stored)))
        return UnicodeToAnsi(stored);
    // Configurations start in their personal folder, all other kinds in the shared one.
    const std::string& own = m_personalKind == KvrConfigFilesDir ? m_personalFolder.GetPath() : m_sharedFolder.GetPath();
    if (DirectoryExists(own))
        return own;
    const std::string installed = AppendPathName(GetProgramFilesDirectory(), "Quarn");
    if (DirectoryExists(installed))
        return installed;
    return {};
}

std::string TFormFileManager::GetExportFolder() const
{
    QString stored;
    // The remembered folder may have been removed since, so it counts only while it exists.
    if (m_formState->GetExportPath(stored) && DirectoryExists(UnicodeToAnsi(stored)))
        return UnicodeToAnsi(stored);
    const std::string documents = AppendPathName(GetDocumentsDirectory(), "Quarn");
    if (DirectoryExists(documents))
        return documents;
    return {};
}

void TFormFileManager::Import()
{
    const QString caption = QStringLiteral("Import ") + m_typeName + QStringLiteral("s");
    const QString extension = AnsiToUnicode(m_extension);
    QStringList filters{NameFilter(m_typeName + QStringLiteral("s (*.") + extension + QStringLiteral(")"),
                                   QStringLiteral("*.") + extension)};
    // The own format comes first in the list; the older and the compatible formats follow only
    // when a pattern was set for them.
    if (!m_oldFormatPattern.isEmpty())
        filters.append(NameFilter(QStringLiteral("Old ") + m_typeName + QStringLiteral("s (") + m_oldFormatDescription
                                      + QStringLiteral(")"),
                                  m_oldFormatPattern));
    if (!m_compatibleFormatPattern.isEmpty())
        filters.append(NameFilter(QStringLiteral("Compatible ") + m_typeName + QStringLiteral("s (")
                                      + m_compatibleFormatDescription + QStringLiteral(")"),
                                  m_compatibleFormatPattern));

    QFileDialog dialog(this, caption);
    dialog.setObjectName(QStringLiteral("ImportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(filters);
    const std::string startFolder = GetImportFolder();
    if (!startFolder.empty())
        dialog.setDirectory(NativePathText(startFolder));
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return;

    // The first file's folder stands for the whole choice, both in the check below and as the
    // folder to remember.
    const std::string folder = IncludeTrailingBackslash(PathFromNativeText(QFileInfo(chosen.front()).absolutePath()));
    const QString ownSuffix = QStringLiteral(".") + extension.toLower();
    const bool anyOwnFormat = std::any_of(chosen.begin(), chosen.end(),
                                          [&](const QString& file) { return file.toLower().endsWith(ownSuffix); });
    // Refused only when a chosen file already has the type's own extension. A file in an older
    // format may lie in the personal folder and still be converted there, since its result has
    // another name.
    if (anyOwnFormat && SameFileName(folder, m_personalFolder.GetPath())) {
        AskUser(m_typeName + QStringLiteral("s cannot be imported from this location.\r\n\r\nThe source and destination are the same."),
                caption, MB_OK | MB_ICONINFORMATION);
        return;
    }

    // Remembered before any file is placed, so the next import starts here even if this one fails.
    m_formState->SetImportPath(AnsiToUnicode(WithoutTrailingDelimiter(folder)));
    bool placed = false;
    bool existed = false;
    bool failed = false;
    for (const QString& file : chosen) {
        const QFileInfo info(file);
        // 0 means placed and 2 that the name already exists; any other result counts as a read or
        // write error. The loop goes on after a failure, so one bad file does not stop the rest.
        switch (PlaceFile(IncludeTrailingBackslash(PathFromNativeText(info.absolutePath())), PathFromNativeText(info.fileName()),
                          std::string(), -1)) {
        case 0:
            placed = true;
            break;
        case 2:
            existed = true;
            break;
        default:
            failed = true;
            break;
        }
    }
    const unsigned warning = MB_OK | MB_ICONWARNING;
    // The flags merge the results, so each kind of problem is reported once: of 5 files with 3
    // placed and 2 existing, one message appears. The last row is then selected, which relies on
    // new rows being added at the end.
    if (placed) {
        if (existed)
            AskUser(QStringLiteral("One or more files already exist in the target location and could not be imported."),
                    caption, warning);
        if (failed)
            AskUser(QStringLiteral("A read/write error occurred.\r\n\r\nOne or more files could not be imported."),
                    caption, warning);
        ListViewSelectIndex(ListView, ListView->topLevelItemCount() - 1);
        ListView->setFocus();
        return;
    }
    // Nothing was placed, so the selection stays. When some files existed and others failed, both
    // messages appear, one after the other.
    if (existed) {
        AskUser(chosen.size() == 1
                    ? QStringLiteral("The selected file already exists in the target location.\r\n\r\nThe file could not be imported.")
                    : QStringLiteral("The selected files already exist in the target location.\r\n\r\nNo files were imported."),
                caption, warning);
    }
    if (failed)
        AskUser(QStringLiteral("A read/write error occurred.\r\n\r\nNo files were imported."), caption, warning);
}

void TFormFileManager::ExportSelected()
{
    const CFile* file = SelectedFile();
    if (!file)
        return;
    const QString caption = QStringLiteral("Export ") + m_typeName;
    const QString extension = AnsiToUnicode(m_extension);
    QFileDialog dialog(this, caption);
    dialog.setObjectName(QStringLiteral("ExportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({NameFilter(m_typeName + QStringLiteral(" (*.") + extension + QStringLiteral(")"),
                                      QStringLiteral("*.") + extension)});
    dialog.setDefaultSuffix(extension);
    // The dialog itself asks before an existing file is taken, and nothing below asks again.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    const std::string startFolder = GetExportFolder();
    if (!startFolder.empty())
        dialog.setDirectory(NativePathText(startFolder));
    dialog.selectFile(AnsiToUnicode(file->GetTitle()));
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return;
    const std::string target = PathFromNativeText(chosen.front());
    // Stored before the copy, so the folder is remembered even when the copy fails.
    m_formState->SetExportPath(AnsiToUnicode(PathFromNativeText(QFileInfo(chosen.front()).absolutePath())));
    if (!CopyFileReplacing(file->GetFullPath(), target))
        ShowFileError(caption, QStringLiteral("exported"));
}

void TFormFileManager::DuplicateSelected()
{
    // Noted now because the copy is to go into the row right below its source.
    const int row = SelectedRow();
    const CFile* file = SelectedFile();
    if (!file)
        return;
    const QString caption = QStringLiteral("Duplicate ") + m_typeName;
    CRequestFilename request(this);
    if (!request.RequestDuplicateName(m_typeName, AnsiToUnicode(file->GetTitle())))
        return;
    const std::string name = UnicodeToAnsi(request.GetName());
    // A file without an extension gets an empty suffix rather than a lone dot.
    const std::string suffix = file->GetExtension().empty() ? std::string() : "." + file->GetExtension();
    std::string candidate = name + suffix;
    // Counts up until a name is free in the personal folder: for Plan with the extension abc, when
    // Plan.abc and Plan (1).abc are taken, the copy becomes Plan (2).abc.
    for (int n = 1; PathNameTaken(AppendPathName(m_personalFolder.GetPath(), candidate)); ++n)
        candidate = name + " (" + std::to_string(n) + ")" + suffix;
    if (PlaceFile(file->GetFolder(), file->GetFileName(), candidate, row + 1) == 0) {
        ListViewSelectIndex(ListView, row + 1);
        ListView->setFocus();
    } else {
        ShowFileError(caption, QStringLiteral("duplicated"));
    }
}

void TFormFileManager::DeleteSelected()
{
    const CFile* file = SelectedFile();
    // The rule is tested again here, so it holds whichever way the command was reached.
    if (!file || file->GetLocation() != 1)
        return;
    const QString caption = QStringLiteral("Delete ") + m_typeName;
    // The second button, No, is the default, so pressing Enter by habit deletes nothing.
    if (AskUser(QStringLiteral("Are you sure you want to move this file to the recycle bin ?"), caption,
                MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
        != IDYES)
        return;
    // The list is touched only after the file has gone; on failure the row and its record stay as
    // they were.
    if (!DeleteToRecycleBin(NativePathText(file->GetFullPath()))) {
        ShowFileError(caption, QStringLiteral("deleted"));
        return;
    }
    const int row = SelectedRow();
    // The row goes first because it points to the record. Taking it out may move the selection and
    // run the handlers, which still find m_files complete.
    delete ListView->takeTopLevelItem(row);
    // Frees the record, so the file pointer must not be used after this.
    std::erase_if(m_files, [file](const std::unique_ptr<CFile>& f) { return f.get() == file; });
    // The list would move the selection to a neighbour of its own accord.
    ListView->clearSelection();
    // The row that moved up is selected: deleting row 2 of 5 selects what was row 3. When the last
    // row was deleted, nothing stays selected.
    if (row < ListView->topLevelItemCount()) {
        ListViewSelectIndex(ListView, row);
        ListView->setFocus();
    }
    UpdateButtons();
}

void TFormFileManager::RenameSelected()
{
    const int row = SelectedRow();
    CFile* file = SelectedFile();
    if (!file || file->GetLocation() != 1)
        return;
    const QString caption = QStringLiteral("Rename ") + m_typeName;
    CRequestFilename request(this);
    if (!request.RequestRename(m_typeName, AnsiToUnicode(file->GetTitle())))
        return;
    const std::string suffix = file->GetExtension().empty() ? std::string() : "." + file->GetExtension();
    // The extension is carried over and only the title changes: Plan.abc renamed to Track becomes
    // Track.abc.
    const std::string newName = UnicodeToAnsi(request.GetName()) + suffix;
    // The same name is no change; any other name that exists is refused.
    if (newName != file->GetFileName()
        && !RenameFileNoReplace(file->GetFullPath(), AppendPathName(file->GetFolder(), newName))) {
        ShowFileError(caption, QStringLiteral("renamed"));
        return;
    }
    // Record and row take the new name only once the rename on disk has worked. The row is changed
    // in place and keeps its position until the next sort.
    file->SetName(newName);
    if (QTreeWidgetItem* item = ListViewItemAt(ListView, row))
        item->setText(0, AnsiToUnicode(file->GetTitle()));
}

void TFormFileManager::ButtonSettingsClick()
{
    TFormFileManagerSettings settings(this, m_typeName, m_sharedKind, m_personalKind);
    if (ExecDialog(settings) != QDialog::Accepted)
        return;
    const std::string folder = WithoutTrailingDelimiter(settings.GetUserPath());
    // Stays false for a personal kind that fits neither case below, which then ends in the error
    // message like a failed change.
    bool stored = false;
    // The configuration folder has its own way of being moved; other kinds are indexes into the
    // named directories and are checked against their count first.
    if (m_personalKind == KvrConfigFilesDir)
        stored = RelocateConfigDirectory(folder);
    else if (m_personalKind >= 0 && m_personalKind < NamedDirectoryCount)
        stored = SetNamedDirectory(m_personalKind, folder);
    if (!stored) {
        AskUser(QStringLiteral("An unexpected error occurred.\r\n\r\nChanges have not been saved."),
                m_typeName + QStringLiteral(" Settings"), MB_OK | MB_ICONWARNING);
        return;
    }
    // The window changes over only after the new folder has been stored, so a failure leaves it
    // showing the old one.
    m_personalFolder.SetPath(folder);
    // Clearing a search lists the old files again through EditSearchTextChange, so this has to
    // come before the list is refreshed.
    EditSearchText->clear();
    EditName->clear();
    // RestoreState reads the stored layout back, so the present size, column widths and sort are
    // saved first; otherwise the window would jump back to an earlier layout.
    SaveState();
    RefreshFileList();
    RestoreState();
    UpdateButtons();
}
