/*
 * Gives the display form tests a fixture that opens the form on the fixture's document and reaches
 * the records behind it. Tests prepare the document's records with the offset helpers, call Open,
 * and then use the same offsets on the form's working copy, so both sides can be compared byte for
 * byte. Selection and key helpers stand in for the user.
 */
#pragma once

#include "display/windows/form_display.h"
#include "tests/display/display_editors_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTableWidget>

#include <cstring>
#include <memory>

namespace display_test {

using namespace display_records;

class DisplayForm : public DisplayEditors {
protected:
    std::unique_ptr<TFormDisplay> Open()
    {
        auto form = std::make_unique<TFormDisplay>(&Document, nullptr);
        form->show();
        return form;
    }
    // The working section, reached past its lending for the test's checks.
    static CDisplayBytes WorkingSection(TFormDisplay& form)
    {
        // Starts empty and takes over the lent view. The view points into the form's storage: it
        // shows later edits, writes through it change the form, and it must not outlive the form.
        CDisplayBytes section(nullptr, 0);
        form.WorkingSection().Edit([&section](CDisplayBytes lent) { section = lent; });
        return section;
    }
    // The working copy of the mode's record.
    static CDisplayBytes Working(TFormDisplay& form, int mode)
    {
        return WorkingSection(form).Part(ModeOffset(mode), kModeSize);
    }
    static void Fill(CDisplayBytes bytes, std::size_t from, std::size_t count, std::uint8_t value)
    {
        for (std::size_t i = 0; i < count; ++i)
            bytes.Data()[from + i] = value;
    }
    static void SetItem(CDisplayBytes record, std::size_t offset, std::int16_t channel, const char* label = "")
    {
        record.SetInt16(offset + kItemChannel, channel);
        // Copies the label without its terminating zero, so bytes already behind it stay as they
        // were.
        record.CopyIn(offset + kAlphaLabel, reinterpret_cast<const std::uint8_t*>(label), std::strlen(label));
    }
    static std::size_t Line(int index) { return kAlphaLines + kAlphaLineSize * static_cast<std::size_t>(index); }
    static std::size_t Override(int index)
    {
        return kOverrideLines + kOverrideLineSize * static_cast<std::size_t>(index);
    }
    static std::size_t NumericItem(int position, int item)
    {
        // Positions are 0 top, 1 left and 2 right; item 0 is the default and items 1 and 2 are the
        // overrides.
        return kNumerics + kNumericSize * static_cast<std::size_t>(position) +
               kNumericItemSize * static_cast<std::size_t>(item);
    }
    static QString Cell(const QTableWidget* grid, int row, int column)
    {
        const QTableWidgetItem* item = grid->item(row, column);
        return item != nullptr ? item->text() : QString();
    }
    static void Select(TFormDisplay& form, QTableWidget* grid, int row)
    {
        // The grid must be the form's current one before the row is chosen, as when a user clicks
        // into it.
        form.GridEnter(grid);
        grid->selectRow(row);
        form.GridSelectRow(grid, row);
    }
    static void CtrlTab(QWidget* to)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::ControlModifier);
        QApplication::sendEvent(to, &press);
        QApplication::sendEvent(to, &release);
    }
    // A clone to compare with later; take it before the action under test.
    std::unique_ptr<CDeviceConfig> Saved() { return Document.Clone(); }
};

} // namespace display_test
