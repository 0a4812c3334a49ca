/*
 * Tests RunExport, the frame around an export body. A body that raises one of the listed codes
 * makes the export return the negated code and stores that code as the host's last error. A body
 * that returns normally passes its result through unchanged. Any other failure ends the process
 * with exit code 70 after a message that names the export and the code.
 */
#include "ExportFrame.h"

#include "AxioraHost.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ExportFrame, KnownCodesBecomeNegativeResultsAndTheLastError) {
    for (uint32_t code : {6u, 21u, 22u, 55u, 87u, 110u, 183u, 1168u, 4319u}) {
        // The last error is cleared first, so the next check shows that the frame itself stored
        // the code.
        axHostSetLastError(0);
        EXPECT_EQ(quen::RunExport("X", [&](int32_t&) { quen::Raise(code); }), -static_cast<int32_t>(code));
        EXPECT_EQ(axHostGetLastError(), code);
    }
    EXPECT_EQ(quen::RunExport("X", [](int32_t& r) { r = 5; }), 5);
}

TEST(ExportFrame, OtherFailuresEndTheProcessWithExitCode70) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Code 31 is not in the known list, so Raise(31) takes the exit path, and the message prints
    // the code as eight digits.
    EXPECT_EXIT(quen::RunExport("SxMove", [](int32_t&) { quen::Raise(31); }), ::testing::ExitedWithCode(70),
                "Unknown error in \\[.*devlib_core_test\\]: An unknown error \\[00000031\\] occurred after "
                "\\[SxMove\\] function called");
    EXPECT_EXIT(quen::RunExport("IxLine", [](int32_t&) { throw std::bad_alloc(); }), ::testing::ExitedWithCode(70),
                "An unknown error \\[00000008\\] occurred after \\[IxLine\\]");
    EXPECT_EXIT(quen::RunExport("SxStop", [](int32_t&) { throw std::runtime_error("x"); }),
                ::testing::ExitedWithCode(70), "An unknown error \\[-529697949\\] occurred after \\[SxStop\\]");
}

} // namespace
