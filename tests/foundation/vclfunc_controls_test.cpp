#include "foundation/vclfunc.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

bool OwnEnabled(const QWidget* w)
{
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

TEST(ControlHelpers, SetControlsEnabledReachesEveryDepth)
{
    QWidget form;
    auto* panel = new QGroupBox("Sensor", &form);
    auto* edit = new QLineEdit(panel);
    auto* inner = new QWidget(panel);
    auto* button = new QPushButton("Load", inner);
    auto* spin = new QSpinBox(inner);
    auto* tabs = new QTabWidget(panel);
    auto* page = new QWidget;
    auto* onPage = new QLineEdit(page);
    tabs->addTab(page, "Page");
    auto* outside = new QLineEdit(&form);

    SetControlsEnabled(panel, false);
    for (QWidget* w : {static_cast<QWidget*>(panel), static_cast<QWidget*>(edit), inner,
                       static_cast<QWidget*>(button), static_cast<QWidget*>(spin),
                       static_cast<QWidget*>(tabs), page, static_cast<QWidget*>(onPage)})
        EXPECT_FALSE(OwnEnabled(w)) << w->metaObject()->className();
    EXPECT_TRUE(outside->isEnabled());
    // A compound control's parts follow it rather than being switched themselves.
    EXPECT_TRUE(OwnEnabled(spin->findChild<QLineEdit*>()));

    SetControlsEnabled(panel, true);
    for (QWidget* w : {static_cast<QWidget*>(panel), static_cast<QWidget*>(edit), inner,
                       static_cast<QWidget*>(button), static_cast<QWidget*>(spin), page,
                       static_cast<QWidget*>(onPage)})
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();

    SetControlsEnabled(panel, false);
    spin->setEnabled(true);
    panel->setEnabled(true);
    inner->setEnabled(true);
    EXPECT_TRUE(spin->findChild<QLineEdit*>()->isEnabled()) << "a spin box enabled alone works whole";

    SetControlsEnabled(nullptr, false); // nothing to do, nothing breaks
}

TEST(ControlHelpers, ClearControlParentStyleKeepsTabOutOfTheChildren)
{
    QWidget container;
    container.setFocusPolicy(Qt::StrongFocus);
    auto* edit = new QLineEdit(&container);
    auto* button = new QPushButton("Go", &container);
    ASSERT_TRUE(edit->focusPolicy() & Qt::TabFocus);
    ClearControlParentStyle(container);
    EXPECT_EQ(edit->focusPolicy(), Qt::ClickFocus);
    EXPECT_FALSE(button->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(container.focusPolicy(), Qt::StrongFocus) << "the control itself is left as it was";
}

void Fill(QComboBox& combo, std::initializer_list<int> values)
{
    for (int v : values)
        combo.addItem(QString::number(v), v);
}

TEST(ControlHelpers, ComboObjects)
{
    QComboBox empty;
    SelectComboObjectOrFirst(empty, 4);
    EXPECT_EQ(empty.currentIndex(), -1);
    EXPECT_EQ(GetComboObject(empty), 0);

    QComboBox combo;
    Fill(combo, {3, 5, 7, 5});
    combo.setCurrentIndex(2);
    EXPECT_FALSE(SelectComboObject(combo, 4));
    EXPECT_EQ(combo.currentIndex(), 2) << "a miss leaves the selection";
    SelectComboObjectOrFirst(combo, 4);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(GetComboObject(combo), 3);
    EXPECT_TRUE(SelectComboObject(combo, 5));
    EXPECT_EQ(combo.currentIndex(), 1) << "the first of equal values";
    EXPECT_EQ(GetComboObject(combo), 5);

    combo.setCurrentIndex(-1);
    EXPECT_EQ(GetComboObject(combo), 0);
    QComboBox zero;
    Fill(zero, {0});
    zero.setCurrentIndex(0);
    EXPECT_EQ(GetComboObject(zero), 0);
}

TEST(ControlHelpers, ListObjects)
{
    QListWidget list;
    SelectListObjectOrFirst(list, 1);
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_EQ(GetListObject(list), 0);
    for (int v : {10, 20, 30, 20}) {
        auto* item = new QListWidgetItem(QString::number(v), &list);
        item->setData(kItemObjectRole, v);
    }
    EXPECT_TRUE(SelectListObject(list, 20));
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(GetListObject(list), 20);
    EXPECT_FALSE(SelectListObject(list, 25));
    EXPECT_EQ(list.currentRow(), 1);
    SelectListObjectOrFirst(list, 25);
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_EQ(GetListObject(list), 10);
}

TEST(ControlHelpers, DoubleBufferingReachesOwnedControlsInsidePanels)
{
    QWidget form;
    auto* panel = new QWidget(&form);
    auto* deep = new QWidget(panel);
    auto* edit = new QLineEdit(deep);
    for (QWidget* w : {&form, panel, deep, static_cast<QWidget*>(edit)})
        w->setAttribute(Qt::WA_PaintOnScreen, true);
    SetDoubleBufferedAll(&form);
    for (QWidget* w : {&form, panel, deep, static_cast<QWidget*>(edit)})
        EXPECT_FALSE(w->testAttribute(Qt::WA_PaintOnScreen));
    SetDoubleBufferedAll(nullptr);
}

TEST(WaitCursor, HourglassWhileInScopeAndScopesDoNotNest)
{
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        AppWaitCursor outer;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            AppWaitCursor inner;
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the inner scope restored the default";
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(WaitCursor, RestoredWhenTheScopeThrowsAndOnRequest)
{
    try {
        AppWaitCursor wait;
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    AppWaitCursor wait;
    RestoreDefaultCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
