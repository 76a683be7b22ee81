// The main of every unit-test executable: each test starts with the
// program-wide tables empty, as in a process of its own, so that the tests
// of one executable pass in any order and when repeated.
#include <gtest/gtest.h>

#include "fresh_tables.h"

namespace {

class FreshTablesForEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { resetProgramWideTables(); }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshTablesForEachTest);
    return RUN_ALL_TESTS();
}
