/*
 * Checks PostToGui from a worker thread. Calls posted with a receiver run later, on the GUI
 * thread, in the order they were posted. A call whose receiver is destroyed before the event loop
 * runs is dropped unrun, and what it captured is released with the receiver.
 */
#include "GuiPost.h"

#include "GuiWait.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(GuiPost, RunsAWorkersCallsOnTheGuiThreadInOrder) {
    QObject receiver;
    std::vector<int> seen;
    std::vector<bool> onGui;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            PostToGui(&receiver, [&, i] {
                seen.push_back(i);
                onGui.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
            });
    });
    // Joining first means all three calls are queued before the GUI thread handles any of them.
    worker.join();
    EXPECT_TRUE(seen.empty()); // queued, never run by the poster
    ASSERT_TRUE(axtest::waitForGui([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(onGui, (std::vector<bool>{true, true, true}));
}

TEST(GuiPost, DropsTheCallWithItsReceiver) {
    auto receiver = std::make_unique<QObject>();
    auto token = std::make_shared<int>(0);
    bool ran = false;
    // A move-only call, holding a second reference to the token.
    std::thread worker([&, held = std::unique_ptr<std::shared_ptr<int>>(new std::shared_ptr<int>(token))]() mutable {
        PostToGui(receiver.get(), [&ran, held = std::move(held)] { ran = true; });
    });
    worker.join();
    // The token has two owners: the test and the pending call's captured copy. This shows the call
    // is still held, not run.
    EXPECT_EQ(token.use_count(), 2);
    receiver.reset();
    EXPECT_EQ(token.use_count(), 1); // destroyed with the receiver's queue
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

} // namespace
