/*
 * Runs every display test once the toolkit has been set up.
 */
#include <gtest/gtest.h>

#include "tests/support/testing.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    rt::testing::initialise_toolkit();
    return RUN_ALL_TESTS();
}
