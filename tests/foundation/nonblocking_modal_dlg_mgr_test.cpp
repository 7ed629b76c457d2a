#include "foundation/nonblocking_modal_dlg_mgr.h"

#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(NonBlockingModalDlgMgr, OwnerIsDisabledWhileTheDialogStands)
{
    QWidget owner;
    owner.show();
    auto dialog = std::make_unique<QWidget>(nullptr, Qt::Dialog);
    QPointer<QWidget> watch = dialog.get();
    {
        CNonBlockingModalDlgMgr manager(std::move(dialog), &owner);
        EXPECT_EQ(manager.GetDialog(), watch.data());
        EXPECT_TRUE(watch->isVisible());
        EXPECT_FALSE(owner.isEnabled());
        EXPECT_TRUE(watch->isEnabled());
    }
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_TRUE(watch.isNull()) << "the manager frees the dialog";
}

TEST(NonBlockingModalDlgMgr, DialogOwnedByTheOwnerStillWorks)
{
    // A progress window parented to its owner must keep its Cancel button usable.
    QWidget owner;
    owner.show();
    auto dialog = std::make_unique<QWidget>(&owner, Qt::Dialog);
    auto* cancel = new QPushButton("Cancel", dialog.get());
    QPointer<QWidget> watch = dialog.get();
    {
        CNonBlockingModalDlgMgr manager(std::move(dialog), &owner);
        EXPECT_FALSE(owner.isEnabled());
        EXPECT_TRUE(cancel->isEnabled());
    }
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(owner.isEnabled());
}

TEST(NonBlockingModalDlgMgr, OwnerWorksAgainWhenTheWorkThrows)
{
    QWidget owner;
    QPointer<QWidget> watch;
    try {
        auto dialog = std::make_unique<QWidget>();
        watch = dialog.get();
        CNonBlockingModalDlgMgr manager(std::move(dialog), &owner);
        ASSERT_FALSE(owner.isEnabled());
        throw std::runtime_error("cancelled");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_TRUE(watch.isNull());
}

TEST(NonBlockingModalDlgMgr, WithoutAnOwnerOnlyTheDialogGoes)
{
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    QWidget bystander;
    auto dialog = std::make_unique<QWidget>();
    QPointer<QWidget> watch = dialog.get();
    {
        CNonBlockingModalDlgMgr manager(std::move(dialog));
        EXPECT_EQ(manager.GetOwner(), nullptr);
        EXPECT_TRUE(bystander.isEnabled());
    }
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(bystander.isEnabled());
}

TEST(NonBlockingModalDlgMgr, DialogDeletedByItsParentEarlyIsNotFreedTwice)
{
    auto owner = std::make_unique<QWidget>();
    auto dialog = std::make_unique<QWidget>(owner.get(), Qt::Dialog);
    CNonBlockingModalDlgMgr manager(std::move(dialog), owner.get());
    owner.reset();
    EXPECT_EQ(manager.GetDialog(), nullptr);
    EXPECT_EQ(manager.GetOwner(), nullptr);
}

} // namespace
